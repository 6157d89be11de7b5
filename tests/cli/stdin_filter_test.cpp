// The formatter as an editor's filter: `format --stdin` in this process, the
// built program in a pipe, the Vim recipe of the README in a real Vim, and
// the pre-commit hook in a real git repository.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/print_command.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing::CommandOutcome;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

// Messy: a procedure as typed, with LF ends and a comment after code.
const std::string Messy = "Sub A()\nIf x Then ' why\ny = 1\nEnd If\nEnd Sub\n";
const std::string MessyFormatted = "Sub A()\r\n  If x Then ' why\r\n    y = 1\r\n  End If\r\nEnd Sub\r\n";

class StdinFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    // No options file unless a test names one: the defaults apply.
    ::setenv("LINEWRIGHT_INI", (m_dir / "absent.ini").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("LINEWRIGHT_INI"); }

  // Filter runs the command line in this process with input on its standard
  // input.
  CommandOutcome Filter(std::vector<std::string> args, const std::string& input) {
    WriteBytes(m_dir / "stdin", input);
    const int fd = ::open((m_dir / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    CommandOutcome outcome = RunOn(std::move(args), fd);
    ::close(fd);
    return outcome;
  }

  static CommandOutcome RunOn(std::vector<std::string> args, int fd) {
    args.insert(args.begin(), "linewright");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::ostringstream out;
    std::ostringstream err;
    CommandOutcome outcome;
    outcome.code = RunCli(static_cast<int>(args.size()), argv.data(), out, err, PrintCommand, fd);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  TempDir m_dir;
};

TEST_F(StdinFilterTest, WritesTheFormattedInputToTheOutput) {
  const std::string ini = m_dir / "three.ini";
  WriteBytes(ini, "[Options]\r\nIndent=3\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> options;  // after "format --stdin"
    std::string input;
    std::string output;
    int code;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"CR LF by default", {}, Messy, MessyFormatted, 0, ""},
      {"--eol lf", {"--eol", "lf"}, Messy, "Sub A()\n  If x Then ' why\n    y = 1\n  End If\nEnd Sub\n", 0, ""},
      {"--eol keep, LF", {"--eol=keep"}, "Sub A()\nx = 1\r\nEnd Sub", "Sub A()\n  x = 1\nEnd Sub\n", 0, ""},
      {"--eol keep, CR", {"--eol", "KEEP"}, "Sub A()\rx = 1\rEnd Sub\r", "Sub A()\r  x = 1\rEnd Sub\r", 0, ""},
      {"--eol keep, CR LF",
       {"--eol", "keep"},
       "Sub A()\r\nx = 1\nEnd Sub\n",
       "Sub A()\r\n  x = 1\r\nEnd Sub\r\n",
       0,
       ""},
      {"--eol keep, no line end", {"--eol", "keep"}, "  x = 1", "x = 1\r\n", 0, ""},
      {"--eol crlf", {"--eol", "crlf"}, "x = 1\n", "x = 1\r\n", 0, ""},
      {"--indent", {"--indent", "4"}, "Sub A()\r\nx = 1\r\nEnd Sub\r\n", "Sub A()\r\n    x = 1\r\nEnd Sub\r\n", 0, ""},
      {"Indent of --ini",
       {"--ini", ini},
       "Sub A()\r\nx = 1\r\nEnd Sub\r\n",
       "Sub A()\r\n   x = 1\r\nEnd Sub\r\n",
       0,
       ""},
      {"empty input", {}, "", "", 0, ""},
      {"Windows-1252 bytes pass as they are",
       {},
       "Sub A()\n\xE4 = \"\xFF\"\nEnd Sub",
       "Sub A()\r\n  \xE4 = \"\xFF\"\r\nEnd Sub\r\n",
       0,
       ""},
      {"nesting errors on stderr, the text formatted all the same",
       {},
       "Sub A()\nEnd Sub\nEnd Sub\nIf x Then\n",
       "Sub A()\r\nEnd Sub\r\nEnd Sub\r\nIf x Then\r\n",
       0,
       "linewright: <stdin>:3: nesting error\nlinewright: <stdin>:4: nesting error\n"},
      {"--check, unchanged", {"--check"}, MessyFormatted, MessyFormatted, 0, ""},
      {"--check, changed", {"--check"}, Messy, MessyFormatted, 1, ""},
      {"--check, only a line end changes", {"--check"}, "x = 1\n", "x = 1\r\n", 1, ""},
      {"--check, unchanged with its own line ends", {"--check", "--eol", "keep"}, "x = 1\n", "x = 1\n", 0, ""},
      {"--check, the last line gets its end", {"--check", "--eol", "keep"}, "x = 1\ny", "x = 1\ny\n", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"format", "--stdin"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandOutcome o = Filter(args, c.input);
    EXPECT_EQ(o.code, c.code) << o.err;
    EXPECT_EQ(o.out, c.output);
    EXPECT_EQ(o.err, c.err);
  }
}

// An editor replaces its text with what the filter writes: whatever goes
// wrong, the input comes back byte for byte, with the reason on stderr.
TEST_F(StdinFilterTest, EveryFailureHandsTheInputBackUnchanged) {
  const std::string wide = m_dir / "wide.ini";
  WriteBytes(wide, "[Options]\r\nIndent=50\r\n");
  WriteBytes(wide + "x", "[Options]\r\nCommentColumn=3\r\n");
  const std::string binary = "Sub A()\r\nx = 1\r\n\0\x01\x02"s + std::string(100000, 'z');
  struct Case {
    const char* name;
    std::vector<std::string> options;  // after "format"
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a NUL byte", {"--stdin"}, binary, "linewright: <stdin>: cannot read: not a text file\n"},
      {"an Indent outside 0 to 20 in the options file",
       {"--stdin", "--ini", wide},
       Messy,
       "Indent=50 is outside 0 to 20"},
      {"an options file that is a folder", {"--stdin", "--ini", m_dir.path()}, Messy, m_dir.path()},
      {"--indent out of range", {"--stdin", "--indent", "99"}, Messy, "'99' is not a number from 0 to 20"},
      {"an unknown option", {"--stdin", "--frob"}, Messy, "unknown option --frob"},
      {"a bad --eol", {"--eol", "unix", "--stdin"}, Messy, "--eol needs lf, crlf or keep"},
      {"a PROJECT with --stdin", {"--stdin", "a.vbp"}, Messy, "give no PROJECT or FILE"},
      {"--diff with --stdin", {"--stdin", "--diff"}, Messy, "--stdin and --diff cannot be used together"},
      {"--jobs with --stdin", {"--stdin", "--jobs", "2"}, Messy, "--jobs has no use with --stdin"},
      {"--continuation-indent out of range", {"--stdin", "--continuation-indent=5"}, Messy, "'5' is not a number"},
      {"--assume-filename without a PATH", {"--stdin", "--assume-filename"}, Messy, "--assume-filename needs"},
      {"--print-style with --stdin", {"--stdin", "--print-style"}, Messy, "--print-style takes a PROJECT"},
      {"a bad value of the options file", {"--stdin", "--ini", wide + "x"}, Messy, "CommentColumn=3 is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"format"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandOutcome o = Filter(args, c.input);
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(o.out == c.input) << "the input did not come back whole (" << o.out.size() << " bytes)";
    EXPECT_TRUE(o.err.starts_with("linewright: ")) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }

  // A read error: a folder as standard input cannot be read.
  const int folder = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const CommandOutcome unreadable = RunOn({"format", "--stdin"}, folder);
  ::close(folder);
  EXPECT_EQ(unreadable.code, 2);
  EXPECT_EQ(unreadable.out, "");
  EXPECT_EQ(unreadable.err, "linewright: <stdin>: cannot read: Is a directory\n");
}

// An editor names the file it formats, so that the style its team keeps in a
// project style file applies; flags still win.
TEST_F(StdinFilterTest, AssumeFilenameBringsTheProjectStyleFile) {
  const std::string repo = fs::canonical(m_dir.path()).string() + "/repo";
  fs::create_directories(repo + "/.git");
  fs::create_directories(repo + "/forms");
  WriteBytes(repo + "/.linewright.ini", "[Style]\r\nIndent=4\r\nIndentCase=1\r\n");
  const std::string select = "Select Case x\nCase 1\ny = 1\nEnd Select\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;  // after "format --stdin"
    std::string formatted;
  };
  const std::vector<Case> cases = {
      {"no file named: the options file alone", {}, "Select Case x\r\nCase 1\r\n  y = 1\r\nEnd Select\r\n"},
      {"a file of the project",
       {"--assume-filename", repo + "/forms/Main.frm"},
       "Select Case x\r\n    Case 1\r\n        y = 1\r\nEnd Select\r\n"},
      {"a file not saved yet, in a new folder",
       {"--assume-filename=" + repo + "/new/Module1.bas"},
       "Select Case x\r\n    Case 1\r\n        y = 1\r\nEnd Select\r\n"},
      {"flags win",
       {"--assume-filename", repo + "/forms/Main.frm", "--indent", "1", "--no-indent-case"},
       "Select Case x\r\nCase 1\r\n y = 1\r\nEnd Select\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"format", "--stdin"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandOutcome o = Filter(args, select);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, c.formatted);
  }

  // A project style file that cannot be used hands the text back.
  WriteBytes(repo + "/.linewright.ini", "[Style]\r\nCommentColumn=10\r\n");
  const CommandOutcome bad = Filter({"format", "--stdin", "--assume-filename", repo + "/forms/Main.frm"}, select);
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.out, select);
  EXPECT_EQ(bad.err, "linewright: " + repo +
                         "/.linewright.ini: CommentColumn=10 is not 0, -1 (keep) or a column from 20 to 120\n");
}

// Help asked of the filter must not become the editor's text.
// --lines: only the lines in the ranges change (an editor's range
// formatting); a range past the end, or one that is no range, hands the
// input back with exit 2.
TEST_F(StdinFilterTest, LinesChangeOnlyTheirLines) {
  struct Case {
    std::vector<std::string> ranges;
    int code;
    std::string out;
  };
  const Case cases[] = {
      // The lines outside keep their own line ends too.
      {{"--lines", "3:3"}, 0, "Sub A()\nIf x Then ' why\n    y = 1\r\nEnd If\nEnd Sub\n"},
      {{"--lines", "2:2", "--lines=4:4"}, 0, "Sub A()\n  If x Then ' why\r\ny = 1\n  End If\r\nEnd Sub\n"},
      {{"--lines", "1:6"}, 2, Messy},
      {{"--lines", "4:3"}, 2, Messy},
      {{"--lines", ""}, 2, Messy},
      {{"--lines", "a:b"}, 2, Messy},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"format", "--stdin"};
    args.insert(args.end(), c.ranges.begin(), c.ranges.end());
    SCOPED_TRACE(c.ranges.back());
    const CommandOutcome o = Filter(args, Messy);
    EXPECT_EQ(o.code, c.code) << o.err;
    EXPECT_EQ(o.out, c.out);
    if (c.code == 2) {
      EXPECT_NE(o.err.find("--lines"), std::string::npos) << o.err;
    }
  }
  // No line at all: every range is past the end.
  EXPECT_EQ(Filter({"format", "--stdin", "--lines", "1:1"}, "").code, 2);
  // With --check, only the range decides.
  EXPECT_EQ(Filter({"format", "--stdin", "--check", "--eol", "lf", "--lines", "1:1"}, Messy).code, 0);
  EXPECT_EQ(Filter({"format", "--stdin", "--check", "--eol", "lf", "--lines", "2:2"}, Messy).code, 1);
}

TEST_F(StdinFilterTest, HelpGoesToStderrAndTheInputComesBack) {
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    const CommandOutcome o = Filter({"format", "--stdin", help, "--indent", "4"}, Messy);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, Messy);
    EXPECT_TRUE(o.err.starts_with("Usage:")) << o.err;
    EXPECT_NE(o.err.find("format --stdin"), std::string::npos);
  }
  // Without --stdin, help is the output, as for every other command.
  const CommandOutcome plain = Filter({"format", "--help"}, "");
  EXPECT_EQ(plain.code, 0);
  EXPECT_TRUE(plain.out.starts_with("Usage:"));
}

