#pragma once

// The temporary and backup files of a formatting run: their names, replacing
// a source through them, and the clean-up of what earlier runs left.
//
// Names: the temporary file is the source path with its last four characters
// replaced by ".@$@" (mainfrm.frm gives mainfrm.@$@), the backup the source
// path with its last character replaced by "!" (mainfrm.fr!). Every step is
// taken by these names alone in the held folder of the file rewritten
// (project/entry_file.h), never by a path.
//
// Replacing keeps the source name present at every moment: the new text is
// written to the temporary file and synced, the backup becomes a second name
// of the source's file (a hard link), and the temporary file is renamed over
// the source in one step. Where the file system has no hard links, the source
// is renamed to the backup name and then the temporary file to the source
// name; a run stopped between the two leaves the source name missing, and
// the next run's clean-up (RestoreMissingSources) puts it back before it
// deletes any leftover. Killed at any other moment, a run leaves the source
// as it was or formatted, and at most stale leftovers beside it.
//
// Flushes, so that a power cut loses nothing either: the temporary file is
// synced before its backup is linked (a rename must never be on the disk
// before the data it names), and the folder is synced after the links and
// again after the renames, so that a source's new name is never on the disk
// without its backup's. One file at a time that is two folder syncs a file;
// a batch of files (format_run.h) takes the steps for all its files
// together: every temporary file synced, then every backup linked
// (LinkBackup), each folder synced once, every temporary file renamed
// (PlaceNewText), each folder synced once more.

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "project/entry_file.h"
#include "project/project_reader.h"

namespace lw {

class LineWriter;
class ProgressSink;

// TemporaryName: path with its last four characters replaced by ".@$@".
std::string TemporaryName(std::string_view path);
// BackupName: path with its last character replaced by "!".
std::string BackupName(std::string_view path);

// CommandBackups: the backups that one command has written, over every run
// it makes (each project of a group): no later run deletes one of them, and
// a file formatted again by the same command keeps the backup of the text
// it had before the command. By the backups' identities (device and inode).
// May be used from several threads at once.
class CommandBackups {
 public:
  void Add(const FileId& backup);
  bool Has(const FileId& backup) const;

 private:
  mutable std::mutex m_mutex;
  std::set<FileId> m_backups;
};

// Replacement: the names one source is replaced through, all in the held
// folder of the file rewritten.
struct Replacement {
  HeldFolderPtr folder;   // the folder of the file rewritten
  std::string target;     // the file rewritten: the source, or the file a symbolic link source leads to
  std::string temporary;  // TemporaryName(target)
  std::string backup;     // BackupName(target)
  FileId source;          // the target's file as it was checked and read: what the backup must be
  bool backupKept = false;  // the backup is one this command wrote (ClearLeftovers): it stays

