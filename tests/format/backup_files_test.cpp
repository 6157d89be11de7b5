// The temporary and backup files around formatting: what a run clears and
// puts back first, sources reached through links and other folders, and the
// owner and rights of a rewritten file.

#include "format/backup_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "format/format_run.h"
#include "platform/fault_point.h"
#include "platform/held_folder.h"
#include "platform/line_writer.h"
#include "support/child_process.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::InChildProcess;
using testing::RecordingMessages;
using testing::TempDir;

class LogSink : public ProgressSink {
 public:
  void Open(std::string_view) override { lines.clear(); }
  void Append(std::string_view line) override { lines.emplace_back(line); }
  void Finish() override {}
  std::vector<std::string> lines;
};

const std::string Old = "Sub A()\r\nx = 1\r\nEnd Sub\r\n";
const std::string New = "Sub A()\r\n  x = 1\r\nEnd Sub\r\n";

struct RunLog {
  RunSummary summary;
  LogSink log;
};

RunLog FormatAll(const std::string& dir, const std::vector<ProjectEntry>& entries) {
  RunLog run;
  RecordingMessages messages;
  run.summary = FormatSelected(dir, entries, std::vector<bool>(entries.size(), true), FormatStyle{2}, run.log, messages);
  return run;
}

// A run stopped between its two renames (where there are no hard links)
// leaves the source missing: the next run puts it back before it deletes.
TEST(RestoreMissingSources, PutsBackFromWhatTheStoppedRunLeft) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // left on disk
    std::string entry;
    std::vector<std::string> log;
    std::string restored;  // name on disk, or empty: nothing restored
    std::string text;
    std::vector<std::string> kept;  // leftovers that must survive the clean-up
    int deleted;                    // leftovers deleted after the restore
  };
  const std::vector<Case> cases = {
      {"backup and complete temporary: the new text",
       {{"a.ba!", Old}, {"a.@$@", New}},
       "a.bas",
       {"Restored a.bas from a.@$@"},
       "a.bas",
       New,
       {},
       1},
      {"backup only: the old text", {{"a.ba!", Old}}, "module=a; a.bas", {"Restored a.bas from a.ba!"}, "a.bas", Old, {}, 0},
      {"the spelling of the name on disk",
       {{"MainFrm.fr!", Old}, {"MainFrm.@$@", New}},
       "form=mainfrm.frm",
       {"Restored mainfrm.frm from MainFrm.@$@"},
       "MainFrm.frm",
       New,
       {},
       1},
      {"upper case names", {{"UTIL.BA!", Old}}, "util.bas", {"Restored util.bas from UTIL.BA!"}, "UTIL.BAS", Old, {}, 0},
      {"in a subfolder",
       {{"Forms/Dlg.fr!", Old}, {"Forms/Dlg.@$@", New}},
       "form=forms\\dlg.frm",
       {"Restored forms\\dlg.frm from Dlg.@$@"},
       "Forms/Dlg.frm",
       New,
       {},
       1},
      {"a temporary file alone may be incomplete: kept",
       {{"a.@$@", New}},
       "a.bas",
       {"Kept a.@$@: a.bas is missing, and the temporary file may be incomplete"},
       "",
       "",
       {"a.@$@"},
       0},
      {"the source is there: leftovers are stale", {{"a.bas", New}, {"a.ba!", Old}}, "a.bas", {}, "", "", {}, 1},
      {"not a source: nothing is touched", {{"notes.tx!", Old}}, "notes.txt", {}, "", "", {"notes.tx!"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, text] : c.files) dir.Write(name, text);
    FolderNames names;
    LogSink log;
    const LeftoversDeleted cleaned = DeleteLeftovers(dir.path(), {c.entry}, names, log);
    EXPECT_EQ(cleaned.failed, 0) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(cleaned.deleted, c.deleted);
    std::vector<std::string> expected = c.log;
    expected.push_back("Backups deleted: " + std::to_string(c.deleted));
    EXPECT_EQ(log.lines, expected);
    if (!c.restored.empty()) {
      EXPECT_EQ(dir.Read(c.restored), c.text);
    }
    for (const std::string& kept : c.kept) EXPECT_TRUE(dir.Exists(kept)) << kept;
    // Leftovers are gone unless kept.
    for (const auto& [name, text] : c.files) {
      const bool leftover = name.ends_with('!') || name.ends_with("@$@");
      if (leftover && std::find(c.kept.begin(), c.kept.end(), name) == c.kept.end()) {
        EXPECT_FALSE(dir.Exists(name)) << name;
      }
    }
  }
}