TEST_F(StdinFilterTest, EolIsForTheFilterOnly) {
  const CommandOutcome o = Filter({"format", "--eol", "lf", "project.vbp"}, "");
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("--eol works with --stdin only"), std::string::npos) << o.err;
}

// The filter and formatting in place give the same bytes, and the filter
// writes no file: the project's folder is as it was, backups and all.
TEST_F(StdinFilterTest, GivesTheTextFormattingInPlaceWritesAndTouchesNoFile) {
  const fs::path copy = fs::path(m_dir.path()) / "vb4";
  fs::copy(fs::path(LW_EXAMPLES_DIR) / "vb4", copy);
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(copy)) before[entry.path().filename()] = ReadBytes(entry.path());

  std::map<std::string, std::string> filtered;
  for (const char* name : {"MainFrm.frm", "Orders.bas", "Report.bas"}) {
    const CommandOutcome o = Filter({"format", "--stdin", "--indent", "3"}, before.at(name));
    ASSERT_EQ(o.code, 0) << name;
    filtered[name] = o.out;
  }
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(copy)) after[entry.path().filename()] = ReadBytes(entry.path());
  EXPECT_EQ(after, before);

  const CommandOutcome inPlace = RunOn({"format", "--indent", "3", (copy / "OrderDesk.vbp").string()}, -1);
  ASSERT_EQ(inPlace.code, 0) << inPlace.err;
  for (const auto& [name, text] : filtered) EXPECT_EQ(ReadBytes(copy / name), text) << name;
}

