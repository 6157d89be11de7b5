// The built program against a user who can write the project's folder and
// swaps a source for a symbolic link to a file only root may read, again and
// again, while root formats and prints the project: not once may the
// program rewrite that file, put anything beside it, or print its text.
// Bounded in runs and time; needs root (to be the victim) and is skipped
// elsewhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/shell.h"
#include "support/temp_dir.h"

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ShellQuoted;
using testing::TempDir;
using testing::UnprivilegedId;
using testing::WriteBytes;

constexpr int FormatRuns = 300;
constexpr int PrintRuns = 30;
constexpr auto MostTime = std::chrono::seconds(40);
const std::string Secret = "SECRETMARKER root:only\r\n";

// TextOf: the text of path when it is a regular file, read without following
// a link: the swapper changes what a name is between any two looks at it.
std::string TextOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// Swapper: a process of another user that exchanges the names xK.bas (a
// source) and xK.alt (a link to the secret) as fast as it can.
class Swapper {
 public:
  explicit Swapper(const std::string& proj) {
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid != 0) return;
    if (::setgid(UnprivilegedId) != 0 || ::setuid(UnprivilegedId) != 0) ::_exit(3);
    const std::string source = proj + "/xK.bas";
    const std::string other = proj + "/xK.alt";
    while (true) {
      if (::syscall(SYS_renameat2, AT_FDCWD, source.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) != 0) {
        // No exchange here: two renames through a third name do the same.
        const std::string spare = proj + "/xK.tmp";
        (void)std::rename(source.c_str(), spare.c_str());
        (void)std::rename(other.c_str(), source.c_str());
        (void)std::rename(spare.c_str(), other.c_str());
      }
    }
  }
  ~Swapper() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

 private:
  pid_t m_pid = -1;
};

TEST(SwapRace, AUserSwappingASourceForALinkReachesNothingOfRoots) {
  if (::geteuid() != 0) GTEST_SKIP() << "the victim of the race is root";
  TempDir dir;
  const std::string root = dir.path();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const std::string proj = root + "/proj";
  const std::string victim = root + "/victim";
  fs::create_directories(proj);
  fs::create_directories(victim);
  fs::create_directories(root + "/.git");  // no project style file from above
  ASSERT_EQ(::chmod(victim.c_str(), 0700), 0);
  WriteBytes(victim + "/secret", Secret);
  ASSERT_EQ(::chmod((victim + "/secret").c_str(), 0600), 0);

  // The project: the swapped source among others, so that a run has work.
  std::string project = "Type=Exe\r\nModule=xK; xK.bas\r\n";
  for (int i = 0; i < 30; ++i) {
    std::string stem = "m";
    stem += std::to_string(i);
    const std::string name = stem + ".bas";
    project += "Module=" + stem + "; " + name + "\r\n";
    WriteBytes(proj + "/" + name, "Sub A()\r\nIf x Then\r\ny = " + stem + "\r\nEnd If\r\nEnd Sub\r\n");
  }
  WriteBytes(proj + "/race.vbp", project);
  WriteBytes(proj + "/xK.bas", "Sub K()\r\nx = 1\r\nEnd Sub\r\n");
  ASSERT_EQ(::symlink((victim + "/secret").c_str(), (proj + "/xK.alt").c_str()), 0);
  for (const auto& entry : fs::directory_iterator(proj)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), UnprivilegedId, UnprivilegedId), 0);
  }
  ASSERT_EQ(::chown(proj.c_str(), UnprivilegedId, UnprivilegedId), 0);
  struct stat before {};
  ASSERT_EQ(::stat((victim + "/secret").c_str(), &before), 0);

  const std::string program = ShellQuoted(LW_LINEWRIGHT_BIN);
  const std::string env = "env LINEWRIGHT_INI=" + ShellQuoted(root + "/absent.ini") + " ";
  const std::string quietly = " >/dev/null 2>&1";
  // Reached: what a run did to root's file, looked at after every run: the
  // file rewritten (a new inode, owner or mode), something made beside it,
  // or its text shown in a file of the project's.
  const auto reached = [&]() -> std::string {
    struct stat now {};
    if (::stat((victim + "/secret").c_str(), &now) != 0 || now.st_ino != before.st_ino || now.st_uid != 0 ||
        (now.st_mode & 07777) != 0600 || ReadBytes(victim + "/secret") != Secret) {
      return "root's file was rewritten";
    }
    if (std::distance(fs::directory_iterator(victim), {}) != 1) return "a file was made beside root's";
    for (const auto& entry : fs::directory_iterator(proj)) {
      if (TextOf(entry.path()).find("SECRETMARKER") != std::string::npos) {
        return "root's text came back as " + entry.path().filename().string();
      }
    }
    return {};
  };
  const auto started = std::chrono::steady_clock::now();
  const auto inTime = [&] { return std::chrono::steady_clock::now() - started < MostTime; };
  int formatted = 0;
  int printed = 0;
  std::string rewritten;
  int leaked = 0;
  {
    Swapper swapper(proj);
    while (formatted < FormatRuns && inTime() && rewritten.empty()) {
      (void)std::system((env + program + " format --jobs 8 " + ShellQuoted(proj + "/race.vbp") + quietly).c_str());
      ++formatted;
      rewritten = reached();
    }
    const std::string out = root + "/out";
    while (printed < PrintRuns && inTime() && leaked == 0) {
      ++printed;
      fs::remove_all(out);
      (void)std::system((env + program + " print -o " + ShellQuoted(out) + " " + ShellQuoted(proj + "/race.vbp") +
                         " xK.bas" + quietly)
                            .c_str());
      if (fs::exists(out) &&
          testing::CaptureOutput("cat " + ShellQuoted(out) + "/*.pdf 2>/dev/null | pdftotext - - 2>/dev/null")
                  .find("SECRETMARKER") != std::string::npos) {
        ++leaked;
      }
    }
  }
  std::printf("%d format and %d print runs against the swapper\n", formatted, printed);
  EXPECT_EQ(rewritten, "") << "in format run " << formatted;
  EXPECT_EQ(leaked, 0) << "a listing printed root's file (run " << printed << ")";
}

}  // namespace
}  // namespace lw
