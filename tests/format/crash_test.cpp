// Formatting runs stopped dead at each step that changes a file, as kill -9
// would stop them, and then run again: at no moment may a source lose its
// text, and the next run must end with every source formatted. One file at a
// time and in batches; on this machine's file system (hard links), on one
// without hard links (refused by the platform layer), on a real FAT file
// system mounted through FUSE, and on an ext4 file system whose power is cut
// at each step (what was not yet on its disk is lost), where the tests may
// mount them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "format/format_run.h"
#include "platform/fault_point.h"
#include "support/child_process.h"
#include "support/recording_messages.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::InChildProcess;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::TempDir;
using testing::WriteBytes;

class QuietSink : public ProgressSink {
 public:
  void Open(std::string_view) override {}
  void Append(std::string_view line) override { lines.emplace_back(line); }
  void Finish() override {}
  std::vector<std::string> lines;
};

// Source: one file of the project and the entry that names it. The project
// is root/proj; a shared module lives in root/shared.
struct Source {
  std::string path;  // below root
  std::string entry;
};

const std::vector<Source> Plain = {
    {"proj/MainFrm.frm", "form=mainfrm.frm"},  // its case differs from the entry's
    {"proj/MainFrm.bas", "module=mainform; mainfrm.bas"},  // the same temporary name: MainFrm.@$@
    {"proj/Module1.bas", "module=module1; module1.bas"},
    {"proj/Forms/Dlg.frm", "form=forms\\dlg.frm"},
    {"shared/Util.bas", "module=util; ..\\shared\\util.bas"},
};
// Where symbolic links exist, a source that is one: proj/Link.bas points to
// shared/Real.bas, which is the file rewritten.
const Source Linked = {"shared/Real.bas", "link.bas"};

// Each file's own text, so that texts swapped between files are caught too.
std::string ProcedureName(const std::string& path) {
  return fs::path(path).stem().string() + "_" + fs::path(path).extension().string().substr(1);
}
std::string OldText(const std::string& path) {
  return "Sub " + ProcedureName(path) + "()\r\nx = 1\r\nIf x Then\r\ny = 2\r\nEnd If\r\nEnd Sub\r\n";
}
std::string NewText(const std::string& path) {
  return "Sub " + ProcedureName(path) + "()\r\n  x = 1\r\n  If x Then\r\n    y = 2\r\n  End If\r\nEnd Sub\r\n";
}

class Layout {
 public:
  Layout(std::string root, bool withLink) : m_root(std::move(root)), m_withLink(withLink) {
    m_sources = Plain;
    if (m_withLink) m_sources.push_back(Linked);
  }

  // Reset writes the unformatted project afresh.
  void Reset() const {
    for (const char* dir : {"proj", "shared"}) fs::remove_all(fs::path(m_root) / dir);
    for (const Source& source : m_sources) {
      fs::create_directories(fs::path(m_root + "/" + source.path).parent_path());
      WriteBytes(m_root + "/" + source.path, OldText(source.path));
      // Private sources: their text must never show to others, not even
      // through a temporary file.
      // (FAT has no permission bits to set: its files are the owner's alone.)
      std::error_code unsupported;
      fs::permissions(m_root + "/" + source.path, fs::perms::owner_read | fs::perms::owner_write, unsupported);
    }
    if (m_withLink) fs::create_symlink("../shared/Real.bas", m_root + "/proj/Link.bas");
  }

  std::vector<ProjectEntry> Entries() const {
    std::vector<ProjectEntry> entries;
    for (const Source& source : m_sources) entries.push_back(source.entry);
    std::sort(entries.begin(), entries.end());
    return entries;
  }
  std::string ProjectDir() const { return m_root + "/proj"; }
  std::string PathOf(const Source& source) const { return m_root + "/" + source.path; }
  const std::vector<Source>& sources() const { return m_sources; }
  bool withLink() const { return m_withLink; }

