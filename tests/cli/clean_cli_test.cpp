// linewright clean through the built program: a group's members wherever
// they live, FILEs chosen as format chooses them, and the exit status of
// what could not be deleted.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutcome;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

const std::string Text = "Sub A ()\r\nEnd Sub\r\n";

class CleanCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = m_dir.path();
    fs::create_directories(m_root / ".git");
    Write("Both.vbg", "VBGROUP 5.0\r\nStartupProject=Client\\Client.vbp\r\nProject=Server\\Server.vbp\r\n");
    Write("Client/Client.vbp", "Type=Exe\r\nForm=Form1.frm\r\nModule=Util; ..\\Src\\Util.bas\r\n");
    Write("Server/Server.vbp", "Type=Exe\r\nForm=Form1.frm\r\nModule=Util; ..\\Src\\Util.bas\r\nModule=Gone; Gone.bas\r\n");
    for (const char* name : {"Client/Form1.frm", "Client/Form1.fr!", "Server/Form1.frm", "Server/Form1.fr!",
                             "Server/Form1.@$@", "Src/Util.bas", "Src/Util.ba!", "Src/notes.tx!"}) {
      Write(name, Text);
    }
  }

  // Run: the program in the temporary folder, as the user prefix says (empty: this user).
  CommandOutcome Run(const std::string& args, const std::string& user = "") {
    return testing::RunCommand("cd " + ShellQuoted(m_root.string()) + " && env LINEWRIGHT_INI=" +
                                   ShellQuoted((m_root / "absent.ini").string()) + " " + user + " " +
                                   ShellQuoted(LW_LINEWRIGHT_BIN) + " " + args,
                               m_root);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    fs::create_directories((m_root / relative).parent_path());
    WriteBytes(m_root / relative, bytes);
  }
  bool Exists(const std::string& relative) const { return fs::exists(m_root / relative); }

  TempDir m_dir;
  fs::path m_root;
};

TEST_F(CleanCliTest, AGroupDeletesTheLeftoversOfEveryMember) {
  const CommandOutcome cleaned = Run("clean Both.vbg");
  EXPECT_EQ(cleaned.code, 0) << cleaned.err;
  EXPECT_EQ(cleaned.out, "Backups deleted: 4\n");
  EXPECT_EQ(cleaned.err, "");
  for (const char* gone : {"Client/Form1.fr!", "Server/Form1.fr!", "Server/Form1.@$@", "Src/Util.ba!"}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  EXPECT_TRUE(Exists("Src/notes.tx!"));
  EXPECT_TRUE(Exists("Server/Form1.frm"));
  // Nothing left is no failure.
  const CommandOutcome again = Run("clean Both.vbg");
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "Backups deleted: 0\n");
}

// FILEs name members as format's do: a name in several projects names each.
TEST_F(CleanCliTest, FilesChooseTheMembers) {
  struct Case {
    std::string args;
    std::string out;
    std::vector<std::string> gone;
  };
  const std::vector<Case> cases = {
      {"clean Both.vbg form1.frm", "Backups deleted: 3\n", {"Client/Form1.fr!", "Server/Form1.fr!", "Server/Form1.@$@"}},
      {"clean Both.vbg UTIL.BAS", "Backups deleted: 1\n", {"Src/Util.ba!"}},
      {"clean Client/Client.vbp form1.frm", "Backups deleted: 1\n", {"Client/Form1.fr!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    SetUp();
    const CommandOutcome cleaned = Run(c.args);
    EXPECT_EQ(cleaned.code, 0) << cleaned.err;
    EXPECT_EQ(cleaned.out, c.out);
    std::size_t left = 0;
    for (const char* leftover : {"Client/Form1.fr!", "Server/Form1.fr!", "Server/Form1.@$@", "Src/Util.ba!"}) {
      left += Exists(leftover) ? 1 : 0;
    }
    EXPECT_EQ(left, 4 - c.gone.size());
    for (const std::string& gone : c.gone) EXPECT_FALSE(Exists(gone)) << gone;
  }
}

TEST_F(CleanCliTest, UsageErrorsDeleteNothing) {
  struct Case {
    std::string args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"clean Both.vbg form1.frm nosuch.bas", "linewright: nosuch.bas: not a file of the project Both.vbg\n"},
      {"clean", "linewright: clean needs a PROJECT\n"},
      {"clean --jobs 2 Both.vbg", "linewright: clean: unknown option --jobs\n"},
      {"clean --codepage 12 Both.vbg", "linewright: --codepage: '12' is not a code page"},
      {"clean Nothing.vbp", "linewright: Nothing.vbp: cannot open: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandOutcome refused = Run(c.args);
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.substr(0, c.err.size()), c.err);
    EXPECT_TRUE(Exists("Client/Form1.fr!"));
    EXPECT_TRUE(Exists("Src/Util.ba!"));
  }
}

// A shared folder the user may not change: its backup stays, is named on
// both streams, and the exit status says so; the others go.
TEST_F(CleanCliTest, AReadOnlyFolderGivesExitOne) {
  std::string user;
  if (::geteuid() == 0) {
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + ShellQuoted(m_root.string())).c_str()), 0);
    ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
    user = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  ASSERT_EQ(::chmod((m_root / "Src").c_str(), 0555), 0);
  const CommandOutcome cleaned = Run("clean Both.vbg", user);
  ::chmod((m_root / "Src").c_str(), 0755);
  EXPECT_EQ(cleaned.code, 1);
  EXPECT_EQ(cleaned.out,
            "Cannot delete client\\..\\Src\\Util.ba!: Permission denied\n"
            "Backups deleted: 3\n"
            "Backups that could not be deleted: 1\n");
  EXPECT_EQ(cleaned.err, "linewright: ./Client/../Src/Util.ba!: cannot delete: Permission denied\n");
  EXPECT_TRUE(Exists("Src/Util.ba!"));
  EXPECT_FALSE(Exists("Server/Form1.fr!"));
}

}  // namespace
}  // namespace lw
