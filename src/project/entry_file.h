#pragma once

// Finding the file of a project entry once, and holding on to it.
//
// A project's folder can be written by others than the user who formats or
// prints it. A file found by a path and later opened, replaced or linked by
// that path again can by then be a symbolic link to anywhere. So the folders
// on the way to an entry's file are walked one component at a time from the
// project's folder, each opened without following a symbolic link (".." is
// allowed: shared modules in sibling folders are common) and held open
// (platform/held_folder.h); the file is then looked at in its held folder,
// and every later step on it is taken there. A source that is itself a
// symbolic link is followed once, here, where its target must be a Visual
// Basic source too; the target's folder is held the same way.

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"

namespace lw {

// ProjectFolders: the folders of one project's files that a run has opened,
// each held from the first time a file needs it until the run ends. One
// object serves one run; it may be used from several threads at once.
class ProjectFolders {
 public:
  // dir: the project's folder, as the user named it. names (kept by
  // reference) serves the lookups with letter case ignored.
  ProjectFolders(std::string dir, FolderNames& names) : m_dir(std::move(dir)), m_names(names) {}
  ProjectFolders(const ProjectFolders&) = delete;
  ProjectFolders& operator=(const ProjectFolders&) = delete;

  const std::string& dir() const { return m_dir; }
  FolderNames& names() const { return m_names; }

  // FolderOf: the folder relative ("/" between components, "" the project's
  // own) below the project's folder, each component matched with letter case
  // ignored (FolderNames) and none a symbolic link. Errors name wanted (the
  // file looked for), "cannot locate source file" and the reason.
  Result<HeldFolderPtr> FolderOf(std::string_view relative, const std::string& wanted);

 private:
  Result<HeldFolderPtr> FolderOfLocked(const std::string& key, const std::string& wanted);

  const std::string m_dir;
  FolderNames& m_names;
  std::mutex m_mutex;
  std::map<std::string, HeldFolderPtr> m_held;  // by the relative path of components as listed
};

// EntryFile: an entry's file as it was found and checked.
struct EntryFile {
  HeldFolderPtr folder;  // the folder of the file itself
  std::string name;      // the file's name in folder (its own spelling)
  std::string path;      // the entry's file as messages name it: the link, where the entry names one
  struct stat info {};   // what name was at the check: never a symbolic link

  // Target: the path of the file itself (path, unless the entry names a link).
  std::string Target() const { return folder->PathOf(name); }
  bool ThroughLink() const { return Target() != path; }
  FileId Id() const { return IdOf(info); }
};

// LinkEnd: where a symbolic link leads once every link of its last part is
// followed; the file there may be missing.
struct LinkEnd {
  HeldFolderPtr folder;
  std::string name;
  bool found = false;
  struct stat info {};  // when found
};

// FollowLink: the end of the symbolic link name in folder. The folder part
// of each link's text is opened as the text says, links and all (the
// project's author wrote it); the last part is never followed by a later
// step. A loop of links, or a folder on the way that is missing, is an error.
Result<LinkEnd> FollowLink(const HeldFolderPtr& folder, const std::string& name);

// FindName: the one name of folder that equals name with letter case
// ignored (the exact one first), in the folder's own spelling; empty when
// there is none. Several is an error naming them (wanted: the file looked
// for), as is a folder that cannot be read unless name itself is there.
Result<std::string> FindName(const HeldFolder& folder, const std::string& name, FolderNames& names,
                             const std::string& wanted);

// FindEntryFile finds the entry's file below the project's folder. Errors:
// those of ListedFileName; "not a Visual Basic source file" when the listed
// name, or the file a symbolic link of that name leads to, is not one; a file
// (or a folder on the way) that does not exist, matches several names (the
// error names them) or is a symbolic link where a folder is wanted. Texts in
// errors are decoded from the code page of folders.names().
Result<EntryFile> FindEntryFile(ProjectFolders& folders, std::string_view entry);

// FileNameStart: where in entry (a project line's entry) the file name of
// the name it lists starts, past its folders; npos when it lists no name.
// Found with every "\\" a "/", never in the second byte of a two-byte
// character of codePage.
std::size_t FileNameStart(std::string_view entry, int codePage);

// ShownAsOnDisk: entry as UTF-8, with the name of the file it lists spelled
// as file's name in its folder (the link's own name where the entry names a
// link): entries are lower-cased when read, the name on disk is the user's
// spelling. listedOnly: only the name the entry lists (ListedFileName), folders
// and all. The rest is decoded from codePage; a name on disk that is valid
// UTF-8 is taken as it is, else it is decoded from codePage too. file must be
// the one found for entry.
std::string ShownAsOnDisk(std::string_view entry, const EntryFile& file, int codePage, bool listedOnly = false);

// ShownListed: the name entry lists as people read it (UTF-8), for
// messages, logs, headers and the files named after it: as its project file
// spells it (SpelledListed), with the file's name as the disk spells it
// where file was found for entry (ShownAsOnDisk). The overload taking
// folders finds the file there first.
std::string ShownListed(std::string_view entry, const Result<EntryFile>& file, FolderNames& names);
// SpelledListed: the name entry lists as its project file spells it (names'
// Spelled), decoded to UTF-8; the whole entry where it lists none.
std::string SpelledListed(std::string_view entry, FolderNames& names);
std::string ShownListed(ProjectFolders& folders, std::string_view entry);

// OpenEntryFile opens the file found for reading; it must still be the one
// checked (OpenRegularFileAt with its identity). opened (may be null) gets
// what the open file is. The caller closes it.
Result<int> OpenEntryFile(const EntryFile& file, struct stat* opened = nullptr);

}  // namespace lw