// The built program on real pipes and files.
class FilterProgramTest : public StdinFilterTest {
 protected:
  CommandOutcome Sh(const std::string& command) {
    return RunCommand("env -u LINEWRIGHT_INI LINEWRIGHT_INI=" + ShellQuoted(m_dir / "absent.ini") + " " + command,
                      m_dir.path());
  }
  static std::string Program() { return ShellQuoted(LW_LINEWRIGHT_BIN); }
};

TEST_F(FilterProgramTest, ReadsAPipeAndReportsAnOutputThatCannotBeWritten) {
  WriteBytes(m_dir / "messy.bas", Messy);
  const std::string in = ShellQuoted(m_dir / "messy.bas");
  const CommandOutcome piped = Sh("cat " + in + " | " + Program() + " format --stdin");
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(piped.out, MessyFormatted);

  // A full disk: the exit status says the output is not to be used, and
  // the message why.
  const CommandOutcome full =
      RunCommand("{ " + Program() + " format --stdin <" + in + " >/dev/full; echo \"status $?\"; }", m_dir.path());
  EXPECT_EQ(full.err,
            "linewright: <stdin>: cannot write the formatted text to the output\n"
            "linewright: standard output: No space left on device\n");
  EXPECT_EQ(full.out, "status 2\n");
}