TEST(RestoreMissingSources, LeavesTheFilesOfARunStillGoing) {
  TempDir dir;
  dir.Write("a.ba!", Old);
  LineWriter running;  // between its renames: the source is missing for a moment
  ASSERT_TRUE(running.Create(dir / "a.@$@").ok());
  running.Write(New);
  ASSERT_TRUE(running.Sync().ok());
  FolderNames names;
  LogSink log;
  EXPECT_EQ(DeleteLeftovers(dir.path(), {"a.bas"}, names, log).failed, 0);
  EXPECT_EQ(log.lines, std::vector<std::string>{"Backups deleted: 0"});
  EXPECT_FALSE(dir.Exists("a.bas"));
  EXPECT_EQ(dir.Read("a.ba!"), Old);
  EXPECT_EQ(dir.Read("a.@$@"), New);
}

// Sources outside the project's folder have their leftovers beside them,
// where the folder-wide clean-up does not reach: every run clears them.
TEST(FormatSelected, FormatsSubfoldersAndSharedModulesEveryRun) {
  TempDir dir;
  dir.Write("proj/Forms/Dlg.frm", Old);
  dir.Write("shared/Util.bas", Old);
  const std::vector<ProjectEntry> entries = {"form=forms\\dlg.frm", "module=util; ..\\shared\\util.bas"};
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const RunLog done = FormatAll(dir / "proj", entries);
    EXPECT_EQ(done.summary.failed, 0) << ::testing::PrintToString(done.log.lines);
    EXPECT_EQ(done.summary.formatted, 2);
    EXPECT_EQ(dir.Read("proj/Forms/Dlg.frm"), New);
    EXPECT_EQ(dir.Read("shared/Util.ba!"), run == 1 ? Old : New);
  }
}

// A symbolic link source is formatted through: the link stays, the file it
// points to gets the new text and its backup beside it.
TEST(FormatSelected, FormatsThroughSymbolicLinks) {
  TempDir dir;
  dir.Write("shared/Real.bas", Old);
  dir.Write("proj/keep.txt", "");
  ASSERT_EQ(::symlink("../shared/Real.bas", (dir / "proj/Link.bas").c_str()), 0);
  for (int run = 1; run <= 2; ++run) {
    const RunLog done = FormatAll(dir / "proj", {"link.bas"});
    EXPECT_EQ(done.summary.failed, 0) << ::testing::PrintToString(done.log.lines);
    // The log names the temporary file really used, beside the file.
    EXPECT_EQ(done.log.lines, (std::vector<std::string>{"Processing Link.bas", "Renaming Link.bas",
                                                        "Renaming ../shared/Real.@$@",
                                                        "Processing Completed!"}));
  }
  EXPECT_TRUE(fs::is_symlink(dir / "proj/Link.bas"));
  EXPECT_EQ(dir.Read("shared/Real.bas"), New);
  EXPECT_EQ(dir.Read("shared/Real.ba!"), New);
  EXPECT_FALSE(dir.Exists("proj/Link.ba!"));
}