  std::string PathOf(const std::string& name) const { return folder->PathOf(name); }
};

Replacement ReplacementOf(const EntryFile& file);

// ClearLeftovers deletes the temporary and backup files that an earlier run
// left beside this target (their own names only), so that every file is
// formatted again and again wherever it lives. Whatever holds such a name
// but a folder is deleted without being opened (a FIFO or link swapped in
// once must not block the file for good); a folder there, or the temporary
// file of a run that is still going, is an error, and nothing is deleted. A
// backup that written holds stays, and names.backupKept says so.
Status ClearLeftovers(Replacement& names, const CommandBackups* written = nullptr);

// BackupStep: what LinkBackup did. Linked: a hard link. ByRename: the file
// system has no hard links, nothing was changed, and PlaceNewText renames
// the target to the backup name first. Kept: the backup this command wrote
// stays as it is.
enum class BackupStep { Linked, ByRename, Kept };

// Replacing names.target with the synced file of writer, at names.temporary,
// takes two steps: LinkBackup, then PlaceNewText. Either fails ("the file was
// replaced while it was being formatted") when the target's name or the
// backup made of it no longer holds the file that was checked and read.
//
// LinkBackup, logged as firstLine, makes the target's old text its backup.
// On failure nothing is changed and the temporary file is gone.
Status LinkBackup(const Replacement& names, LineWriter& writer, ProgressSink& sink, std::string_view firstLine,
                  BackupStep& step);
// PlaceNewText, logged as secondLine, after a LinkBackup that took step,
// makes the new text the target's. On failure the target holds its old text
// under its own name and the temporary file is gone; should even that not be
// possible, the error says where the old text is. The caller syncs the
// folder before (so that the backup is on the disk before the rename that
// needs it) and after.
Status PlaceNewText(const Replacement& names, LineWriter& writer, ProgressSink& sink, std::string_view secondLine,
                    BackupStep step);

// RestoreMissingSources: for every entry whose source file is missing while
// its backup exists (a run stopped between the two renames of the fallback),
// the source is put back: from the temporary file when that exists too (it
// was complete before the first rename), else from the backup. Each is
// logged ("Restored NAME from LEFTOVER"). A temporary file without a backup
// may be incomplete: it is kept, and logged. Returns the leftovers that must
// not be deleted (kept, or still needed after a failed restore). found,
// where given, says of each entry (by its index) that its file was found a
// moment ago: such an entry has nothing to restore and is not looked at.
std::set<FileId> RestoreMissingSources(ProjectFolders& folders, const std::vector<ProjectEntry>& entries,
                                       ProgressSink& sink, const std::vector<bool>* found = nullptr);

// LeftoverShown: how the log names leftover, TemporaryName or BackupName
// (temporary says which) of file, the file found for an entry the log shows
// as shown: that name made of shown; or, where the entry names a symbolic
// link, the path below dir of the one beside the file the link leads to.
std::string LeftoverShown(const std::string& dir, std::string_view shown, const EntryFile& file, bool temporary);

// LeftoversDeleted: what DeleteLeftovers did.
struct LeftoversDeleted {
  int deleted = 0;  // leftover files deleted, temporary files included
  int failed = 0;   // leftovers still there, and members whose leftovers could not be looked for
  std::vector<Error> errors;  // one per failure: "cannot delete", the full path, the reason
};

inline constexpr std::string_view CannotDeleteLine = "Cannot delete ";
inline constexpr std::string_view BackupsDeletedLine = "Backups deleted: ";
inline constexpr std::string_view BackupsNotDeletedLine = "Backups that could not be deleted: ";

// DeleteLeftovers: "Delete BAK", in the window and on the command line.
// entries are the listed members (of a group: all its projects' entries
// rebased to dir, the group's folder); selected, when not empty, one flag
// per entry, picks those worked on. First RestoreMissingSources for them;
// then each distinct file is found as a formatting run finds it
// (FindEntryFile: beside the file a symbolic link leads to, in subfolders
// and shared folders alike), and its temporary and backup names that exist
// are deleted by name in its held folder, without being opened; a name is
// done once, whichever members share it (two names of one file on disk are
// two names, each with its own leftovers). Stays, without a line: a leftover
// the restore keeps. Fails, with a line "Cannot delete NAME: REASON" each
// (NAME as LeftoverShown, or "the backups of NAME" where the member's
// leftovers cannot be looked for): a folder under a leftover's name, the
// temporary file of a run still going and its backup, a name that cannot be
// deleted (a folder the user may not change), and a member whose folder
// cannot be opened or read or that matches several files. A member that is
// missing, leftovers and all, or that is no Visual Basic source, is nothing
// to do. Then "Backups deleted: N" and, when any failed, "Backups that could
// not be deleted: N". The log is neither opened nor finished here: the lines
// are added to what it shows.
LeftoversDeleted DeleteLeftovers(const std::string& dir, const std::vector<ProjectEntry>& entries, FolderNames& names,
                                 ProgressSink& sink, const std::vector<bool>& selected = {});

}  // namespace lw