 private:
  std::string m_root;
  bool m_withLink;
  std::vector<Source> m_sources;
};

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// How a run is stopped and started again.
struct Stops {
  bool refuseLinks = false;
  int jobs = 1;
  BatchLimits limits;
  bool eachFileSynced = false;  // never one sync of the whole file system
  // inChild runs in the stopped run's process before it starts (it may set
  // a fault action); afterStop in the test's once that process has ended.
  std::function<void()> inChild;
  std::function<void()> afterStop;
  // atTheEnd, when set, runs in the process of a run that got through, right
  // after it: it cuts the power too, and everything the run reported must
  // be on the disk.
  std::function<void()> atTheEnd;
};

// CheckNothingLost: every source holds its old text or its new one; a new
// text has the old one beside it as the backup; a missing source (only
// without hard links) has its old text in the backup.
void CheckNothingLost(const Layout& layout, bool refuseLinks) {
  for (const Source& source : layout.sources()) {
    const std::string path = layout.PathOf(source);
    if (Exists(path)) {
      const std::string text = ReadBytes(path);
      EXPECT_TRUE(text == OldText(source.path) || text == NewText(source.path)) << path << " holds " << text;
      if (text == NewText(source.path)) {
        EXPECT_EQ(ReadBytes(BackupName(path)), OldText(source.path)) << path << " is new and its old text is lost";
      }
    } else {
      EXPECT_TRUE(refuseLinks) << path << " is missing";
      EXPECT_EQ(ReadBytes(BackupName(path)), OldText(source.path)) << path << " is missing and so is its text";
    }
    struct stat info {};
    if (::lstat(TemporaryName(path).c_str(), &info) == 0) {
      EXPECT_EQ(info.st_mode & 077, 0u) << TemporaryName(path) << " may be read by others";
    }
  }
}

// StopAtEveryStep runs the project's formatting again and again, stopped at
// the 1st, 2nd, ... step that changes a file, until a run gets through.
// After each stop it checks what is on disk, then formats once more and
// checks that every source ends up formatted.
void StopAtEveryStep(const Layout& layout, const Stops& stops) {
  const std::vector<ProjectEntry> entries = layout.Entries();
  const std::vector<bool> all(entries.size(), true);
  bool completed = false;
  int step = 1;
  for (; !completed && step < 1000; ++step) {
    SCOPED_TRACE("stopped at step " + std::to_string(step));
    layout.Reset();
    const int code = InChildProcess(
        [&] {
          if (stops.inChild) stops.inChild();
          RefuseHardLinks(stops.refuseLinks);
          RefuseWholeFileSystemSyncs(stops.eachFileSynced);
          ArmFaultPoint(step);
          QuietSink sink;
          RecordingMessages messages;
          FormatSelected(layout.ProjectDir(), entries, all, FormatStyle{2}, sink, messages, stops.jobs, nullptr,
                         stops.limits);
          if (stops.atTheEnd) stops.atTheEnd();
          return 0;
        },
        false);
    ASSERT_TRUE(code == 0 || code == -1) << "the run ended with " << code;  // -1: stopped
    if (stops.afterStop) stops.afterStop();
    completed = code == 0;
    CheckNothingLost(layout, stops.refuseLinks);
    if (completed && stops.atTheEnd) {
      for (const Source& source : layout.sources()) {
        EXPECT_EQ(ReadBytes(layout.PathOf(source)), NewText(source.path)) << source.path << " lost its new text";
      }
    }

    RefuseHardLinks(stops.refuseLinks);
    QuietSink sink;
    RecordingMessages messages;
    const RunSummary again = FormatSelected(layout.ProjectDir(), entries, all, FormatStyle{2}, sink, messages, 1);
    RefuseHardLinks(false);
    EXPECT_EQ(again.failed, 0) << ::testing::PrintToString(sink.lines);
    for (const Source& source : layout.sources()) {
      EXPECT_EQ(ReadBytes(layout.PathOf(source)), NewText(source.path)) << source.path;
      // Under its own spelling, where any spelling would open it.
      const fs::path path = layout.PathOf(source);
      bool spelled = false;
      for (const auto& file : fs::directory_iterator(path.parent_path())) spelled |= file.path().filename() == path.filename();
      EXPECT_TRUE(spelled) << source.path << " lost the letter case of its name";
    }
    if (layout.withLink()) {
      EXPECT_TRUE(fs::is_symlink(layout.ProjectDir() + "/Link.bas"));
    }
  }
  EXPECT_TRUE(completed) << "the run never got through";
  // Every file takes several steps: this really stopped runs in the middle.
  EXPECT_GT(step, static_cast<int>(layout.sources().size()) * 4);
}