// A project must not reach files that are not Visual Basic sources, by any
// name, and nothing that is not a regular file is opened.
TEST(FormatSelected, ReachesOnlyVisualBasicSources) {
  TempDir dir;
  dir.Write("victim/passwd", "root:x:0:0\n");
  dir.Write("victim/real.bas", Old);
  dir.Write("proj/a.bas", Old);
  const std::string proj = dir / "proj";
  ASSERT_EQ(::symlink("../victim/passwd", (proj + "/evil.bas").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (proj + "/zero.bas").c_str()), 0);
  ASSERT_EQ(::symlink("loop.bas", (proj + "/loop.bas").c_str()), 0);
  ASSERT_EQ(::mkfifo((proj + "/pipe.bas").c_str(), 0600), 0);
  struct Case {
    std::string entry;
    std::string line;
  };
  std::vector<Case> cases = {
      {"module=x.bas; ..\\victim\\passwd", "Skipped ..\\victim\\passwd: not a Visual Basic source file"},
      {"module=x.bas; /etc/passwd",
       "Skipped module=x.bas; /etc/passwd: cannot locate source file: absolute path outside the project directory"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\proc\\self\\environ", "Skipped ..\\..\\..\\..\\..\\..\\..\\..\\proc\\self\\environ: not a Visual Basic source file"},
      {"evil.bas", "Skipped evil.bas: not a Visual Basic source file"},
      {"zero.bas", "Skipped zero.bas: not a Visual Basic source file"},
      {"loop.bas", "Skipped loop.bas: cannot locate source file: Too many levels of symbolic links"},
      {"pipe.bas", "Skipped pipe.bas: not a regular file"},
  };
  // A device of a source's name (only root may make one).
  if (::mknod((proj + "/null.bas").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    cases.push_back({"null.bas", "Skipped null.bas: not a regular file"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const RunLog done = FormatAll(proj, {c.entry});
    ASSERT_EQ(done.log.lines.size(), 3u) << ::testing::PrintToString(done.log.lines);
    EXPECT_EQ(done.log.lines[1], c.line);
    EXPECT_EQ(done.summary.failed, 1);
  }
  EXPECT_EQ(dir.Read("victim/passwd"), "root:x:0:0\n");
  EXPECT_FALSE(dir.Exists("victim/passw!"));
  // ".." stays allowed: shared modules live in other folders.
  EXPECT_EQ(FormatAll(proj, {"module=r; ..\\victim\\real.bas"}).summary.formatted, 1);
  EXPECT_EQ(dir.Read("victim/real.bas"), New);
}

// Root formatting a user's project leaves the user's files theirs; a user who
// cannot give the file its owner back drops the set-ID bits and says so.
TEST(FormatSelected, TheNewFileKeepsOwnerGroupAndMode) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving files to other users needs root";
  }
  constexpr uid_t User = testing::UnprivilegedId;
  constexpr uid_t Other = testing::UnprivilegedId - 1;
  TempDir dir;
  dir.Write("proj/user.bas", Old);
  dir.Write("proj/setid.bas", Old);
  dir.Write("proj/foreign.bas", Old);
  const std::string proj = dir / "proj";
  ASSERT_EQ(::chown((proj + "/user.bas").c_str(), User, User), 0);
  ASSERT_EQ(::chmod((proj + "/user.bas").c_str(), 0640), 0);
  ASSERT_EQ(::chmod((proj + "/setid.bas").c_str(), 06755), 0);

  const RunLog asRoot = FormatAll(proj, {"setid.bas", "user.bas"});
  EXPECT_EQ(asRoot.summary.formatted, 2) << ::testing::PrintToString(asRoot.log.lines);
  struct stat info {};
  ASSERT_EQ(::stat((proj + "/user.bas").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, User);
  EXPECT_EQ(info.st_gid, User);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat((proj + "/setid.bas").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 06755u);

  // A user's run on a file of another owner it may write (in its own folder).
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(proj.c_str(), User, User), 0);
  ASSERT_EQ(::chown((proj + "/foreign.bas").c_str(), Other, Other), 0);
  ASSERT_EQ(::chmod((proj + "/foreign.bas").c_str(), 06666), 0);
  const int code = InChildProcess(
      [&] {
        const RunLog asUser = FormatAll(proj, {"foreign.bas"});
        const std::vector<std::string> expected = {
            "Processing foreign.bas", "Renaming foreign.bas", "Renaming foreign.@$@",
            "Owner of foreign.bas changed from " + OwnerName(Other, Other) + " to " + OwnerName(User, User) +
                "; its set-user-ID and set-group-ID bits were not kept",
            "Processing Completed!"};
        if (asUser.summary.formatted == 1 && asUser.log.lines == expected) return 0;
        ADD_FAILURE() << ::testing::PrintToString(asUser.log.lines);
        return 1;
      },
      true);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(::stat((proj + "/foreign.bas").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, User);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  EXPECT_EQ(dir.Read("proj/foreign.bas"), New);
}

// The durable steps of a run, as the platform takes them: every new text
// synced, every backup linked, then each folder synced before any rename
// that needs the backups, and again after the renames. On a file system
// that one sync makes wholly durable, each of those syncs is one sync of the
// file system. Neither a kill nor a power cut at any one step can tell a
// folder synced too late from one synced in time, so the order itself is
// checked.
std::mutex stepsMutex;
std::vector<std::string> steps;

// BetweenSyncs: steps with the links and renames between two syncs in one
// order: those of different folders are taken side by side, in any order.
std::vector<std::string> BetweenSyncs(std::vector<std::string> steps) {
  auto from = steps.begin();
  for (auto at = steps.begin();; ++at) {
    if (at == steps.end() || *at == FaultStep::SyncFile || *at == FaultStep::SyncFolder) {
      std::sort(from, at);
      if (at == steps.end()) return steps;
      from = at + 1;
    }
  }
}

void RecordStep(const char* step) {
  const std::string_view kind = step;
  if (kind != FaultStep::SyncFile && kind != FaultStep::Link && kind != FaultStep::SyncFolder &&
      kind != FaultStep::Rename) {
    return;
  }
  const std::lock_guard lock(stepsMutex);
  steps.emplace_back(kind);
}

TEST(DurableSteps, EachFolderIsSyncedBetweenTheLinksAndTheRenames) {
  const std::string sync = FaultStep::SyncFile;
  const std::string link = FaultStep::Link;
  const std::string folder = FaultStep::SyncFolder;
  const std::string rename = FaultStep::Rename;
  struct Case {
    const char* name;
    int jobs;
    bool wholeFileSystem;  // false: each file and folder synced by itself
    std::vector<std::string> expected;
    BatchLimits limits = {};
  };
  // Three files, two of them in the project's folder and one in a subfolder.
  const std::vector<Case> cases = {
      {"one file at a time",
       1,
       false,
       {sync, link, folder, rename, folder, sync, link, folder, rename, folder, sync, link, folder, rename, folder}},
      {"one batch", 3, false, {sync, sync, sync, link, link, link, folder, folder, rename, rename, rename, folder, folder}},
      {"one file at a time, the file system at once",
       1,
       true,
       {sync, link, folder, rename, folder, sync, link, folder, rename, folder, sync, link, folder, rename, folder}},
      {"one batch, the file system at once", 3, true, {sync, link, link, link, folder, rename, rename, rename, folder}},
      // One sync serves three batches: the new text of the one just written,
      // the backup of the one before and the new name of the one before that.
      // The links and renames between two syncs go in any order.
      {"batches of one",
       3,
       false,
       {sync, link, sync, folder, rename, link, sync, folder, rename, link, folder, folder, rename, folder},
       {1, 1u << 20}},
      {"batches of one, the file system at once",
       3,
       true,
       {sync, link, sync, rename, link, sync, rename, link, folder, rename, folder},
       {1, 1u << 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.wholeFileSystem && !SyncsWholeFileSystem(*HeldFolder::Open(dir.path()).value())) {
      std::cout << "[   NOTE   ] " << c.name << ": not on a file system synced as a whole here\n";
      continue;
    }
    dir.Write("a.bas", Old);
    dir.Write("b.bas", Old);
    dir.Write("sub/c.bas", Old);
    const std::vector<ProjectEntry> entries = {"a.bas", "b.bas", "sub\\c.bas"};
    RecordingMessages messages;
    LogSink log;
    steps.clear();
    RefuseWholeFileSystemSyncs(!c.wholeFileSystem);
    SetStepRecorder(RecordStep);
    const RunSummary summary =
        FormatSelected(dir.path(), entries, std::vector<bool>(entries.size(), true), FormatStyle{2}, log, messages, c.jobs,
                       nullptr, c.limits);
    SetStepRecorder(nullptr);
    RefuseWholeFileSystemSyncs(false);
    EXPECT_EQ(summary.formatted, 3) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(BetweenSyncs(steps), BetweenSyncs(c.expected));
    for (const char* name : {"a.bas", "b.bas", "sub/c.bas"}) EXPECT_EQ(dir.Read(name), New) << name;
  }
}

// Where there are no hard links the source is renamed to its backup name and
// the new text then renamed to the source's; when that second rename cannot
// be made (here: another program put its own file under the temporary name),
// the old text goes back under the source's name and the other file stays.
std::string swappedTemporary;

void ReplaceTemporary(const char* step) {
  if (std::string_view(step) != "linked" || swappedTemporary.empty()) return;
  ASSERT_EQ(::unlink(swappedTemporary.c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(testing::WriteBytes(swappedTemporary, "another program's file"));
  swappedTemporary.clear();
}

TEST(NoHardLinks, AFailedSecondRenamePutsTheOldTextBack) {
  for (int jobs : {1, 2}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    TempDir dir;
    dir.Write("a.bas", Old);
    dir.Write("b.bas", Old);
    swappedTemporary = dir / "a.@$@";
    RefuseHardLinks(true);
    SetRaceAction(ReplaceTemporary);
    RecordingMessages messages;
    LogSink log;
    const RunSummary summary =
        FormatSelected(dir.path(), {"a.bas", "b.bas"}, {true, true}, FormatStyle{2}, log, messages, jobs);
    SetRaceAction(nullptr);
    RefuseHardLinks(false);
    EXPECT_EQ(summary.failed, 1) << ::testing::PrintToString(log.lines);
    ASSERT_EQ(summary.errors.size(), 1u);
    EXPECT_EQ(summary.errors[0].reason, "the temporary file a.@$@ was replaced by another program");
    EXPECT_EQ(dir.Read("a.bas"), Old);
    EXPECT_FALSE(dir.Exists("a.ba!"));
    EXPECT_EQ(dir.Read("a.@$@"), "another program's file");
    // The other file of the run is formatted as ever.
    EXPECT_EQ(dir.Read("b.bas"), New);
    EXPECT_EQ(dir.Read("b.ba!"), Old);
  }
}

TEST(NamesOfTheRun, TemporaryAndBackup) {
  EXPECT_EQ(TemporaryName("/p/mainfrm.frm"), "/p/mainfrm.@$@");
  EXPECT_EQ(BackupName("/p/mainfrm.frm"), "/p/mainfrm.fr!");
  EXPECT_EQ(BackupName("/p/Module1.BAS"), "/p/Module1.BA!");
  // A name too short to lose four characters stays in its directory.
  EXPECT_EQ(TemporaryName("/p/bas"), "/p/bas.@$@");
}

}  // namespace
}  // namespace lw
