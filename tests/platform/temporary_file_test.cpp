// TemporaryFile and RemoveDeadTemporaries: a file that has no name until it
// is placed whole, and leftovers removed only when they are provably ours
// and dead.

#include "platform/temporary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// Sorted, because a directory is listed in no fixed order. Names starting with a dot are included,
// so a hidden leftover shows up in the comparisons.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes straight to the descriptor, so the bytes are in the file before it has its final name.
// gtest's ASSERT macros need a function returning void.
void Put(const TemporaryFile& file, const std::string& bytes) {
  ASSERT_EQ(::write(file.fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The mask drops the file type and keeps the set-id and sticky bits along with the permissions.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Both ways a temporary file is made: unnamed, and under a hidden name
// where the file system has no O_TMPFILE.
class TemporaryFileTest : public ::testing::TestWithParam<bool> {
 protected:
  // True asks Create for the unnamed way, false for the hidden name.
  bool Unnamed() const { return GetParam(); }
  // gtest builds a new fixture for each test and parameter, so both ways start in an empty folder.
  TempDir dir;
};

// Names the two runs of each test, which then end in /Named and /Unnamed instead of a number.
INSTANTIATE_TEST_SUITE_P(Ways, TemporaryFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(TemporaryFileTest, ANewFileAppearsOnlyWhenPlacedAndWhole) {
  const std::string target = dir / "listing.pdf";
  TemporaryFile file;
  ASSERT_TRUE(file.Create(target, Unnamed()));
  Put(file, "%PDF-1.4 whole");
  const std::vector<std::string> before = NamesIn(dir.path());
  if (Unnamed()) {
    EXPECT_TRUE(before.empty());
  } else {
    // Its hidden name, locked against removal while this run lives.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_TRUE(IsTemporaryName(before.front())) << before.front();
    EXPECT_TRUE(IsLockedByAnother(dir / before.front()));
  }
  ASSERT_TRUE(file.Place());
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"listing.pdf"});
  EXPECT_EQ(ReadBytes(target), "%PDF-1.4 whole");
  // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the placed file must have mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(ModeOf(target), 0666u & ~mask);
}

// Until Place the target must still read "old", even with the new bytes written and the mode
// taken. Afterwards the listing shows that no second name is left behind.
TEST_P(TemporaryFileTest, AnExistingFileIsReplacedInOneStepAndLendsItsMode) {
  const std::string target = dir / "listing.pdf";
  dir.Write("listing.pdf", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  TemporaryFile file;
  ASSERT_TRUE(file.Create(target, Unnamed()));
  Put(file, "new");
  ASSERT_TRUE(file.TakeModeOf());
  EXPECT_EQ(ReadBytes(target), "old");
  ASSERT_TRUE(file.Place());
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"listing.pdf"});
}

// One file is dropped by its destructor at the end of the block, the other by Abandon. Neither may
// touch the existing target.
TEST_P(TemporaryFileTest, AbandonedOrDroppedFilesLeaveNothing) {
  const std::string target = dir / "listing.pdf";
  dir.Write("listing.pdf", "old");
  {
    TemporaryFile dropped;
    ASSERT_TRUE(dropped.Create(target, Unnamed()));
    Put(dropped, "never placed");
  }
  TemporaryFile abandoned;
  ASSERT_TRUE(abandoned.Create(target, Unnamed()));
  Put(abandoned, "never placed");
  abandoned.Abandon();
  EXPECT_FALSE(abandoned.IsOpen());
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"listing.pdf"});
  EXPECT_EQ(ReadBytes(target), "old");
}

TEST_P(TemporaryFileTest, FailuresNameTheTargetAndTheReason) {
  TemporaryFile missing;
  // The error must carry the target's path, which the caller knows, and not a temporary name.
  const Status made = missing.Create(dir / "no/such/folder/a.pdf", Unnamed());
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().what, "cannot write");
  EXPECT_EQ(made.error().path, dir / "no/such/folder/a.pdf");
  EXPECT_EQ(made.error().reason, "No such file or directory");

  // A file its owner made read-only is not replaced (as root too).
  const std::string target = dir / "kept.pdf";
  dir.Write("kept.pdf", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  TemporaryFile file;
  ASSERT_TRUE(file.Create(target, Unnamed()));
  // Create accepts the read-only target and TakeModeOf refuses it. The check is needed because a
  // rename asks for write permission on the folder, not on the file it replaces, and root passes
  // permission checks anyway.
  const Status moded = file.TakeModeOf();
  ASSERT_FALSE(moded);
  EXPECT_EQ(moded.error().reason, "Permission denied");
  file.Abandon();
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"kept.pdf"});
}

TEST(RemoveDeadTemporaries, RemovesOnlyDeadRegularFilesItIsToldAreOurs) {
  TempDir dir;
  // IsTemporaryName takes "Dead01" but neither the seven characters of "toolong" nor "ab.cde" with
  // its dot. The name ".old-batch" counts as ours only because this predicate adds it.
  const auto ours = [](std::string_view name) { return IsTemporaryName(name) || name == ".old-batch"; };
  dir.Write(".linewright-pdf-Dead01", "left by a killed run");
  dir.Write(".old-batch", "left by an older version");
  dir.Write(".linewright-pdf-Live01", "a run that still writes it");
  dir.Write(".linewright-pdf-toolong", "not our pattern");
  dir.Write(".linewright-pdf-ab.cde", "not our pattern");
  dir.Write("notes.txt", "the user's");
  dir.Write("outside.txt", "the target of a link");
  // The link, the FIFO and the folder all have names that fit the pattern, so only their type
  // saves them from removal.
  ASSERT_EQ(::symlink("outside.txt", (dir / ".linewright-pdf-Link01").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / ".linewright-pdf-Fifo01").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / ".linewright-pdf-Fold01");
  const int live = ::open((dir / ".linewright-pdf-Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // The lock marks the file as one whose run is alive. A flock belongs to the open file
  // description, so it also holds against another open in this same process, and the test needs no
  // second one.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  // The 2 are ".linewright-pdf-Dead01" and ".old-batch".
  EXPECT_EQ(RemoveDeadTemporaries(dir.path(), ours), 2);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{".linewright-pdf-Fifo01", ".linewright-pdf-Fold01",
                                                            ".linewright-pdf-Link01", ".linewright-pdf-Live01",
                                                            ".linewright-pdf-ab.cde", ".linewright-pdf-toolong",
                                                            "notes.txt", "outside.txt"}));
  EXPECT_EQ(ReadBytes(dir / "outside.txt"), "the target of a link");
  ::close(live);
  // Once its run is gone, it is dead too.
  EXPECT_EQ(RemoveDeadTemporaries(dir.path(), ours), 1);
  // A folder that does not exist holds nothing to remove, so the count is 0.
  EXPECT_EQ(RemoveDeadTemporaries(dir / "no such folder", ours), 0);
}

}  // namespace
}  // namespace lw
