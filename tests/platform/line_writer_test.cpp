/*
 * Checks the exact bytes LineWriter puts into a file and what becomes of that file on each way
 * out. The tests do not check single writes: a failure stays in status() and comes out of Commit.
 * A committed file stays, while Abandon, or destruction without Commit, deletes it. Sync,
 * AdoptOwnerAndMode and Release serve the other path, where the new file is renamed over an old
 * one. The full-disk case runs in a child process, because it changes limits and signal handling
 * for the whole process.
 */
#include "platform/line_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::InChildProcess;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Write adds no end, so "raw" and " tail" join into one line. An empty WriteLine gives a bare
// CRLF, and the byte \xe4 must pass through unconverted.
TEST(LineWriter, EndsEveryLineWithCrLf) {
  TempDir dir;
  LineWriter writer;
  ASSERT_TRUE(writer.Create(dir / "out.bas").ok());
  writer.WriteLine("Sub A");
  writer.WriteLine("");
  writer.WriteLine("  x = \"\xe4\"");
  writer.Write("raw");
  writer.WriteLine(" tail");
  ASSERT_TRUE(writer.Commit().ok());
  EXPECT_EQ(ReadBytes(dir / "out.bas"), "Sub A\r\n\r\n  x = \"\xe4\"\r\nraw tail\r\n");
}

TEST(LineWriter, SetLineEndChangesTheEnd) {
  TempDir dir;
  LineWriter writer;
  ASSERT_TRUE(writer.Create(dir / "out.txt").ok());
  writer.SetLineEnd("\n");
  writer.WriteLine("a");
  writer.WriteLine("b");
  ASSERT_TRUE(writer.Commit().ok());
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "a\nb\n");
}

// The numbered lines alone come to 228,890 bytes. The short "end" after the big block shows that a
// write larger than the buffer keeps its place between buffered ones.
TEST(LineWriter, OutputLargerThanTheBufferIsWhole) {
  TempDir dir;
  std::string expected;
  LineWriter writer;
  ASSERT_TRUE(writer.Create(dir / "out.bas").ok());
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "Line " + std::to_string(i);
    writer.WriteLine(line);
    expected += line + "\r\n";
  }
  const std::string block(200 * 1024, 'b');  // one write larger than the buffer
  writer.Write(block);
  expected += block;
  writer.WriteLine("end");
  expected += "end\r\n";
  ASSERT_TRUE(writer.Commit().ok());
  EXPECT_EQ(ReadBytes(dir / "out.bas"), expected);
}

// Create must refuse a name that exists, as EEXIST shows. After that the writer owns nothing:
// Commit has to fail, and Abandon must not delete by the name it was given.
TEST(LineWriter, CreateNeverOverwrites) {
  TempDir dir;
  WriteBytes(dir / "main.@$@", "precious");
  LineWriter writer;
  const Status created = writer.Create(dir / "main.@$@");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().what, "cannot create");
  EXPECT_EQ(created.error().path, dir / "main.@$@");
  EXPECT_EQ(created.error().reason, std::strerror(EEXIST));
  writer.WriteLine("x");
  EXPECT_FALSE(writer.Commit().ok());
  writer.Abandon();
  EXPECT_EQ(ReadBytes(dir / "main.@$@"), "precious") << "a refused file is neither changed nor deleted";
}

TEST(LineWriter, CreateInAMissingDirectoryFails) {
  TempDir dir;
  LineWriter writer;
  const Status created = writer.Create(dir / "nosuch/out.bas");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().reason, std::strerror(ENOENT));
}

TEST(LineWriter, AbandonAndDestructionDeleteTheFile) {
  TempDir dir;
  {
    LineWriter writer;
    ASSERT_TRUE(writer.Create(dir / "abandoned").ok());
    writer.WriteLine("x");
    writer.Abandon();
    EXPECT_FALSE(PathExists(dir / "abandoned"));
  }
  {
    LineWriter writer;
    ASSERT_TRUE(writer.Create(dir / "dropped").ok());
    writer.WriteLine("x");
  }
  EXPECT_FALSE(PathExists(dir / "dropped"));
  {
    LineWriter writer;
    ASSERT_TRUE(writer.Create(dir / "kept").ok());
    writer.WriteLine("x");
    ASSERT_TRUE(writer.Commit().ok());
    writer.Abandon();  // after a successful Commit the file is the caller's
  }
  EXPECT_EQ(ReadBytes(dir / "kept"), "x\r\n");
  {
    // Someone else's file under the name by now: it is not ours to delete.
    LineWriter writer;
    ASSERT_TRUE(writer.Create(dir / "taken").ok());
    // Unlinking and writing anew puts a different file under the same path, so the name alone no
    // longer proves that the file is the writer's.
    ASSERT_EQ(::unlink((dir / "taken").c_str()), 0);
    WriteBytes(dir / "taken", "theirs");
    EXPECT_FALSE(writer.IsStillAt(dir / "taken"));
    writer.Abandon();
  }
  EXPECT_EQ(ReadBytes(dir / "taken"), "theirs");
}

