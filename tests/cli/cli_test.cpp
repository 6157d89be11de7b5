// End-to-end tests of the command line on temporary copies of examples/.

#include "cli/cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/print_command.h"
#include "support/shell.h"
#include "support/temp_dir.h"
#include "version.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing::ReadBytes;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

// Snapshot: every file of a directory with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

// Squeezed: text without blanks and tabs, line ends unified, so that two
// texts that differ only in indentation compare equal.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t') continue;
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
      continue;
    }
    out += c;
  }
  return out;
}

using Outcome = testing::CommandOutcome;

// Invoke runs the command line in this process with the given arguments.
Outcome Invoke(const std::vector<std::string>& args) {
  std::vector<std::string> storage = {"linewright"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome;
  outcome.code = RunCli(static_cast<int>(storage.size()), argv.data(), out, err, PrintCommand);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    m_root = m_dir.path();
    fs::copy(LW_EXAMPLES_DIR, m_root, fs::copy_options::recursive);
    // No options file unless a test names one: the defaults apply.
    m_noIni = (m_root / "absent.ini").string();
    ::setenv("LINEWRIGHT_INI", m_noIni.c_str(), 1);
    // The copy is a repository of its own, so that no project style file
    // above the temporary folder applies.
    fs::create_directory(m_root / ".git");
  }
  void TearDown() override { ::unsetenv("LINEWRIGHT_INI"); }

  fs::path Vb4() const { return m_root / "vb4"; }
  fs::path Vb3() const { return m_root / "vb3"; }
  std::string Vbp() const { return (Vb4() / "OrderDesk.vbp").string(); }
  std::string Original(const std::string& name) const { return ReadBytes(fs::path(LW_EXAMPLES_DIR) / "vb4" / name); }

  TempDir m_dir;
  fs::path m_root;
  std::string m_noIni;
};

TEST_F(CliTest, ListPrintsEntriesInListOrder) {
  struct Case {
    fs::path project;
    const char* expected;
  };
  // A missing file's name as its project spells it; a found one's as the disk does.
  WriteBytes((m_root / "Spelled.vbp").string(), "Form=MainFrm.frm\r\nModule=Gone; Sub\\GoneMod.Bas\r\n");
  WriteBytes((m_root / "mainfrm.FRM").string(), "x = 1\r\n");
  for (const Case& c : {Case{Vb4() / "OrderDesk.vbp", "form=MainFrm.frm\nmodule=orders; Orders.bas\nmodule=report; Report.bas\n"},
                        Case{Vb3() / "TALLY.MAK", "MAIN.FRM\nUTIL.BAS\n"},
                        Case{m_root / "Spelled.vbp", "form=mainfrm.FRM\nmodule=gone; sub\\GoneMod.Bas\n"}}) {
    SCOPED_TRACE(c.project);
    const Outcome o = Invoke({"list", c.project.string()});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, c.expected);
    EXPECT_EQ(o.err, "");
  }
}

constexpr const char* Vb4Progress =
    "Processing MainFrm.frm\n"
    "Renaming MainFrm.frm\n"
    "Renaming MainFrm.@$@\n"
    "Processing Orders.bas\n"
    "Renaming Orders.bas\n"
    "Renaming Orders.@$@\n"
    "Processing Report.bas\n"
    "'<<<<< Nesting error detected! (Report.bas:21)\n"
    "Renaming Report.bas\n"
    "Renaming Report.@$@\n"
    "Processing Completed!\n";