// The ways a run goes: one file at a time (the window), in one batch, and in
// batches of two, the next written while the one before is made durable
// (the sources sharing MainFrm.@$@ fall into different batches).
struct RunCase {
  const char* name;
  bool refuseLinks;
  int jobs;
  BatchLimits limits;
  bool eachFileSynced = false;
};
const std::vector<RunCase> RunCases = {
    {"one file at a time", false, 1, {}},
    {"one batch", false, 4, {}},
    {"batches of two", false, 3, {2, 1u << 20}},
    {"batches of two, each file and folder synced", false, 3, {2, 1u << 20}, true},
    {"one file at a time without hard links", true, 1, {}},
    {"batches of two without hard links", true, 3, {2, 1u << 20}},
};

TEST(StoppedRun, LosesNothingAtAnyStep) {
  for (const RunCase& run : RunCases) {
    SCOPED_TRACE(run.name);
    TempDir dir;
    StopAtEveryStep(Layout(dir.path(), true), Stops{run.refuseLinks, run.jobs, run.limits, run.eachFileSynced, {}, {}, {}});
  }
}

// A FAT file system, mounted through FUSE (fusefat): no hard links, no
// symbolic links, names without letter case. Needs root and the tools.
class FatFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "mounting needs root";
    }
    const std::string image = m_dir / "fat.img";
    m_mount = m_dir / "mnt";
    fs::create_directory(m_mount);
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system(("truncate -s 16M " + image + quiet + " && mkfs.vfat " + image + quiet).c_str()) != 0) {
      GTEST_SKIP() << "no mkfs.vfat (dosfstools)";
    }
    // Without the kernel's caches: with them, fusefat shows a renamed file
    // with the size of the file its name had before, and later reads are cut.
    const std::string options = "rw+,attr_timeout=0,entry_timeout=0,negative_timeout=0";
    if (std::system(("fusefat -o " + options + " " + image + " " + m_mount + quiet).c_str()) != 0) {
      GTEST_SKIP() << "cannot mount a FAT image with fusefat";
    }
    m_mounted = true;
  }
  void TearDown() override {
    if (m_mounted) {
      ASSERT_EQ(std::system(("fusermount -u " + m_mount).c_str()), 0);
    }
  }

  TempDir m_dir;
  std::string m_mount;
  bool m_mounted = false;
};

TEST_F(FatFileSystem, StoppedRunsLoseNothing) {
  // The fallback is the file system's own here, not a simulation.
  WriteBytes(m_mount + "/probe", "x");
  ASSERT_NE(::link((m_mount + "/probe").c_str(), (m_mount + "/second").c_str()), 0);
  fs::remove(m_mount + "/probe");
  for (const RunCase& run : RunCases) {
    if (!run.refuseLinks) continue;
    SCOPED_TRACE(run.name);
    StopAtEveryStep(Layout(m_mount, false), Stops{true, run.jobs, run.limits, run.eachFileSynced, {}, {}, {}});
  }
}

TEST_F(FatFileSystem, FormatsAndKeepsBackups) {
  const Layout layout(m_mount, false);
  layout.Reset();
  QuietSink sink;
  RecordingMessages messages;
  const std::vector<ProjectEntry> entries = layout.Entries();
  for (int run = 0; run < 2; ++run) {
    const RunSummary summary =
        FormatSelected(layout.ProjectDir(), entries, std::vector<bool>(entries.size(), true), FormatStyle{2}, sink, messages);
    EXPECT_EQ(summary.failed, 0) << ::testing::PrintToString(sink.lines);
  }
  for (const Source& source : layout.sources()) {
    EXPECT_EQ(ReadBytes(layout.PathOf(source)), NewText(source.path));
    EXPECT_EQ(ReadBytes(BackupName(layout.PathOf(source))), NewText(source.path));  // the second run's backup
  }
  // Names keep their spelling, though the entries are lower case and any
  // spelling opens the files here.
  std::vector<std::string> names;
  for (const auto& file : fs::directory_iterator(layout.ProjectDir())) names.push_back(file.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Forms", "MainFrm.ba!", "MainFrm.bas", "MainFrm.fr!", "MainFrm.frm",
                                              "Module1.ba!", "Module1.bas"}));
}

