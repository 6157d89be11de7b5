#pragma once

// Fault points: the steps at which the platform changes files (creating,
// writing, syncing, linking, renaming and deleting them). A test arms them to
// stop the process dead at the k-th such step, as a kill -9 or a power cut
// would, and then checks that running again loses nothing, or records their
// order. Unarmed and unrecorded, a fault point costs two atomic loads.

namespace lw {

// FaultPoint: called just before each step that changes files; step names
// its kind (FaultStep). When armed and this is the step it counts down to,
// the process is killed (SIGKILL).
void FaultPoint(const char* step);

// ArmFaultPoint: the step-th FaultPoint from now (1 is the next one) kills
// the process; 0 disarms. For tests, in a child process.
void ArmFaultPoint(int step);

// SetFaultAction: what the armed step does just before the kill (null:
// nothing). A power-cut test shuts its file system down there, so that what
// was not yet on the disk is lost.
void SetFaultAction(void (*action)());

// FaultPointsPassed: the steps counted since the last ArmFaultPoint.
int FaultPointsPassed();

// The kinds of step a FaultPoint names, for a test that records their order.
namespace FaultStep {
inline constexpr const char* Create = "create";
inline constexpr const char* Write = "write";
inline constexpr const char* StartSync = "start sync";
inline constexpr const char* SyncFile = "sync file";
inline constexpr const char* Link = "link";
inline constexpr const char* Rename = "rename";
inline constexpr const char* Delete = "delete";
inline constexpr const char* SyncFolder = "sync folder";
}  // namespace FaultStep

// SetStepRecorder: record (null: none) hears of every FaultPoint, armed or
// not, with its step, on the thread that takes the step: a test checks
// the order of steps that no kill or power cut can tell apart (a folder
// synced before the renames rather than after).
void SetStepRecorder(void (*record)(const char* step));

// RacePoint: called between a check of a file and a later step that relies
// on it, where another program could swap the file (or a folder on its way)
// meanwhile. step names the place ("found": the file was found and is about
// to be opened; "written": its new text is written and its backup about to
// be made; "linked": the backup is made and the new text about to take the
// file's name). A test sets an action there that does the swap, to show
// that what is used is what was checked. Unset, it costs one atomic load.
void RacePoint(const char* step);
void SetRaceAction(void (*action)(const char* step));

// RefuseHardLinks makes LinkFile fail as on a file system that has no hard
// links (EPERM), so that tests reach the rename fallback anywhere.
void RefuseHardLinks(bool refuse);
bool HardLinksRefused();

// RefuseNoReplaceRenames makes renameat2(RENAME_NOREPLACE) fail as on a file
// system or kernel without it (EINVAL), so that tests reach the fallbacks of
// RenameNoReplaceAt (platform/held_folder.h) anywhere.
void RefuseNoReplaceRenames(bool refuse);
bool NoReplaceRenamesRefused();

// RefuseWholeFileSystemSyncs makes SyncsWholeFileSystem (platform/held_folder.h)
// answer no everywhere, so that tests reach the sync of each file and folder
// on any file system.
void RefuseWholeFileSystemSyncs(bool refuse);
bool WholeFileSystemSyncsRefused();

}  // namespace lw