TEST_F(CliTest, FormatRewritesEveryFileWithBackups) {
  const Outcome o = Invoke({"format", Vbp()});
  EXPECT_EQ(o.code, 0) << o.err;  // the nesting error of report.bas leaves it 0
  EXPECT_EQ(o.out, Vb4Progress);
  EXPECT_EQ(o.err, "");

  for (const char* name : {"MainFrm.frm", "Orders.bas", "Report.bas"}) {
    SCOPED_TRACE(name);
    const std::string original = Original(name);
    const std::string formatted = ReadBytes(Vb4() / name);
    std::string backup = name;
    backup.back() = '!';
    EXPECT_EQ(ReadBytes(Vb4() / backup), original);
    EXPECT_NE(formatted, original);
    EXPECT_EQ(Squeezed(formatted), Squeezed(original));  // only blanks changed
    // Every line ends with CRLF, and nothing else holds a CR or LF.
    ASSERT_TRUE(formatted.ends_with("\r\n"));
    for (std::size_t i = 0; i < formatted.size(); ++i) {
      if (formatted[i] == '\n') {
        EXPECT_EQ(formatted[i - 1], '\r') << "at byte " << i;
      }
      if (formatted[i] == '\r') {
        EXPECT_EQ(formatted[i + 1], '\n') << "at byte " << i;
      }
    }
  }
  const std::string form = ReadBytes(Vb4() / "MainFrm.frm");
  EXPECT_NE(form.find("Private Sub cmdTotal_Click()\r\n  Dim qty As Integer\r\n  Dim i As Integer\r\n"),
            std::string::npos);
  EXPECT_NE(form.find("\r\n  Begin VB.Frame fraOrder\r\n"), std::string::npos);
  EXPECT_NE(form.find("\r\n      Caption         =   \"&Quantity:\"\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(Vb4() / "MainFrm.@$@"));
}

TEST_F(CliTest, SecondFormatReplacesTheBackupsAndChangesNothing) {
  ASSERT_EQ(Invoke({"format", Vbp()}).code, 0);
  const auto once = Snapshot(Vb4());
  const Outcome again = Invoke({"format", Vbp()});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, Vb4Progress);
  const auto twice = Snapshot(Vb4());
  EXPECT_EQ(twice.at("MainFrm.frm"), once.at("MainFrm.frm"));
  EXPECT_EQ(twice.at("MainFrm.fr!"), once.at("MainFrm.frm"));  // the backup is the once-formatted text
}

TEST_F(CliTest, CheckAndDiffWriteNothing) {
  struct Case {
    const char* flag;
    std::string expectedStart;
  };
  for (const Case& c :
       {Case{"--check", (Vb4() / "MainFrm.frm").string() + "\n" + (Vb4() / "Orders.bas").string() + "\n" +
                            (Vb4() / "Report.bas").string() + "\n"},
        Case{"--diff", "--- a/MainFrm.frm\n+++ b/MainFrm.frm\n@@ -1,"}}) {
    SCOPED_TRACE(c.flag);
    const auto before = Snapshot(Vb4());
    const Outcome o = Invoke({"format", c.flag, Vbp()});
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_TRUE(o.out.starts_with(c.expectedStart)) << o.out;
    EXPECT_EQ(Snapshot(Vb4()), before);
    // The unbalanced module is reported, as a warning only.
    EXPECT_NE(o.err.find("Report.bas:21: nesting error detected"), std::string::npos) << o.err;
  }
  // After a real format there is nothing left to change.
  ASSERT_EQ(Invoke({"format", Vbp()}).code, 0);
  for (const char* flag : {"--check", "--diff"}) {
    const Outcome o = Invoke({"format", flag, Vbp()});
    EXPECT_EQ(o.code, 0) << flag << o.err;
    EXPECT_EQ(o.out, "") << flag;
  }
}

TEST_F(CliTest, DiffShowsEachChangedLineWithItsEnds) {
  const Outcome o = Invoke({"format", "--diff", Vbp(), "orders.bas"});
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(o.out.starts_with("--- a/Orders.bas\n+++ b/Orders.bas\n")) << o.out;
  EXPECT_NE(o.out.find("\n-Item As String * 20\r\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\n+  Item As String * 20\r\n"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("MainFrm"), std::string::npos);

  // A file with LF ends changes on every line, even where the blanks stay.
  std::string lf = "Option Explicit\nSub A()\n  x = 1\nEnd Sub\n";
  WriteBytes(Vb4() / "Orders.bas", lf);
  const Outcome ends = Invoke({"format", "--diff", Vbp(), "orders.bas"});
  EXPECT_EQ(ends.out,
            "--- a/Orders.bas\n+++ b/Orders.bas\n@@ -1,4 +1,4 @@\n"
            "-Option Explicit\n-Sub A()\n-  x = 1\n-End Sub\n"
            "+Option Explicit\r\n+Sub A()\r\n+  x = 1\r\n+End Sub\r\n");
}

TEST_F(CliTest, FileArgumentsChooseEntries) {
  struct Case {
    std::vector<std::string> files;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"MainFrm.frm"}, "Processing MainFrm.frm\nRenaming MainFrm.frm\nRenaming MainFrm.@$@\nProcessing Completed!\n"},
      {{(Vb4() / "ORDERS.BAS").string()},
       "Processing Orders.bas\nRenaming Orders.bas\nRenaming Orders.@$@\nProcessing Completed!\n"},
      {{"orders.bas", "mainfrm.frm"},
       "Processing MainFrm.frm\nRenaming MainFrm.frm\nRenaming MainFrm.@$@\n"
       "Processing Orders.bas\nRenaming Orders.bas\nRenaming Orders.@$@\nProcessing Completed!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    fs::remove_all(Vb4());
    fs::copy(fs::path(LW_EXAMPLES_DIR) / "vb4", Vb4());
    std::vector<std::string> args = {"format", Vbp()};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const Outcome o = Invoke(args);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, c.expected);
    EXPECT_EQ(ReadBytes(Vb4() / "Report.bas"), Original("Report.bas"));
  }
}

TEST_F(CliTest, FileListedTwiceIsFormattedOnce) {
  WriteBytes(Vb4() / "Twice.vbp", "Form=MainFrm.frm\r\nForm=mainfrm.FRM\r\nModule=Again; MAINFRM.frm\r\n");
  const Outcome o = Invoke({"format", (Vb4() / "Twice.vbp").string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "Processing MainFrm.frm\nRenaming MainFrm.frm\nRenaming MainFrm.@$@\nProcessing Completed!\n");
  EXPECT_EQ(ReadBytes(Vb4() / "MainFrm.fr!"), Original("MainFrm.frm"));
}

TEST_F(CliTest, UsageErrorsExitTwoAndTouchNothing) {
  const std::string vbp = Vbp();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"format"}, "format needs a PROJECT"},
      {{"format", "--frob", vbp}, "unknown option --frob"},
      {{"format", "--check", "--diff", vbp}, "--check and --diff cannot be used together"},
      {{"format", "--indent", "21", vbp}, "'21' is not a number from 0 to 20"},
      {{"format", "--indent", "-1", vbp}, "'-1' is not a number from 0 to 20"},
      {{"format", "--indent=abc", vbp}, "'abc' is not a number from 0 to 20"},
      {{"format", "--indent=2x", vbp}, "'2x' is not a number from 0 to 20"},
      {{"format", "--indent=", vbp}, "'' is not a number from 0 to 20"},
      {{"format", vbp, "--indent"}, "--indent needs a number"},
      {{"format", "--jobs", "0", vbp}, "'0' is not a number from 1 to 64"},
      {{"format", "--jobs=65", vbp}, "'65' is not a number from 1 to 64"},
      {{"format", "--jobs=two", vbp}, "'two' is not a number from 1 to 64"},
      {{"format", vbp, "--jobs"}, "--jobs needs a number"},
      {{"format", "--continuation-indent", "5", vbp}, "'5' is not a number from 0 to 4"},
      {{"format", vbp, "--continuation-indent"}, "--continuation-indent needs a number of levels"},
      {{"format", "--comment-column=19", vbp}, "'19' is not a column from 20 to 120, keep, or 0"},
      {{"format", "--comment-column=121", vbp}, "'121' is not a column from 20 to 120"},
      {{"format", "--comment-column", "after", vbp}, "'after' is not a column"},
      {{"format", "--indent-case=1", vbp}, "unknown option --indent-case=1"},
      {{"format", "--assume-filename", "x.bas", vbp}, "--assume-filename works with --stdin only"},
      {{"format", "--print-style", "--check", vbp}, "--print-style writes nothing"},
      {{"format", "--print-style", vbp, "orders.bas"}, "--print-style shows the style of a whole PROJECT"},
      {{"format", "--print-style"}, "format needs a PROJECT"},
      {{"format", "--ini", vbp}, "format needs a PROJECT"},
      {{"format", vbp, "--ini="}, "--ini needs a FILE"},
      // An options file named on the command line must exist: a typo would
      // quietly give every default.
      {{"format", "--print-style", "--ini", "/nonexistent/typo.ini", vbp},
       "--ini: '/nonexistent/typo.ini': No such file or directory"},
      {{"format", "--check", "--ini=" + vbp + "/typo.ini", vbp}, "typo.ini': Not a directory"},
      {{"list", "--ini", "/nonexistent/typo.ini", vbp}, "--ini: '/nonexistent/typo.ini': No such file"},
      {{"print", "--ini", "/nonexistent/typo.ini", "-o", "out", vbp}, "--ini: '/nonexistent/typo.ini': No such file"},
      // A message quotes at most 80 bytes of a value.
      {{"format", "--indent", std::string(5000, '9'), vbp}, "--indent: '" + std::string(80, '9') + "...' is not"},
      {{"format", "--codepage", std::string(300, 'x'), vbp}, "--codepage: '" + std::string(80, 'x') + "...' is not"},
      {{"format", "--" + std::string(300, 'y'), vbp}, "unknown option --" + std::string(78, 'y') + "...\n"},
      {{std::string(300, 'z')}, "unknown command " + std::string(80, 'z') + "...\n"},
      {{"format", vbp, "nosuch.bas"}, "nosuch.bas: not a file of the project"},
      {{"list"}, "list needs exactly one PROJECT"},
      {{"list", vbp, vbp}, "list needs exactly one PROJECT"},
      {{"list", "--long", vbp}, "unknown option --long"},
  };
  const auto before = Snapshot(Vb4());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Outcome o = Invoke(c.args);
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(o.err.starts_with("linewright: ")) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(Snapshot(Vb4()), before);
}