// An ext4 file system in an image file, mounted through a loop device,
// whose power a test can cut: shut down without writing anything more
// (EXT4_IOC_SHUTDOWN, no log flush), so that whatever was not yet on its
// disk is lost, as in a power cut; mounted again, it shows what was. Mounted
// with data=writeback and noauto_da_alloc, so that ext4 neither writes a
// file's data before the journal names it nor flushes a file renamed over
// another by itself: only the run's own syncs count (without the file syncs,
// or the last folder syncs, this test fails). Needs root, loop devices and
// mkfs.ext4 (e2fsprogs).
class PowerCut : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "mounting needs root";
    }
    m_image = m_dir / "ext4.img";
    m_mount = m_dir / "mnt";
    fs::create_directory(m_mount);
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system(("truncate -s 64M " + m_image + quiet + " && mkfs.ext4 -q -F " + m_image + quiet).c_str()) != 0) {
      GTEST_SKIP() << "no mkfs.ext4 (e2fsprogs)";
    }
    if (!Mount()) {
      GTEST_SKIP() << "cannot mount an ext4 image through a loop device here";
    }
    // The shutdown itself must work, or no power is ever cut.
    CutPower();
    if (s_cutFailed) {
      Unmount();
      GTEST_SKIP() << "this kernel cannot shut an ext4 file system down (EXT4_IOC_SHUTDOWN)";
    }
    Unmount();
    ASSERT_TRUE(Mount());
  }
  void TearDown() override {
    if (m_mounted) Unmount();
  }

  bool Mount() {
    const std::string options = "loop,data=writeback,noauto_da_alloc";
    m_mounted = std::system(("mount -o " + options + " " + m_image + " " + m_mount + " >/dev/null 2>&1").c_str()) == 0;
    if (m_mounted) s_root = m_mount;
    return m_mounted;
  }
  void Unmount() {
    // A killed run's process may hold the file system a moment longer (its
    // files are closed as it goes), and so may a scan the system starts on a
    // new loop device: busy is tried again for a while.
    int status = -1;
    for (int attempt = 0; attempt < 100 && status != 0; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      status = std::system(("umount " + m_mount + " 2>/dev/null").c_str());
    }
    ASSERT_EQ(status, 0) << "cannot unmount " << m_mount;
    m_mounted = false;
  }
  // Remount: power back on after a cut; the journal is replayed.
  void Remount() {
    Unmount();
    ASSERT_TRUE(Mount()) << "the file system does not mount after a power cut";
  }

  // CutPower shuts the mounted file system down; a fault action, so in the
  // run's process, just before it is killed.
  static void CutPower() {
    constexpr unsigned long Shutdown = _IOR('X', 125, __u32);  // EXT4_IOC_SHUTDOWN
    __u32 noLogFlush = 2;                                        // EXT4_GOING_FLAGS_NOLOGFLUSH
    const int fd = ::open(s_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    s_cutFailed = fd < 0 || ::ioctl(fd, Shutdown, &noLogFlush) != 0;
    if (fd >= 0) ::close(fd);
  }

  // Stops for a run whose power is cut at each step and after its end.
  Stops PowerCuts(const RunCase& run) {
    return Stops{run.refuseLinks,
                 run.jobs,
                 run.limits,
                 run.eachFileSynced,
                 [] {
                   // The unformatted project on the disk before the run.
                   const int fd = ::open(s_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                   if (fd < 0 || ::syncfs(fd) != 0) ::_exit(4);
                   ::close(fd);
                   SetFaultAction(&CutPower);
                 },
                 [this] { Remount(); },
                 [] { CutPower(); }};
  }

  static inline std::string s_root;
  static inline bool s_cutFailed = false;
  TempDir m_dir;
  std::string m_image;
  std::string m_mount;
  bool m_mounted = false;
};

TEST_F(PowerCut, AtAnyStepLosesNothing) {
  for (const RunCase& run : RunCases) {
    SCOPED_TRACE(run.name);
    StopAtEveryStep(Layout(m_mount, true), PowerCuts(run));
  }
}

}  // namespace
}  // namespace lw
