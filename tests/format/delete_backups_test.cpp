// Delete BAK: the leftovers of every listed member deleted wherever its file
// lives, each name once, what cannot be deleted said with its reason, and
// the counts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "format/backup_files.h"
#include "format/progress_sink.h"
#include "project/project_group.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::InChildProcess;
using testing::TempDir;

class LogSink : public ProgressSink {
 public:
  void Open(std::string_view) override { lines.emplace_back("<opened>"); }
  void Append(std::string_view line) override { lines.emplace_back(line); }
  void Finish() override { lines.emplace_back("<finished>"); }
  std::vector<std::string> lines;
};

const std::string Text = "Sub A()\r\nEnd Sub\r\n";

// A group of two projects in subfolders, sharing a module of a third folder,
// with a member that is a symbolic link, one that is missing, one listed
// twice, a second name of one file, a folder under a backup's name, and
// files that are no member's leftovers.
class GroupOfProjects : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("Both.vbg", "VBGROUP 5.0\r\nStartupProject=Client\\Client.vbp\r\nProject=Server\\Server.vbp\r\n");
    dir.Write("Client/Client.vbp",
              "Form=Form1.frm\r\nForm=form1.frm\r\nModule=Util; ..\\Src\\Util.bas\r\nModule=Gone; Gone.bas\r\n");
    dir.Write("Server/Server.vbp",
              "Form=Form1.frm\r\nModule=Util; ..\\Src\\Util.bas\r\nModule=Link; Link.bas\r\nForm=Same.frm\r\n"
              "Form=Twin.frm\r\n");
    for (const char* name : {"Client/Form1.frm", "Client/Form1.fr!", "Client/Other.fr!", "Src/Util.bas", "Src/Util.ba!",
                             "Src/Util.@$@", "Server/Form1.frm", "Server/Form1.fr!", "Server/Form1.@$@",
                             "Linked/Real.bas", "Linked/Real.ba!", "Server/Same.frm", "Server/Same.fr!/inside",
                             "Server/Twin.fr!", "notes.tx!"}) {
      dir.Write(name, Text);
    }
    ASSERT_EQ(::symlink("../Linked/Real.bas", (dir / "Server/Link.bas").c_str()), 0);
    ASSERT_EQ(::link((dir / "Server/Form1.frm").c_str(), (dir / "Server/Twin.frm").c_str()), 0);
    FolderNames names;
    std::vector<Error> errors;
    auto read = GroupEntries(dir / "Both.vbg", names, errors);
    ASSERT_TRUE(read.ok() && errors.empty());
    entries = read.value();
  }

  TempDir dir;
  std::vector<ProjectEntry> entries;
};

TEST_F(GroupOfProjects, DeletesTheLeftoversOfEveryMemberWhereverItLives) {
  FolderNames names;
  LogSink log;
  const LeftoversDeleted done = DeleteLeftovers(dir.path(), entries, names, log);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Cannot delete server\\Same.fr!: Is a directory", "Backups deleted: 7",
                                                 "Backups that could not be deleted: 1"}));
  EXPECT_EQ(done.deleted, 7);
  EXPECT_EQ(done.failed, 1);
  ASSERT_EQ(done.errors.size(), 1u);
  EXPECT_EQ(done.errors[0].what, "cannot delete");
  EXPECT_EQ(done.errors[0].path, dir / "Server/Same.fr!");
  for (const char* gone : {"Client/Form1.fr!", "Src/Util.ba!", "Src/Util.@$@", "Server/Form1.fr!", "Server/Form1.@$@",
                           "Linked/Real.ba!", "Server/Twin.fr!"}) {
    EXPECT_FALSE(dir.Exists(gone)) << gone;
  }
  // Sources, what is no member's leftover, and a folder stay.
  for (const char* kept : {"Client/Form1.frm", "Src/Util.bas", "Server/Form1.frm", "Linked/Real.bas", "Server/Link.bas",
                           "Client/Other.fr!", "notes.tx!", "Server/Same.fr!/inside"}) {
    EXPECT_TRUE(dir.Exists(kept)) << kept;
  }
  // Once more: nothing left to delete but the folder.
  LogSink again;
  EXPECT_EQ(DeleteLeftovers(dir.path(), entries, names, again).deleted, 0);
  EXPECT_EQ(again.lines.at(1), "Backups deleted: 0");
}

