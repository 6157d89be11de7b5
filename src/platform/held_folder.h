#pragma once

// HeldFolder: a folder held open by its descriptor, and the steps on the
// files in it.
//
// A path is looked up anew at every use: a folder on the way, or the file
// itself, swapped for a symbolic link between a check and a later step
// would lead that step somewhere else. A held folder is opened once, and
// every later step on its files (listing, opening, creating, linking,
// renaming, deleting, syncing) names a file relative to its descriptor by a
// single name without "/". None of those steps follows a symbolic link of
// that name: a link is itself (opened it is refused, linked or renamed it
// is the link, deleted it is the link).
//
// The current folder is a held folder too (Current: its path is "", and a
// name may be a whole path there): the path-based services of
// platform/file_system.h are these steps on it.

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/file_system.h"

namespace lw {

class HeldFolder;
using HeldFolderPtr = std::shared_ptr<const HeldFolder>;

class HeldFolder {
 public:
  // Open: the folder at path, with the symbolic links on the way followed
  // (the user named it). The error says what, path and the reason.
  static Result<HeldFolderPtr> Open(const std::string& path, const char* what = "cannot open");
  // Current: the process's current folder, by AT_FDCWD.
  static const HeldFolderPtr& Current();

  // Child: the folder name of this one (one component, ".." included).
  // A name that is a symbolic link, or no folder, is refused. Its path is
  // this one's joined with name.
  Result<HeldFolderPtr> Child(const std::string& name, const char* what = "cannot open") const;
  // Beyond: the folder at relative from this one, every symbolic link on
  // the way followed: the text of a link the user's project holds. An
  // absolute relative starts at "/".
  Result<HeldFolderPtr> Beyond(const std::string& relative, const char* what = "cannot open") const;

  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  int fd() const { return m_fd; }
  // path: the folder as messages name it; names in it are PathOf(name).
  const std::string& path() const { return m_path; }
  std::string PathOf(std::string_view name) const { return JoinName(m_path, name); }
  // id: the folder's own identity, fixed when it was opened.
  const FileId& id() const { return m_id; }

 private:
  HeldFolder(int fd, std::string path, FileId id) : m_fd(fd), m_path(std::move(path)), m_id(id) {}
  static Result<HeldFolderPtr> Adopt(int fd, std::string path, const char* what);

  int m_fd;
  std::string m_path;
  FileId m_id;
};

// StatAt: what name is in folder, a symbolic link being itself (lstat).
// false, with errno set, when there is nothing by that name.
bool StatAt(const HeldFolder& folder, const std::string& name, struct stat& info);

// NamesIn: the names of folder's entries but "." and "..", in no order.
// The error says what.
Result<std::vector<std::string>> NamesIn(const HeldFolder& folder, const char* what);

// FindMatchingIn: FindMatching (platform/file_system.h) in a held folder.
Result<std::vector<std::string>> FindMatchingIn(const HeldFolder& folder, std::string_view pattern);

// ReadLinkAt: the text of the symbolic link name.
Result<std::string> ReadLinkAt(const HeldFolder& folder, const std::string& name);

// OpenRegularFileAt opens name for reading and never blocks nor follows a
// link: a FIFO, device or socket is refused by its type (before the open and
// again after it, non-blocking, for one swapped in meanwhile), and a symbolic
// link fails to open. With expected, the file opened must be that one
// (device and inode), else "cannot open": "the file was replaced while it
// was being read". opened (may be null) gets what the open file is (its
// fstat). Returns the descriptor in blocking mode; the caller closes it.
Result<int> OpenRegularFileAt(const HeldFolder& folder, const std::string& name, const FileId* expected = nullptr,
                              struct stat* opened = nullptr);

// LinkFileAt: from's file gets the second name to (a hard link of from
// itself, never of what a link of that name points to), failing (EEXIST)
// when to exists.
LinkOutcome LinkFileAt(const HeldFolder& folder, const std::string& from, const std::string& to);

// ReplaceFileAt renames from to to in one atomic step, replacing what to
// names (a link of that name is replaced, not its target).
Status ReplaceFileAt(const HeldFolder& folder, const std::string& from, const std::string& to);

// RenameNoReplaceAt renames from to to, failing (EEXIST) when to exists:
// renameat2(RENAME_NOREPLACE), else a hard link and an unlink, else (no
// hard links: FAT) a look and a rename.
Status RenameNoReplaceAt(const HeldFolder& folder, const std::string& from, const std::string& to);
// RenameByLinkAt is that second way on its own; public for tests.
Status RenameByLinkAt(const HeldFolder& folder, const std::string& from, const std::string& to);

// RemoveAt deletes the name (of anything but a folder) without opening
// what it names; a name already gone is not an error.
Status RemoveAt(const HeldFolder& folder, const std::string& name);

// SyncFolder makes the names in folder durable. File systems that cannot
// sync a folder are not an error.
Status SyncFolder(const HeldFolder& folder);

// SyncsWholeFileSystem: SyncFileSystemOf(folder) makes everything written to
// folder's file system durable, data, names and all: a local disk file
// system whose sync writes every file and waits for the disk (ext2/3/4,
// XFS, Btrfs). One such sync lets the disk write many files in one sweep,
// where a sync of each waits for each. Elsewhere (FUSE, network file
// systems, whose sync may stop short of the server's or the driver's disk)
// each file and folder is synced by itself.
bool SyncsWholeFileSystem(const HeldFolder& folder);

// SyncFileSystemOf makes everything written to folder's file system so far
// durable (syncfs), counted as a step of kind step (FaultStep). The error
// says "cannot sync", the folder and the reason, for any write to that file
// system that failed since the folder was opened.
Status SyncFileSystemOf(const HeldFolder& folder, const char* step);

// IsLockedByAnotherAt: name is a regular file that another open holds an
// exclusive lock on (flock): the temporary file of a run still going.
bool IsLockedByAnotherAt(const HeldFolder& folder, const std::string& name);

// IsReadOnlyAt: the file's permission bits (mode) forbid this process to
// write it: for root, no write bit at all; for others access(2) says so.
bool IsReadOnlyAt(const HeldFolder& folder, const std::string& name, unsigned mode);

// SameFile: info describes the file id names.
inline bool SameFile(const struct stat& info, const FileId& id) {
  return static_cast<unsigned long long>(info.st_dev) == id.device &&
         static_cast<unsigned long long>(info.st_ino) == id.inode;
}
inline FileId IdOf(const struct stat& info) {
  return FileId{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

}  // namespace lw
