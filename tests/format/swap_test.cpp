// A project's file or folder swapped for a symbolic link to somewhere else
// between the moment the run checks it and the moment it uses it: at each
// such moment of a formatting run (one file at a time and in batches), the
// swap reaches nothing outside the project, and the user's text survives.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "format/format_run.h"
#include "platform/fault_point.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::RecordingMessages;
using testing::TempDir;

const std::string Old = "Sub A()\r\nx = 1\r\nEnd Sub\r\n";
const std::string New = "Sub A()\r\n  x = 1\r\nEnd Sub\r\n";
const std::string Secret = "root:secret\n";

class LogSink : public ProgressSink {
 public:
  void Open(std::string_view) override {}
  void Append(std::string_view line) override { lines.emplace_back(line); }
  void Finish() override {}
  std::vector<std::string> lines;
};

// The swap the race action makes, once, at the step it waits for (workers
// of a batch reach "found" at the same time).
struct Swap {
  std::string step;
  std::string from;  // the project's name that is swapped
  std::string away;  // where its file (or folder) goes
  std::string to;    // what the link of that name points to
};
Swap swap;
std::atomic<bool> swapped{false};

void SwapAt(const char* step) {
  if (swap.step != step || swapped.exchange(true)) return;
  ASSERT_EQ(std::rename(swap.from.c_str(), swap.away.c_str()), 0);
  ASSERT_EQ(::symlink(swap.to.c_str(), swap.from.c_str()), 0);
}

class SwappedTest : public ::testing::Test {
 protected:
  void SetUp() override { SetRaceAction(SwapAt); }
  void TearDown() override { SetRaceAction(nullptr); }
};

struct Jobs {
  const char* name;
  int jobs;
  BatchLimits limits;
};
const std::vector<Jobs> OneAndBatches = {{"one file at a time", 1, {}}, {"batches of two", 3, {2, 1u << 20}}};

TEST_F(SwappedTest, AFileSwappedForALinkReachesNothingOutside) {
  for (const Jobs& jobs : OneAndBatches) {
    for (const char* step : {"found", "written", "linked"}) {
      SCOPED_TRACE(std::string(jobs.name) + ", swapped when " + step);
      TempDir dir;
      dir.Write("proj/a.bas", Old);
      dir.Write("proj/xK.bas", Old);
      dir.Write("outside/secret", Secret);
      ASSERT_EQ(::chmod((dir / "outside/secret").c_str(), 0600), 0);
      swap = Swap{step, dir / "proj/xK.bas", dir / "proj/xK.orig", dir / "outside/secret"};
      swapped = false;

      LogSink log;
      RecordingMessages messages;
      const RunSummary summary = FormatSelected(dir / "proj", {"a.bas", "xK.bas"}, {true, true}, FormatStyle{2}, log,
                                                messages, jobs.jobs, nullptr, jobs.limits);
      ASSERT_TRUE(swapped);
      EXPECT_EQ(summary.formatted, 1) << ::testing::PrintToString(log.lines);
      EXPECT_EQ(summary.failed, 1);
      EXPECT_EQ(dir.Read("proj/a.bas"), New);
      // Outside: the secret as it was, and nothing beside it.
      EXPECT_EQ(dir.Read("outside/secret"), Secret);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir / "outside"), {}), 1);
      struct stat info {};
      ASSERT_EQ(::stat((dir / "outside/secret").c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0600u);
      // The user's file, moved away by the swapper, keeps its text; no
      // backup or temporary file is left of it.
      EXPECT_EQ(dir.Read("proj/xK.orig"), Old);
      EXPECT_TRUE(fs::is_symlink(dir / "proj/xK.bas"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "proj/xK.ba!")));
      EXPECT_FALSE(dir.Exists("proj/xK.@$@"));
    }
  }
}

TEST_F(SwappedTest, AFolderSwappedForALinkGetsNothingCreatedOutside) {
  for (const Jobs& jobs : OneAndBatches) {
    for (const char* step : {"found", "written", "linked"}) {
      SCOPED_TRACE(std::string(jobs.name) + ", swapped when " + step);
      TempDir dir;
      dir.Write("proj/a.bas", Old);
      dir.Write("proj/sub/x.bas", Old);
      dir.Write("outside/x.bas", Secret);
      swap = Swap{step, dir / "proj/sub", dir / "proj/sub.orig", dir / "outside"};
      swapped = false;

      LogSink log;
      RecordingMessages messages;
      const RunSummary summary = FormatSelected(dir / "proj", {"a.bas", "sub\\x.bas"}, {true, true}, FormatStyle{2},
                                                log, messages, jobs.jobs, nullptr, jobs.limits);
      ASSERT_TRUE(swapped);
      EXPECT_EQ(summary.failed, 0) << ::testing::PrintToString(log.lines);
      // The folder that was checked is the one formatted in, wherever it went.
      EXPECT_EQ(dir.Read("proj/sub.orig/x.bas"), New);
      EXPECT_EQ(dir.Read("proj/sub.orig/x.ba!"), Old);
      EXPECT_EQ(dir.Read("outside/x.bas"), Secret);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir / "outside"), {}), 1);
    }
  }
}

// A folder on the way that is a link from the start is refused: only the
// project's own folders are walked.
TEST(FoldersOnTheWay, ALinkedFolderIsRefused) {
  TempDir dir;
  dir.Write("outside/x.bas", Old);
  dir.Write("proj/a.bas", Old);
  ASSERT_EQ(::symlink("../outside", (dir / "proj/sub").c_str()), 0);
  LogSink log;
  RecordingMessages messages;
  const RunSummary summary =
      FormatSelected(dir / "proj", {"sub\\x.bas"}, {true}, FormatStyle{2}, log, messages);
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(log.lines.at(1), "Skipped sub\\x.bas: cannot locate source file: " + dir / "proj/sub" +
                                 ": the folder is a symbolic link");
  EXPECT_EQ(dir.Read("outside/x.bas"), Old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "outside"), {}), 1);
}

}  // namespace
}  // namespace lw