// The FILEs of the command line: only the leftovers of the entries chosen.
TEST_F(GroupOfProjects, DeletesOnlyTheSelectedMembers) {
  std::vector<bool> selected(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) selected[i] = entries[i] == "module=link; server\\link.bas";
  FolderNames names;
  LogSink log;
  const LeftoversDeleted done = DeleteLeftovers(dir.path(), entries, names, log, selected);
  EXPECT_EQ(log.lines, std::vector<std::string>{"Backups deleted: 1"});
  EXPECT_EQ(done.deleted, 1);
  EXPECT_FALSE(dir.Exists("Linked/Real.ba!"));
  EXPECT_TRUE(dir.Exists("Client/Form1.fr!"));
  EXPECT_TRUE(dir.Exists("Src/Util.ba!"));
}

// A source an interrupted run left missing is put back first, and what the
// restore keeps stays; a member that is gone, leftovers and all, is no failure.
TEST(DeleteLeftovers, RestoresFirstAndKeepsWhatTheRestoreKeeps) {
  TempDir dir;
  dir.Write("a.ba!", Text);
  dir.Write("a.@$@", Text);
  dir.Write("b.@$@", Text);
  FolderNames names;
  LogSink log;
  const LeftoversDeleted done = DeleteLeftovers(dir.path(), {"a.bas", "b.bas", "gone.bas", "sub\\none.bas"}, names, log);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "Restored a.bas from a.@$@",
                           "Kept b.@$@: b.bas is missing, and the temporary file may be incomplete",
                           "Backups deleted: 1",
                       }));
  EXPECT_EQ(done.failed, 0);
  EXPECT_TRUE(dir.Exists("a.bas"));
  EXPECT_FALSE(dir.Exists("a.ba!"));
  EXPECT_TRUE(dir.Exists("b.@$@"));
}

// The temporary file of a run still going, and its backup, stay: that run
// needs them.
TEST(DeleteLeftovers, LeavesTheFilesOfARunStillGoing) {
  TempDir dir;
  dir.Write("a.bas", Text);
  dir.Write("a.ba!", Text);
  dir.Write("a.@$@", Text);
  const int locked = ::open((dir / "a.@$@").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(locked, 0);
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);
  FolderNames names;
  LogSink log;
  const LeftoversDeleted done = DeleteLeftovers(dir.path(), {"a.bas"}, names, log);
  ::close(locked);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Cannot delete a.@$@: in use by a run still going",
                                                 "Cannot delete a.ba!: in use by a run still going",
                                                 "Backups deleted: 0", "Backups that could not be deleted: 2"}));
  EXPECT_EQ(done.failed, 2);
  EXPECT_TRUE(dir.Exists("a.ba!"));
  EXPECT_TRUE(dir.Exists("a.@$@"));
}

// A folder the user may not change, and one the user may not open: each a
// failure with the system's reason; the other members' leftovers still go.
TEST(DeleteLeftovers, SaysWhatAFolderOfTheUserKeeps) {
  TempDir dir;
  for (const char* name : {"ro/a.bas", "ro/a.ba!", "ro/a.@$@", "closed/c.bas", "closed/c.ba!", "b.bas", "b.ba!"}) {
    dir.Write(name, Text);
  }
  for (const char* path : {"", "ro", "closed"}) ASSERT_TRUE(testing::GiveToChild(dir / path));
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
  ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
  const int code = InChildProcess(
      [&] {
        FolderNames names;
        LogSink log;
        const LeftoversDeleted done =
            DeleteLeftovers(dir.path(), {"ro\\a.bas", "closed\\c.bas", "b.bas"}, names, log);
        const std::vector<std::string> expected = {
            "Cannot delete ro\\a.@$@: Permission denied", "Cannot delete ro\\a.ba!: Permission denied",
            "Cannot delete the backups of closed\\c.bas: Permission denied", "Backups deleted: 1",
            "Backups that could not be deleted: 3"};
        if (done.deleted == 1 && done.failed == 3 && done.errors.size() == 3 && log.lines == expected) return 0;
        ADD_FAILURE() << ::testing::PrintToString(log.lines);
        return 1;
      },
      true);
  EXPECT_EQ(code, 0);
  ::chmod((dir / "closed").c_str(), 0755);
  EXPECT_TRUE(dir.Exists("ro/a.ba!"));
  EXPECT_TRUE(dir.Exists("ro/a.@$@"));
  EXPECT_TRUE(dir.Exists("closed/c.ba!"));
  EXPECT_FALSE(dir.Exists("b.ba!"));
}

}  // namespace
}  // namespace lw
