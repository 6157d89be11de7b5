#pragma once

// The temporary and backup files of a formatting run: their names, replacing
// a source through them, and the clean-up before a run.
//
// Names: the temporary file is the source path with its last four characters
// replaced by ".@$@" (mainfrm.frm gives mainfrm.@$@), the backup the source
// path with its last character replaced by "!" (mainfrm.fr!).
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

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/file_system.h"
#include "project/project_reader.h"

namespace lw {

class LineWriter;
class ProgressSink;

// The leftovers of earlier runs: temporary files, and every file whose
// three-character extension ends in "!" (written apart: "??!" is a trigraph).
inline constexpr std::string_view TemporaryPattern = "*.@$@";
inline constexpr std::string_view BackupPattern = "*.?" "?!";

// TemporaryName: path with its last four characters replaced by ".@$@".
std::string TemporaryName(std::string_view path);
// BackupName: path with its last character replaced by "!".
std::string BackupName(std::string_view path);

// Replacement: the names one source is replaced through.
struct Replacement {
  std::string target;     // the file rewritten: the source, or the file a symbolic link source points to
  std::string temporary;  // TemporaryName(target)
  std::string backup;     // BackupName(target)
};

Replacement ReplacementOf(const std::string& target);

// ClearLeftovers deletes the temporary and backup files that an earlier run
// left beside this target, so that a source outside the project's folder (a
// subfolder, a shared module) is formatted again and again. A name that is
// taken by something else than a regular file, or the temporary file of a
// run that is still going, is an error, and nothing is deleted.
Status ClearLeftovers(const Replacement& names);

// BackupStep: what LinkBackup did. ByRename: the file system has no hard
// links, nothing was changed, and PlaceNewText renames the target to the
// backup name first.
enum class BackupStep { Linked, ByRename };

// Replacing names.target with the synced file of writer, at names.temporary,
// takes two steps: LinkBackup, then PlaceNewText.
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
// not be deleted (kept, or still needed after a failed restore).
std::set<FileId> RestoreMissingSources(const std::string& dir, const std::vector<ProjectEntry>& entries,
                                            FolderNames& names, ProgressSink& sink);

// DeleteBackups deletes every "*.@$@" and "*.??!" file of dir (letter case
// ignored, regular files of dir only), except those named in keep and the
// temporary files of runs still going. Returns the first failure; goes on.
Status DeleteBackups(const std::string& dir, const std::set<FileId>& keep = {});

// CleanUpLeftovers: what a run does first, and the progress window's "Delete
// BAK": RestoreMissingSources for the entries, then DeleteBackups of dir.
Status CleanUpLeftovers(const std::string& dir, const std::vector<ProjectEntry>& entries, FolderNames& names,
                        ProgressSink& sink);

}  // namespace lw