// Replacing a file through a writer: synced and still deletable, then given
// the model's mode, then released under the name it was renamed to.
TEST(LineWriter, SyncAdoptAndRelease) {
  TempDir dir;
  WriteBytes(dir / "model", "");
  // 0640 differs from the 0600 passed to Create below, so the later mode check shows that the mode
  // was really taken over.
  ASSERT_EQ(::chmod((dir / "model").c_str(), 0640), 0);
  struct stat model {};
  ASSERT_EQ(::stat((dir / "model").c_str(), &model), 0);
  LineWriter writer;
  ASSERT_TRUE(writer.Create(dir / "new", 0600).ok());
  writer.WriteLine("x");
  ASSERT_TRUE(writer.Sync().ok());
  EXPECT_EQ(ReadBytes(dir / "new"), "x\r\n");
  EXPECT_TRUE(writer.AdoptOwnerAndMode(model));
  struct stat now {};
  ASSERT_EQ(::stat((dir / "new").c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  // A rename keeps the file itself and changes only its name, so the writer must recognise it at a
  // path it was not created under.
  ASSERT_EQ(::rename((dir / "new").c_str(), (dir / "model").c_str()), 0);
  EXPECT_TRUE(writer.IsStillAt(dir / "model"));
  // Gives up the writer's claim on the file now that it has its final name. No Commit is needed
  // for the contents: Sync has already put them there.
  writer.Release();
  EXPECT_EQ(ReadBytes(dir / "model"), "x\r\n");
}

TEST(LineWriter, NewFileFollowsTheUmask) {
  TempDir dir;
  // The umask belongs to the whole process, so it is put back before the first ASSERT can leave
  // the test. A request for 0666 under 027 gives 0640.
  const mode_t old = ::umask(027);
  LineWriter writer;
  const Status created = writer.Create(dir / "out.bas");
  ::umask(old);
  ASSERT_TRUE(created.ok());
  ASSERT_TRUE(writer.Commit().ok());
  struct stat info {};
  ASSERT_EQ(::stat((dir / "out.bas").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(LineWriter, WritesADescriptorWithoutClosingIt) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    LineWriter writer;
    writer.OpenFd(fds[1], "standard output");
    writer.WriteLine("a");
    ASSERT_TRUE(writer.Commit().ok());
  }
  EXPECT_NE(::fcntl(fds[1], F_GETFD), -1) << "the descriptor belongs to the caller";
  ::close(fds[1]);
  char buffer[8] = {};
  // Three bytes come back although 8 are asked for: "a\r\n" is all the pipe holds.
  EXPECT_EQ(::read(fds[0], buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "a\r\n");
  ::close(fds[0]);
}

// Exit codes of the child in the full-disk test.
enum FullDiskOutcome {
  kFullDiskOk = 0,
  kSetupFailed = 10,
  kCreateFailed,
  kCommitSucceeded,
  kWrongReason,
  kStatusNotSticky,
  kFileLeft,
};

// FullDiskChild runs in a forked process: a file size limit stands in for a
// full disk (it binds root too), so the writes fail with EFBIG.
int FullDiskChild(const std::string& path) {
  // By default SIGXFSZ ends the process. With the signal ignored, the write returns EFBIG, which
  // the writer can report.
  if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return kSetupFailed;
  const rlimit limit{4096, 4096};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kSetupFailed;
  LineWriter writer;
  if (!writer.Create(path).ok()) return kCreateFailed;
  const std::string line(99, 'x');
  // Each line takes 101 bytes with its CRLF, so the 41st already passes the limit of 4096. The
  // error shows once the buffer is flushed.
  for (int i = 0; i < 2000; ++i) writer.WriteLine(line);  // about 200 KB
  if (writer.status().ok()) return kStatusNotSticky;     // the first flush failed already
  const Status committed = writer.Commit();
  if (committed.ok()) return kCommitSucceeded;
  if (committed.error().reason != std::strerror(EFBIG) || committed.error().path != path) return kWrongReason;
  // A failed Commit leaves the file to the writer, so Abandon still has to delete it.
  writer.Abandon();
  if (PathExists(path)) return kFileLeft;
  return kFullDiskOk;
}

TEST(LineWriter, FullDiskIsReportedByCommitAndAbandonLeavesNothing) {
  TempDir dir;
  const std::string path = dir / "main.@$@";
  EXPECT_EQ(InChildProcess([&] { return FullDiskChild(path); }, false), kFullDiskOk);
  EXPECT_FALSE(PathExists(path));
}

}  // namespace
}  // namespace lw