TEST_F(CliTest, IndentInRangeIsAccepted) {
  for (const char* indent : {"0", "4", "20"}) {
    const Outcome o = Invoke({"format", "--check", std::string("--indent=") + indent, Vbp()});
    EXPECT_EQ(o.code, 1) << indent << o.err;
  }
  const Outcome zero = Invoke({"format", "--indent", "0", Vbp(), "orders.bas"});
  ASSERT_EQ(zero.code, 0) << zero.err;
  EXPECT_NE(ReadBytes(Vb4() / "Orders.bas").find("\r\nIf OrderCount >= 50 Then Exit Sub\r\n"), std::string::npos);
}

TEST_F(CliTest, UnreadableProjectIsReportedWithPath) {
  for (const std::string command : {"list", "format"}) {
    const std::string missing = (m_root / "nowhere.vbp").string();
    const Outcome o = Invoke({command, missing});
    EXPECT_EQ(o.code, 2) << command;
    EXPECT_TRUE(o.err.starts_with("linewright: " + missing + ": ")) << o.err;
    EXPECT_NE(o.err.find("No such file or directory"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(CliTest, ProjectWithoutFormsIsRefused) {
  WriteBytes(Vb4() / "Empty.vbp", "Name=\"Nothing\"\r\nObject={0}#1.0#0; Thing.ocx\r\nHelpFile=\"thing.cls\"\r\n");
  for (const char* flag : {"--check", "--indent=2"}) {
    const Outcome o = Invoke({"format", flag, (Vb4() / "Empty.vbp").string()});
    EXPECT_EQ(o.code, 2) << flag;
    EXPECT_EQ(o.err, "linewright: There are no files to format!\n");
  }
}

// A project that names no file: format finds nothing to do, print refuses
// it by name; in a group the other project is formatted or printed all the
// same, and the command fails.
TEST_F(CliTest, AProjectWithoutFilesAloneAndInAGroup) {
  WriteBytes(Vb4() / "Empty.vbp", "Name=\"Nothing\"\r\n");
  WriteBytes(Vb4() / "Both.vbg", "VBGROUP 5.0\r\nStartupProject=OrderDesk.vbp\r\nProject=Empty.vbp\r\n");
  const std::string empty = (Vb4() / "Empty.vbp").string();
  const std::string group = (Vb4() / "Both.vbg").string();
  const std::string pdfs = (m_root / "out").string();
  struct Case {
    std::vector<std::string> args;
    std::string said;    // on err
    std::string others;  // on out: the other project's files were done
  };
  const std::vector<Case> cases = {
      {{"format", "--check", empty}, "linewright: There are no files to format!\n", ""},
      {{"print", "-o", pdfs, empty}, "linewright: " + empty + ": the project names no source files\n", ""},
      {{"format", "--check", group}, "linewright: There are no files to format!\n", "Orders.bas\n"},
      {{"print", "-o", pdfs, group}, "linewright: " + empty + ": the project names no source files\n",
       "Orders.bas: 1 page to " + pdfs + "/Orders.bas.pdf\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const Outcome o = Invoke(c.args);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
    if (c.others.empty()) {
      EXPECT_EQ(o.out, "");
    } else {
      EXPECT_NE(o.out.find(c.others), std::string::npos) << o.out;
    }
  }
}

// A VB6 project's classes, user controls, property pages, user documents and
// designers are members as forms and modules are.
TEST_F(CliTest, EveryCodeMemberOfAVb6ProjectIsTaken) {
  const fs::path app = m_root / "vb6" / "App";
  const fs::path controls = m_root / "vb6" / "Controls";
  const Outcome listed = Invoke({"list", (controls / "GridCtl.vbp").string()});
  EXPECT_EQ(listed.out, "class=ccell; cCell.cls\npropertypage=ppGrid.pag\nusercontrol=ctlGrid.ctl\n");

  // A binary designer beside them is refused, and nothing of it is touched.
  const std::string designer = "VB5!\x01\x00\x02\x00designer"s;
  WriteBytes(app / "DataEnv.Dsr", designer);
  WriteBytes(app / "Inventory.vbp", ReadBytes(app / "Inventory.vbp") + "Designer=DataEnv.Dsr\r\n");
  const Outcome check = Invoke({"format", "--check", (app / "Inventory.vbp").string()});
  EXPECT_EQ(check.code, 2);
  EXPECT_NE(check.out.find("cStock.cls\n"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("docStock.dob\n"), std::string::npos) << check.out;
  EXPECT_NE(check.err.find("DataEnv.Dsr: cannot read: not a text file"), std::string::npos) << check.err;

  const Outcome o = Invoke({"format", (app / "Inventory.vbp").string()});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.out.find("Processing DataEnv.Dsr\nSkipped DataEnv.Dsr: not a text file\n"), std::string::npos) << o.out;
  EXPECT_EQ(ReadBytes(app / "DataEnv.Dsr"), designer);
  EXPECT_FALSE(fs::exists(app / "DataEnv.Ds!"));
  // The class's header is indented as a form's definition section is, and
  // the backup follows the rules of forms and modules.
  EXPECT_NE(ReadBytes(app / "cStock.cls").find("VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1 'True\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(app / "cStock.cl!"));
  EXPECT_TRUE(fs::exists(app / "docStock.do!"));

  ASSERT_EQ(Invoke({"format", (controls / "GridCtl.vbp").string()}).code, 0);
  EXPECT_NE(ReadBytes(controls / "ctlGrid.ctl").find("\r\n      BeginProperty Font\r\n        Name            =   "),
            std::string::npos);
  EXPECT_EQ(Invoke({"format", "--check", (controls / "GridCtl.vbp").string()}).code, 0);
}

TEST_F(CliTest, BinarySourceIsSkippedAndTheOthersFormatted) {
  const std::string binary = std::string("Attribute VB_Name = \"Orders\"\r\n") + std::string("\0\x01\x02\r\n", 5);
  WriteBytes(Vb4() / "Orders.bas", binary);
  const Outcome o = Invoke({"format", Vbp()});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.out.find("Processing Orders.bas\nSkipped Orders.bas: not a text file\nProcessing Report.bas\n"),
            std::string::npos)
      << o.out;
  EXPECT_TRUE(o.out.ends_with("Processing Completed!\n"));
  EXPECT_NE(o.err.find("Orders.bas: cannot read: not a text file"), std::string::npos) << o.err;
  EXPECT_EQ(ReadBytes(Vb4() / "Orders.bas"), binary);
  EXPECT_FALSE(fs::exists(Vb4() / "Orders.ba!"));
  EXPECT_FALSE(fs::exists(Vb4() / "Orders.@$@"));
  EXPECT_EQ(ReadBytes(Vb4() / "MainFrm.fr!"), Original("MainFrm.frm"));
  EXPECT_EQ(ReadBytes(Vb4() / "Report.ba!"), Original("Report.bas"));

  // Previewing the same file fails the same way.
  const Outcome check = Invoke({"format", "--check", Vbp()});
  EXPECT_EQ(check.code, 2);
  EXPECT_NE(check.err.find("not a text file"), std::string::npos);
}

TEST_F(CliTest, IniFileIsReadNeverWritten) {
  const fs::path ini = m_root / "my.ini";
  const std::string text = "; mine\r\n[Options]\r\nProjectTitle=Kept\r\nIndent=4\r\n";
  WriteBytes(ini, text);
  const Outcome o = Invoke({"format", "--ini", ini.string(), Vbp(), "mainfrm.frm"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(ReadBytes(Vb4() / "MainFrm.frm").find("Private Sub cmdTotal_Click()\r\n    Dim qty As Integer\r\n"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(ini), text);
  EXPECT_FALSE(fs::exists(m_noIni));  // the default options file is not created either

  // --indent wins over the file.
  ASSERT_EQ(Invoke({"format", "--ini=" + ini.string(), "--indent", "2", Vbp(), "mainfrm.frm"}).code, 0);
  EXPECT_NE(ReadBytes(Vb4() / "MainFrm.frm").find("Private Sub cmdTotal_Click()\r\n  Dim qty As Integer\r\n"),
            std::string::npos);
}

TEST_F(CliTest, IndentOutsideRangeInIniIsAnError) {
  const fs::path ini = m_root / "wide.ini";
  WriteBytes(ini, "[Options]\r\nIndent=99\r\n");
  const auto before = Snapshot(Vb4());
  const Outcome o = Invoke({"format", "--ini", ini.string(), Vbp()});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("Indent=99 is outside 0 to 20"), std::string::npos) << o.err;
  EXPECT_EQ(Snapshot(Vb4()), before);
}

// A team's style next to its project: the project style file wins over the
// user's options file, and flags win over both.
TEST_F(CliTest, ProjectStyleFileOptionsFileAndFlags) {
  const fs::path ini = m_root / "mine.ini";
  WriteBytes(ini, "[Options]\r\nIndent=8\r\nCommentColumn=40\r\n");
  WriteBytes(m_root / ".linewright.ini", "; the team's style\r\n[Style]\r\nIndent=4\r\nIndentCase=1\r\n");
  const std::string team = fs::canonical(m_root / ".linewright.ini").string();

  const Outcome shown = Invoke({"format", "--print-style", "--ini", ini.string(), "--continuation-indent=1", Vbp()});
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(shown.out, "Indent=4                from the project style file " + team + "\n" +
                           "IndentCase=1            from the project style file " + team + "\n" +
                           "ContinuationIndent=1    from --continuation-indent\n"
                           "DirectivesColumn1=0     default\n"
                           "CommentColumn=40        from the options file " + ini.string() + "\n");

  // Formatting uses it: four spaces, and Case inside its Select.
  ASSERT_EQ(Invoke({"format", "--ini", ini.string(), Vbp(), "mainfrm.frm"}).code, 0);
  const std::string formatted = ReadBytes(Vb4() / "MainFrm.frm");
  EXPECT_NE(formatted.find("\r\n    Select Case mTotal\r\n        Case Is > 100000\r\n            Caption = "),
            std::string::npos)
      << formatted;
  // --check agrees, and a flag wins over the project style file.
  EXPECT_EQ(Invoke({"format", "--check", "--ini", ini.string(), Vbp(), "mainfrm.frm"}).code, 0);
  const Outcome flags = Invoke({"format", "--check", "--no-indent-case", "--ini", ini.string(), Vbp(), "mainfrm.frm"});
  EXPECT_EQ(flags.code, 1) << flags.err;

  // A project style file nearer the project wins over the one above it.
  WriteBytes(Vb4() / ".linewright.ini", "[Style]\r\nContinuationIndent=2\r\n");
  const Outcome nearer = Invoke({"format", "--print-style", Vbp()});
  EXPECT_NE(nearer.out.find("Indent=2                default\n"), std::string::npos) << nearer.out;
  EXPECT_NE(nearer.out.find("ContinuationIndent=2    from the project style file "), std::string::npos) << nearer.out;
}

// What a style file holds that is not taken is said on stderr by every
// command, and --print-style lists it too; a key set twice stops them.
TEST_F(CliTest, StyleFileNotesAndKeysSetTwice) {
  const std::string team = fs::canonical(m_root).string() + "/.linewright.ini";
  WriteBytes(m_root / ".linewright.ini", "[Style]\r\nIndent=4\r\nIndnet=3\r\n[Tabs]\r\nUse=1\r\n");
  const std::string notes = "linewright: " + team + ":3: unknown key Indnet in [Style] (ignored)\n" +
                            "linewright: " + team + ":4: unknown section [Tabs] (ignored)\n";
  const Outcome shown = Invoke({"format", "--print-style", Vbp()});
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(shown.err, notes);
  EXPECT_TRUE(shown.out.ends_with("; " + team + ":3: unknown key Indnet in [Style] (ignored)\n" + "; " + team +
                                  ":4: unknown section [Tabs] (ignored)\n"))
      << shown.out;
  const Outcome checked = Invoke({"format", "--check", Vbp(), "orders.bas"});
  EXPECT_EQ(checked.code, 1) << checked.err;
  EXPECT_EQ(checked.err, notes);

  const auto before = Snapshot(Vb4());
  WriteBytes(m_root / ".linewright.ini", "[Style]\r\nIndent=4\r\nIndent=9999\r\n");
  for (const char* mode : {"--check", "--print-style", "--jobs=1"}) {
    const Outcome o = Invoke({"format", mode, Vbp()});
    EXPECT_EQ(o.code, 2) << mode;
    EXPECT_EQ(o.err, "linewright: " + team + ": Indent is set twice, on line 2 and on line 3\n") << mode;
  }
  EXPECT_EQ(Snapshot(Vb4()), before);
}

TEST_F(CliTest, StyleValuesThatCannotBeUsedStopTheCommand) {
  const fs::path ini = m_root / "wide.ini";
  const auto before = Snapshot(Vb4());
  struct Case {
    std::string options;  // section Options of the options file
    std::string style;    // section Style of the project style file, if any
    std::string message;
  };
  const std::vector<Case> cases = {
      {"ContinuationIndent=9", "", ini.string() + ": ContinuationIndent=9 is outside 0 to 4 (use --continuation-indent)"},
      {"CommentColumn=7", "",
       ini.string() + ": CommentColumn=7 is not 0, -1 (keep) or a column from 20 to 120 (use --comment-column)"},
      {"", "IndentCase=on", "/.linewright.ini: IndentCase=on is not 0 or 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteBytes(ini, "[Options]\r\n" + c.options + "\r\n");
    fs::remove(Vb4() / ".linewright.ini");
    if (!c.style.empty()) WriteBytes(Vb4() / ".linewright.ini", "[Style]\r\n" + c.style + "\r\n");
    for (const char* mode : {"--check", "--diff", "--print-style", "--jobs=1"}) {
      const Outcome o = Invoke({"format", mode, "--ini", ini.string(), Vbp()});
      EXPECT_EQ(o.code, 2) << mode;
      EXPECT_NE(o.err.find(c.message), std::string::npos) << mode << ": " << o.err;
      EXPECT_EQ(o.out, "") << mode;
    }
  }
  fs::remove(Vb4() / ".linewright.ini");
  EXPECT_EQ(Snapshot(Vb4()), before);
  // A long bad value is quoted in part.
  WriteBytes(ini, "[Options]\r\nCodePage=" + std::string(1000, 'q') + "\r\n");
  const Outcome page = Invoke({"list", "--ini", ini.string(), Vbp()});
  EXPECT_EQ(page.code, 2);
  EXPECT_NE(page.err.find("CodePage=" + std::string(80, 'q') + "... is not a code page"), std::string::npos) << page.err;
  // The flag overrides the bad value.
  WriteBytes(ini, "[Options]\r\nContinuationIndent=9\r\n");
  EXPECT_EQ(Invoke({"format", "--check", "--continuation-indent", "0", "--ini", ini.string(), Vbp()}).code, 1);
}

TEST(CliInfo, HelpVersionAndNoArguments) {
  const Outcome help = Invoke({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, UsageText());
  for (const char* part : {"linewright list [--codepage CP] [--ini FILE] PROJECT", "linewright format", "--indent N", "--check", "--diff",
                           "--ini FILE", "--jobs N", "LINEWRIGHT_INI", "Exit status", "--indent-case",
                           "--continuation-indent N", "--directives-column1", "--comment-column COL",
                           "--print-style", "--assume-filename PATH", ".linewright.ini", ".vbg", ".cls"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(Invoke({"format", "--help"}).out, UsageText());
  EXPECT_EQ(Invoke({"list", "-h"}).out, UsageText());

  const Outcome version = Invoke({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("linewright ") + LINEWRIGHT_VERSION + "\n");

  const Outcome bare = Invoke({});
  EXPECT_EQ(bare.code, 0);
  EXPECT_EQ(bare.out, UsageText());
  EXPECT_EQ(bare.err, "");
}

TEST(CliInfo, WhichArgumentsStartTheDesktopWindow) {
  struct Case {
    std::vector<const char*> args;
    bool desktop;
  };
  const Case cases[] = {
      {{}, true},
      {{"examples/vb4/OrderDesk.vbp"}, true},
      {{"/home/ann/projects"}, true},
      {{"OLD.MAK"}, true},
      {{"."}, true},  // exists
      {{"lst"}, false},  // a mistyped command
      {{"list"}, false},
      {{"format"}, false},
      {{"print"}, false},
      {{"help"}, false},
      {{"--help"}, false},
      {{"--version"}, false},
      {{"-x"}, false},
      {{""}, false},
      {{"a.vbp", "b.vbp"}, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("linewright")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    EXPECT_EQ(StartsDesktop(static_cast<int>(argv.size()) - 1, argv.data()), c.desktop)
        << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

// The built program, run as a user would: exit status, streams, environment.
class ProgramTest : public CliTest {
 protected:
  // Sh runs the program through the shell with the given environment
  // prefix and arguments.
  Outcome Sh(const std::string& env, const std::string& args) {
    return testing::RunCommand("env -u LINEWRIGHT_INI " + env + " " + ShellQuoted(LW_LINEWRIGHT_BIN) + " " + args, m_root);
  }
};

// list and format run without the Qt module beside the program; the window
// and print say plainly that it is missing.
TEST_F(ProgramTest, OnlyTheWindowAndPrintNeedTheQtModule) {
  const fs::path alone = fs::path(m_root) / "alone";
  fs::create_directories(alone);
  fs::copy_file(LW_LINEWRIGHT_BIN, alone / "linewright");
  const std::string program = ShellQuoted((alone / "linewright").string());
  const std::string vbp = ShellQuoted(Vbp());
  const std::string noIni = "env LINEWRIGHT_INI=" + ShellQuoted(m_noIni) + " ";
  const Outcome listed = testing::RunCommand(noIni + program + " list " + vbp, m_root);
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_NE(listed.out.find("Orders.bas"), std::string::npos) << listed.out;
  const Outcome checked = testing::RunCommand(noIni + program + " format --check " + vbp, m_root);
  EXPECT_NE(checked.code, 2) << checked.err;
  EXPECT_EQ(checked.err.find("cannot load"), std::string::npos) << checked.err;
  for (const std::string& args : {"print -o out " + vbp, vbp}) {
    SCOPED_TRACE(args);
    const Outcome o = testing::RunCommand(noIni + "QT_QPA_PLATFORM=offscreen " + program + " " + args, m_root);
    EXPECT_EQ(o.code, 2);
    // A copy of the program outside the build tree takes its module from
    // where an installed one has it, never from beside itself.
    const fs::path installed = fs::canonical(m_root) / "lib" / "linewright" / "liblinewright_qt.so";
    EXPECT_NE(o.err.find("linewright: cannot load " + installed.string() + ": No such file or directory"),
              std::string::npos)
        << o.err;
  }
}

TEST_F(ProgramTest, ExitStatusAndStreams) {
  const std::string vbp = ShellQuoted(Vbp());
  const std::string noIni = "LINEWRIGHT_INI=" + ShellQuoted(m_noIni);
  EXPECT_EQ(Sh("", "--version").out, std::string("linewright ") + LINEWRIGHT_VERSION + "\n");
  EXPECT_EQ(Sh("", "--nope").code, 2);
  // Without a command the window opens; where there is no display to open
  // it on, that is said plainly and the status is the failure one.
  for (const char* display : {"", "DISPLAY=:999"}) {
    const Outcome windowless =
        Sh(std::string("-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + display, ShellQuoted(Vbp()));
    EXPECT_EQ(windowless.code, 2) << display;
    EXPECT_NE(windowless.err.find("linewright: "), std::string::npos) << windowless.err;
    EXPECT_NE(windowless.err.find("linewright --help"), std::string::npos) << windowless.err;
    EXPECT_EQ(windowless.out, "");
  }
  EXPECT_EQ(Sh(noIni, "format --check " + vbp).code, 1);
  const Outcome formatted = Sh(noIni, "format " + vbp);
  EXPECT_EQ(formatted.code, 0) << formatted.err;
  EXPECT_EQ(formatted.out, Vb4Progress);
  EXPECT_EQ(Sh(noIni, "format --check " + vbp).code, 0);
}

// FIFOs where a source, a project or an options file should be: every
// command refuses them at once instead of waiting for a writer forever (the
// timeout would give 124), and the filter hands its input back.
TEST_F(ProgramTest, NoCommandWaitsOnAFifo) {
  const fs::path dir = m_root / "fifo";
  fs::create_directory(dir);
  WriteBytes(dir / "P.vbp", "Module=Pipe; pipe.bas\r\nModule=Good; good.bas\r\n");
  WriteBytes(dir / "good.bas", "Sub A()\r\nx = 1\r\nEnd Sub\r\n");
  WriteBytes(dir / "in.bas", "Sub A()\nx = 1\nEnd Sub\n");
  for (const char* name : {"pipe.bas", "fifo.vbp", "fifo.ini"}) ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
  const std::string noIni = "LINEWRIGHT_INI=" + ShellQuoted(m_noIni);
  const std::string vbp = ShellQuoted((dir / "P.vbp").string());
  const std::string ini = ShellQuoted((dir / "fifo.ini").string());
  struct Case {
    std::string args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"format --check " + vbp, "pipe.bas: cannot open: not a regular file"},
      {"format --diff " + vbp, "pipe.bas: cannot open: not a regular file"},
      {"print -o " + ShellQuoted((dir / "out").string()) + " " + vbp, "pipe.bas: cannot open: not a regular file"},
      {"list " + ShellQuoted((dir / "fifo.vbp").string()), "fifo.vbp: cannot open: not a regular file"},
      {"format --check --ini " + ini + " " + vbp, "fifo.ini: cannot open: not a regular file"},
      {"format --stdin --ini " + ini + " <" + ShellQuoted((dir / "in.bas").string()),
       "fifo.ini: cannot open: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = testing::RunCommand("env -u LINEWRIGHT_INI " + noIni + " QT_QPA_PLATFORM=offscreen timeout 60 " +
                                              ShellQuoted(LW_LINEWRIGHT_BIN) + " " + c.args,
                                          m_root);
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  const Outcome filtered = testing::RunCommand(
      ShellQuoted(LW_LINEWRIGHT_BIN) + " format --stdin --ini " + ini + " <" + ShellQuoted((dir / "in.bas").string()),
      m_root);
  EXPECT_EQ(filtered.out, ReadBytes(dir / "in.bas"));
  // The good module is still printed beside the refused one.
  EXPECT_TRUE(fs::exists(dir / "out" / "good.bas.pdf"));
}

TEST_F(ProgramTest, OptionsFileFromEnvironment) {
  const fs::path ini = m_root / "env.ini";
  const std::string text = "[Options]\r\nIndent=4\r\nCodeFont=Courier New\r\n";
  WriteBytes(ini, text);
  const std::string env = "LINEWRIGHT_INI=" + ShellQuoted(ini.string());
  const Outcome o = Sh(env, "format " + ShellQuoted(Vbp()) + " mainfrm.frm");
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(ReadBytes(Vb4() / "MainFrm.frm").find("Private Sub cmdTotal_Click()\r\n    Dim qty As Integer\r\n"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(ini), text);

  // --ini wins over the environment.
  const fs::path two = m_root / "two.ini";
  WriteBytes(two, "[Options]\r\nIndent=2\r\n");
  ASSERT_EQ(Sh(env, "format --ini " + ShellQuoted(two.string()) + " " + ShellQuoted(Vbp()) + " mainfrm.frm").code, 0);
  EXPECT_NE(ReadBytes(Vb4() / "MainFrm.frm").find("Private Sub cmdTotal_Click()\r\n  Dim qty As Integer\r\n"),
            std::string::npos);
}

// Names of a project reach the terminal with their control characters
// escaped: in listings, progress lines, --check and --diff, error messages
// and print's lines.
TEST_F(ProgramTest, ControlCharactersInNamesAreEscaped) {
  struct Case {
    std::string file;   // the entry's file name, as the project holds it (UTF-8)
    std::string shown;  // as the terminal is shown it
  };
  const std::vector<Case> cases = {
      {"esc\x1b[31mred.bas", "esc\\x1b[31mred.bas"},
      {"tab\tin.bas", "tab\\x09in.bas"},
      {"bell\x07.bas", "bell\\x07.bas"},
      {"del\x7f.bas", "del\\x7f.bas"},
      {"csi\xc2\x9b" "2j.bas", "csi\\u009b2j.bas"},       // the one-character CSI, once decoded
      {"rlo\xe2\x80\xae" "sab.bas", "rlo\\u202esab.bas"},  // right-to-left override
      {"caf\xc3\xa9.bas", "caf\xc3\xa9.bas"},            // printable: unchanged
  };
  const fs::path dir = m_root / "names";
  fs::create_directory(dir);
  std::string project;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    project += "Module=M" + std::to_string(i) + "; " + cases[i].file + "\r\n";
    WriteBytes(dir / cases[i].file, "Sub A()\r\nx = 1\r\nEnd Sub\r\n");
  }
  const std::string missing = "gone\x1b]0;title\x07.bas";
  project += "Module=Gone; " + missing + "\r\n";
  WriteBytes(dir / "P.vbp", project);
  const std::string vbp = (dir / "P.vbp").string();

  // Raw: what a terminal would act on, had it come through.
  const auto raw = [](const std::string& text) {
    for (const char* control : {"\x1b", "\x07", "\t", "\x7f", "\xc2\x9b", "\xe2\x80\xae"}) {
      if (text.find(control) != std::string::npos) return true;
    }
    return false;
  };
  const Outcome listed = Invoke({"list", "--codepage", "65001", vbp});
  const Outcome checked = Invoke({"format", "--check", "--codepage", "65001", vbp});
  const Outcome diffed = Invoke({"format", "--diff", "--codepage", "65001", vbp});
  const Outcome printed = Sh("QT_QPA_PLATFORM=offscreen LINEWRIGHT_INI=" + ShellQuoted(m_noIni),
                             "print --codepage 65001 -o " + ShellQuoted((dir / "pdf").string()) + " " + ShellQuoted(vbp));
  const Outcome formatted = Invoke({"format", "--codepage", "65001", vbp});
  const std::string gone = "gone\\x1b]0;title\\x07.bas";
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_NE(listed.out.find("module=gone; " + gone + "\n"), std::string::npos) << listed.out;
  for (const Outcome* o : {&checked, &diffed, &printed, &formatted}) {
    EXPECT_EQ(o->code, 2) << o->err;  // the missing file
    EXPECT_FALSE(raw(o->err)) << o->err;
    EXPECT_NE(o->err.find(gone), std::string::npos) << o->err;
  }
  for (const Outcome* o : {&listed, &checked, &printed, &formatted}) EXPECT_FALSE(raw(o->out)) << o->out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.shown);
    EXPECT_NE(listed.out.find("module=m" + std::to_string(i) + "; " + c.shown + "\n"), std::string::npos) << listed.out;
    EXPECT_NE(checked.out.find("/names/" + c.shown + "\n"), std::string::npos) << checked.out;
    EXPECT_NE(diffed.out.find("--- a/" + c.shown + "\n+++ b/" + c.shown + "\n"), std::string::npos);
    EXPECT_NE(printed.out.find(c.shown + ": 1 page to " + (dir / "pdf" / c.shown).string() + ".pdf\n"),
              std::string::npos)
        << printed.out;
    EXPECT_NE(formatted.out.find("Processing " + c.shown + "\n"), std::string::npos) << formatted.out;
    // The files themselves keep their names.
    EXPECT_TRUE(fs::exists(dir / "pdf" / (c.file + ".pdf")));
  }
}

// Standard output that cannot be written fails the command with the reason,
// whatever the command; the same commands succeed when it can be written.
TEST_F(ProgramTest, StandardOutputThatCannotBeWrittenFailsEveryCommand) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string vbp = ShellQuoted(Vbp());
  const std::string env = "QT_QPA_PLATFORM=offscreen LINEWRIGHT_INI=" + ShellQuoted(m_noIni);
  struct Case {
    std::string args;
    int code;  // when the output can be written
  };
  // format comes last: it rewrites the files the others report.
  const std::vector<Case> cases = {
      {"--help", 0},
      {"--version", 0},
      {"list " + vbp, 0},
      {"format --print-style " + vbp, 0},
      {"format --check " + vbp, 1},
      {"format --diff " + vbp, 1},
      {"print -o " + ShellQuoted((m_root / "pdf").string()) + " " + vbp, 0},
      {"format " + vbp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome full = testing::RunCommand(
        "{ env -u LINEWRIGHT_INI " + env + " " + ShellQuoted(LW_LINEWRIGHT_BIN) + " " + c.args + " >/dev/full; }", m_root);
    EXPECT_EQ(full.code, 2);
    // Said once, last (the examples' nesting error comes before it).
    constexpr std::string_view said = "linewright: standard output: No space left on device\n";
    EXPECT_TRUE(full.err.ends_with(said)) << full.err;
    EXPECT_EQ(full.err.find(said), full.err.size() - said.size()) << full.err;
    if (c.args.starts_with("format " + vbp)) fs::copy(LW_EXAMPLES_DIR, m_root, fs::copy_options::recursive |
                                                                                  fs::copy_options::overwrite_existing);
    const Outcome written = Sh(env, c.args + " >/dev/null");
    EXPECT_EQ(written.code, c.code) << written.err;
    EXPECT_EQ(written.err.find("standard output"), std::string::npos) << written.err;
  }
}

// The module is taken from one place: an installed program loads it from
// LIBDIR/linewright and ignores one planted beside it; a program linked into
// a shared folder finds none beside it; a module others could have replaced
// is refused.
TEST_F(ProgramTest, TheQtModuleComesFromOnePlaceAndOnlyWhenItIsSafe) {
  const fs::path prefix = fs::canonical(m_root) / "prefix";
  const Outcome installed = testing::RunCommand(
      ShellQuoted(LW_CMAKE_COMMAND) + " --install " + ShellQuoted(LW_BUILD_DIR) + " --prefix " + ShellQuoted(prefix.string()),
      m_root);
  ASSERT_EQ(installed.code, 0) << installed.out << installed.err;
  const fs::path program = prefix / "bin" / "linewright";
  const fs::path module = prefix / "lib" / "linewright" / "liblinewright_qt.so";
  ASSERT_TRUE(fs::exists(program));
  ASSERT_TRUE(fs::exists(module));
  // A file that is no module at all: loading it would fail the command.
  WriteBytes(prefix / "bin" / "liblinewright_qt.so", "not a module");
  const std::string env = "QT_QPA_PLATFORM=offscreen LINEWRIGHT_INI=" + ShellQuoted(m_noIni) + " ";
  const auto print = [&](const fs::path& which, const std::string& out) {
    return testing::RunCommand(env + ShellQuoted(which.string()) + " print -o " + ShellQuoted((m_root / out).string()) +
                                   " " + ShellQuoted(Vbp()) + " orders.bas",
                               m_root);
  };
  const Outcome fromLib = print(program, "one");
  EXPECT_EQ(fromLib.code, 0) << fromLib.err;
  EXPECT_TRUE(fs::exists(m_root / "one" / "Orders.bas.pdf"));

  // The program hard-linked (or copied, across file systems) into a shared
  // sticky folder, a working module planted beside it.
  const fs::path shared = fs::canonical(m_root) / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  std::error_code linked;
  fs::create_hard_link(program, shared / "linewright", linked);
  if (linked) fs::copy_file(program, shared / "linewright");
  fs::copy_file(module, shared / "liblinewright_qt.so");
  const Outcome planted = print(shared / "linewright", "two");
  EXPECT_EQ(planted.code, 2);
  EXPECT_EQ(planted.err, "linewright: cannot load " + (fs::canonical(m_root) / "lib/linewright/liblinewright_qt.so").string() +
                             ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(m_root / "two"));

  struct Case {
    std::function<void()> spoil;
    std::function<void()> mend;
    std::string reason;
    bool needsRoot;
  };
  const fs::path folder = module.parent_path();
  const std::vector<Case> cases = {
      {[&] { fs::permissions(module, fs::perms::others_write, fs::perm_options::add); },
       [&] { fs::permissions(module, fs::perms::others_write, fs::perm_options::remove); },
       "refused: it is writable by others", false},
      {[&] { fs::permissions(folder, fs::perms::others_write, fs::perm_options::add); },
       [&] { fs::permissions(folder, fs::perms::others_write, fs::perm_options::remove); },
       "refused: its folder " + folder.string() + " is writable by others", false},
      {[&] { fs::permissions(folder.parent_path(), fs::perms::all); },
       [&] { fs::permissions(folder.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                      fs::perms::others_read | fs::perms::others_exec); },
       "refused: its folder " + folder.parent_path().string() + " is writable by others", false},
      {[&] { ASSERT_EQ(::chown(module.c_str(), 4242, 4242), 0); }, [&] { ASSERT_EQ(::chown(module.c_str(), 0, 0), 0); },
       "refused: it is owned by user 4242, neither root nor the program's owner", true},
      {[&] {
         fs::rename(module, folder / "real.so");
         fs::create_symlink(folder / "real.so", module);
       },
       [&] {
         fs::remove(module);
         fs::rename(folder / "real.so", module);
       },
       "refused: it is a symbolic link", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.needsRoot && ::geteuid() != 0) continue;
    c.spoil();
    const Outcome refused = print(program, "three");
    c.mend();
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err, "linewright: cannot load " + module.string() + ": " + c.reason + "\n");
    EXPECT_FALSE(fs::exists(m_root / "three"));
  }
  // Mended, it loads again.
  EXPECT_EQ(print(program, "four").code, 0);
}

}  // namespace
}  // namespace lw