// Vim: the recipe of the README, `gq` over the whole buffer.
class VimRecipeTest : public FilterProgramTest {
 protected:
  void SetUp() override {
    FilterProgramTest::SetUp();
    if (std::system("command -v vim >/dev/null 2>&1") != 0) GTEST_SKIP() << "vim is not installed";
  }

  // Gq formats the whole of file in Vim with formatprg set to the program
  // and options, as the README's recipe sets it.
  CommandOutcome Gq(const std::string& file, const std::string& options) {
    std::string program;
    for (char c : std::string(LW_LINEWRIGHT_BIN)) program += c == ' ' ? std::string("\\ ") : std::string(1, c);
    std::string setting = "set formatprg=" + program + "\\ format\\ --stdin\\ --eol\\ keep";
    for (char c : options) setting += c == ' ' ? std::string("\\ ") : std::string(1, c);
    setting += "\\ 2>/dev/null";
    return Sh("timeout 60 vim -u NONE -N -E -s -c " + ShellQuoted(setting) + " -c 'normal! gggqG' -c wq " +
              ShellQuoted(file) + " </dev/null");
  }
};

TEST_F(VimRecipeTest, GqFormatsTheBufferAndKeepsItsLineEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::string options;
    std::string formatted;
  };
  const std::vector<Case> cases = {
      {"a file with LF ends", Messy, "", "Sub A()\n  If x Then ' why\n    y = 1\n  End If\nEnd Sub\n"},
      {"a file with CR LF ends", "Sub A()\r\nx = 1\r\nEnd Sub\r\n", " --indent 4",
       "Sub A()\r\n    x = 1\r\nEnd Sub\r\n"},
      // The nesting error goes to stderr, which the recipe keeps out of the
      // text.
      {"a file with a stray End Sub", "x = 1\nEnd Sub\n", "", "x = 1\nEnd Sub\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = m_dir / "form.bas";
    WriteBytes(file, c.text);
    const CommandOutcome o = Gq(file, c.options);
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(ReadBytes(file), c.formatted);
  }
}

// The README's recipe with the file's own name: Vim puts the path in place
// of %:p, and the project style file beside the file applies.
TEST_F(VimRecipeTest, TheFilesNameBringsItsProjectStyleFile) {
  fs::create_directories(m_dir / "repo/.git");
  WriteBytes(m_dir / "repo/.linewright.ini", "[Style]\nIndent=4\nIndentCase=1\n");
  const std::string file = m_dir / "repo/pick.bas";
  WriteBytes(file, "Select Case n\nCase 1\nx = 1\nEnd Select\n");
  const CommandOutcome o = Gq(file, " --assume-filename %:p");
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(ReadBytes(file), "Select Case n\n    Case 1\n        x = 1\nEnd Select\n");
}

// contrib/linewright.vim: gq formats only the lines it goes over, each as
// the whole file's formatting has it.
TEST_F(VimRecipeTest, FormatexprFormatsOnlyTheLinesGqGoesOver) {
  const std::string file = m_dir / "form.bas";
  WriteBytes(file, "Sub A()\r\nIf x Then\r\ny = 1\r\nz = 2\r\nEnd If\r\nEnd Sub\r\n");
  const CommandOutcome o =
      Sh("timeout 60 vim -u NONE -N -E -s -c " + ShellQuoted("let g:linewright = '" + std::string(LW_LINEWRIGHT_BIN) + "'") +
         " -c " + ShellQuoted("source " + std::string(LW_VIM_RECIPE)) + " -c 'edit' -c 'call cursor(3, 1)' -c 'normal! 2gqq' -c wq " +
         ShellQuoted(file) + " </dev/null");
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(ReadBytes(file), "Sub A()\r\nIf x Then\r\n    y = 1\r\n    z = 2\r\nEnd If\r\nEnd Sub\r\n");
}

TEST_F(VimRecipeTest, AFailingFilterLeavesTheBufferAsItWas) {
  struct Case {
    const char* name;
    std::string text;
    std::string options;
  };
  const std::vector<Case> cases = {
      {"a NUL byte in the buffer", "Sub A()\nx\0y = 1\nEnd Sub\n"s, ""},
      {"an absurd --indent", Messy, " --indent 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = m_dir / "form.bas";
    WriteBytes(file, c.text);
    Gq(file, c.options);
    EXPECT_TRUE(ReadBytes(file) == c.text) << ReadBytes(file);
  }
}

// The pre-commit hook of contrib/, installed in a fresh repository.
class PreCommitHookTest : public FilterProgramTest {
 protected:
  void SetUp() override {
    FilterProgramTest::SetUp();
    if (std::system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
    m_repo = m_dir / "repo";
    ASSERT_EQ(Git("init -q " + ShellQuoted(m_repo)).code, 0);
    fs::create_directories(fs::path(m_repo) / ".git" / "hooks");
    fs::copy_file(LW_PRE_COMMIT_HOOK, fs::path(m_repo) / ".git" / "hooks" / "pre-commit");
  }

  CommandOutcome Git(const std::string& args) {
    return Sh("LINEWRIGHT=" + Program() + " HOME=" + ShellQuoted(m_dir.path()) +
              " GIT_CONFIG_NOSYSTEM=1 git -c user.name=t -c user.email=t@example.org " + args);
  }
  CommandOutcome Commit(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) {
      WriteBytes(m_repo + "/" + name, text);
      EXPECT_EQ(Git("-C " + ShellQuoted(m_repo) + " add " + ShellQuoted(name)).code, 0);
    }
    return Git("-C " + ShellQuoted(m_repo) + " commit -q -m change");
  }

  std::string m_repo;
};

TEST_F(PreCommitHookTest, RefusesUnformattedSourcesOnly) {
  const std::string binaryForm = "VB3 form\0\x01\x02"s;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    int code;
    std::string message;  // on stderr, empty for none
  };
  const std::vector<Case> cases = {
      {"an unformatted module", {{"Orders.bas", Messy}}, 1, "Orders.bas"},
      {"an unformatted form in capitals", {{"MAIN.FRM", Messy}, {"ok.bas", "x = 1\r\n"}}, 1, "MAIN.FRM"},
      {"formatted sources", {{"Orders.bas", MessyFormatted}, {"ok.bas", "x = 1\n"}}, 0, ""},
      {"a binary form and other files", {{"Binary.frm", binaryForm}, {"notes.txt", "If x Then\n"}}, 0, ""},
      {"a nesting error is shown, not refused",
       {{"Report.bas", "End Sub\r\n"}},
       0,
       "linewright: Report.bas:1: nesting error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandOutcome o = Commit(c.files);
    EXPECT_EQ(o.code, c.code) << o.err;
    if (c.message.empty()) {
      EXPECT_EQ(o.err, "");
    } else {
      EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
    if (c.code != 0) {
      // Refused: nothing was committed; what is staged stays staged.
      EXPECT_NE(Git("-C " + ShellQuoted(m_repo) + " diff --cached --quiet").code, 0);
      Git("-C " + ShellQuoted(m_repo) + " reset -q");
      for (const auto& file : c.files) fs::remove(m_repo + "/" + file.first);
    }
  }
}

// The hook names the first line that would change and says what does not
// balance; under GitHub Actions it also writes the workflow commands.
TEST_F(PreCommitHookTest, NamesTheLinesFromTheReport) {
  fs::create_directories(m_repo + "/src dir");
  const CommandOutcome o = Commit({{"src dir/Orders.bas", "Sub A()\r\n  x = 1\r\ny = 2\r\nEnd If\r\nEnd Sub\r\n"}});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("  src dir/Orders.bas (from line 3)"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("linewright: src dir/Orders.bas:5: nesting error: `End Sub` on line 5 has no `Sub`; "
                      "`End If` on line 4 closed `Sub` on line 1"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.out, "");

  const CommandOutcome annotated = Sh("sh -c " + ShellQuoted("cd " + ShellQuoted(m_repo) + " && GITHUB_ACTIONS=true LINEWRIGHT=" +
                                                              Program() + " .git/hooks/pre-commit"));
  EXPECT_EQ(annotated.code, 1) << annotated.err;
  EXPECT_NE(annotated.out.find("::error file=src dir/Orders.bas,line=3,title=Not formatted::"), std::string::npos)
      << annotated.out;
}

// With hooks.linewrightStagedLines only the lines the commit adds or changes
// count: old unformatted code around them does not stop it.
TEST_F(PreCommitHookTest, StagedLinesChecksOnlyTheStagedHunks) {
  const std::string old = "Sub A()\r\nx = 1\r\nEnd Sub\r\nSub B()\r\n  y = 1\r\nEnd Sub\r\n";
  WriteBytes(m_repo + "/Old.bas", old);
  ASSERT_EQ(Git("-C " + ShellQuoted(m_repo) + " add Old.bas").code, 0);
  ASSERT_EQ(Git("-C " + ShellQuoted(m_repo) + " commit -q --no-verify -m old").code, 0);
  ASSERT_EQ(Git("-C " + ShellQuoted(m_repo) + " config hooks.linewrightStagedLines true").code, 0);

  // A formatted line added in Sub B passes; an unformatted one is refused at its line.
  const CommandOutcome good =
      Commit({{"Old.bas", "Sub A()\r\nx = 1\r\nEnd Sub\r\nSub B()\r\n  y = 1\r\n  z = 2\r\nEnd Sub\r\n"}});
  EXPECT_EQ(good.code, 0) << good.err;
  const CommandOutcome bad =
      Commit({{"Old.bas", "Sub A()\r\nx = 1\r\nEnd Sub\r\nSub B()\r\n  y = 1\r\n  z = 2\r\nw = 3\r\nEnd Sub\r\n"}});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("Old.bas (from line 7)"), std::string::npos) << bad.err;
  // Lines only taken away leave nothing to check.
  Git("-C " + ShellQuoted(m_repo) + " reset -q");
  const CommandOutcome removed = Commit({{"Old.bas", "Sub A()\r\nx = 1\r\nEnd Sub\r\nSub B()\r\n  y = 1\r\nEnd Sub\r\n"}});
  EXPECT_EQ(removed.code, 0) << removed.err;
}

// The team's style, committed next to its code, is the one the hook checks.
TEST_F(PreCommitHookTest, ChecksWithTheProjectStyleFile) {
  const std::string four = "Sub A()\r\n    If x Then   ' why\r\n        y = 1\r\n    End If\r\nEnd Sub\r\n";
  fs::create_directories(m_repo + "/src");
  ASSERT_EQ(Commit({{".linewright.ini", "[Style]\r\nIndent=4\r\n"}}).code, 0);
  const CommandOutcome two = Commit({{"src/Orders.bas", MessyFormatted}});
  EXPECT_EQ(two.code, 1);
  EXPECT_NE(two.err.find("src/Orders.bas"), std::string::npos) << two.err;
  Git("-C " + ShellQuoted(m_repo) + " reset -q");
  const CommandOutcome ok = Commit({{"src/Orders.bas", four}});
  EXPECT_EQ(ok.code, 0) << ok.err;
}

}  // namespace
}  // namespace lw
