// `linewright print` end to end: the real program writes PDF files, read back
// with poppler's pdftotext, pdfinfo and pdffonts.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

using testing::CaptureOutput;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

using Outcome = testing::CommandOutcome;


bool HavePoppler() { return std::system("command -v pdftotext >/dev/null && command -v pdffonts >/dev/null") == 0; }

int Pages(const std::string& pdf) {
  std::smatch match;
  const std::string info = CaptureOutput("pdfinfo " + ShellQuoted(pdf) + " 2>/dev/null");
  if (!std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(match[1]);
}

std::string PageSize(const std::string& pdf) {
  std::smatch match;
  const std::string info = CaptureOutput("pdfinfo " + ShellQuoted(pdf) + " 2>/dev/null");
  if (!std::regex_search(info, match, std::regex("Page size:\\s+([0-9.]+ x [0-9.]+) pts"))) return "";
  return match[1];
}

std::string Text(const std::string& pdf) { return CaptureOutput("pdftotext -layout " + ShellQuoted(pdf) + " - 2>/dev/null"); }

class PrintCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    m_root = m_dir.path();
    fs::copy(LW_EXAMPLES_DIR, m_root, fs::copy_options::recursive);
  }

  // Run runs the program in the copy's root, with an absent options file
  // unless ini is given.
  Outcome Run(const std::string& args, const std::string& ini = "", const std::string& prefix = "") {
    const std::string iniPath = ini.empty() ? (m_root / "absent.ini").string() : ini;
    return testing::RunCommand("cd " + ShellQuoted(m_root.string()) + " && " + prefix + " env LINEWRIGHT_INI=" +
                                   ShellQuoted(iniPath) + " " + ShellQuoted(LW_LINEWRIGHT_BIN) + " print " + args,
                               m_root);
  }

  std::string Vbp() const { return ShellQuoted((m_root / "vb4" / "OrderDesk.vbp").string()); }
  std::string Out(const std::string& name = "") const { return (m_root / "out" / name).string(); }

  TempDir m_dir;
  fs::path m_root;
};

struct Expected {
  std::string file;
  int pages;
  std::vector<std::string> present;  // regular expressions
  std::vector<std::string> absent;
};

TEST_F(PrintCliTest, WritesOneListingPerFile) {
  struct Case {
    std::string name;
    std::string args;
    std::vector<Expected> pdfs;
    std::string pageSize = "";
  };
  const std::string a4 = "595 x 842";  // what pdfinfo shows of A4
  const std::vector<Case> cases = {
      {"defaults",
       "-o out " + Vbp(),
       {{"mainfrm.frm.pdf",
         1,
         {"mainfrm\\.frm \\(OrderDesk\\.vbp\\)\\s+Saved: \\d\\d-[A-Z][a-z][a-z]-\\d\\d at \\d\\d:\\d\\d [AP]M",
          "\\d\\d-[A-Z][a-z][a-z]-\\d\\d at \\d\\d:\\d\\d [AP]M\\s+Page 1", "Private Sub cmdTotal_Click\\(\\)",
          "Attribute VB_Name = \"MainFrm\""},
         {"Begin VB\\.Form", "INDEX", "Caption\\s+=\\s+\"Order Desk\""}},
        {"orders.bas.pdf", 1, {"orders\\.bas \\(OrderDesk\\.vbp\\)", "Function UnitPrice"}, {}},
        {"report.bas.pdf", 1, {"report\\.bas \\(OrderDesk\\.vbp\\)"}, {}}}},
      {"form definitions, title and 24-hour clock",
       "-o out --form-definitions --title ' Order Desk ' --24h " + Vbp() + " mainfrm.frm",
       {{"mainfrm.frm.pdf",
         2,
         {"VERSION 4\\.00", "Begin VB\\.Form MainFrm", "Saved: \\S+ at \\d\\d:\\d\\d\\s+Order Desk\n",
          "Private Sub cmdTotal_Click"},
         {" [AP]M"}}}},
      {"index",
       "-o out --index " + Vbp() + " MainFrm.frm",
       {{"mainfrm.frm.pdf", 2, {"INDEX", "cmdTotal_Click\\s+1\n", "Form_Load\\s+1\n"}, {}}}},
      {"one file to a PDF path, landscape Letter",
       "-o out/orders.pdf --paper letter --landscape " + Vbp() + " orders.bas",
       {{"orders.pdf", 1, {"orders\\.bas \\(OrderDesk\\.vbp\\)"}, {}}},
       "792 x 612"},
      {"VB3 project",
       "-o out " + ShellQuoted((m_root / "vb3" / "TALLY.MAK").string()),
       {{"main.frm.pdf", 1, {"main\\.frm \\(TALLY\\.MAK\\)"}, {"Begin Form"}}, {"util.bas.pdf", 1, {"util\\.bas \\(TALLY\\.MAK\\)"}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Out());
    const Outcome o = Run(c.args);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(Out())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, c.pdfs.size());
    for (const Expected& pdf : c.pdfs) {
      SCOPED_TRACE(pdf.file);
      const std::string path = Out(pdf.file);
      ASSERT_TRUE(fs::exists(path));
      EXPECT_NE(o.out.find(" to out/" + pdf.file + "\n"), std::string::npos) << o.out;
      EXPECT_EQ(Pages(path), pdf.pages);
      EXPECT_EQ(PageSize(path), c.pageSize.empty() ? a4 : c.pageSize);
      const std::string text = Text(path);
      for (const std::string& pattern : pdf.present) EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << pattern << "\n" << text;
      for (const std::string& pattern : pdf.absent) EXPECT_FALSE(std::regex_search(text, std::regex(pattern))) << pattern;
      // Every font is embedded, and the code font is the one Courier New resolves to.
      const std::string fonts = CaptureOutput("pdffonts " + ShellQuoted(path));
      EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
      EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
      EXPECT_FALSE(std::regex_search(fonts, std::regex("\\s(no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\n"))) << fonts;
    }
  }
}

TEST_F(PrintCliTest, LongAndOddLinesPrintWhole) {
  std::string source = "Attribute VB_Name = \"Odd\"\r\n";
  source += "Sub Long ()\r\n";
  source += "    s = \"" + std::string(300, 'x') + "\" ' end\r\n";
  source += "    t = \"\x80uro \xE9t\xE9\"\r\n";
  source += "End Sub\r\n";
  WriteBytes((m_root / "odd.bas").string(), source);
  WriteBytes((m_root / "odd.vbp").string(), "Module=Odd; odd.bas\r\n");
  const Outcome o = Run("-o out --code-font 'No Such Font 42' " + ShellQuoted((m_root / "odd.vbp").string()));
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string text = Text(Out("odd.bas.pdf"));
  std::string letters;
  for (char c : text) {
    if (c == 'x') letters += c;
  }
  EXPECT_EQ(letters.size(), 300u);  // wrapped, nothing lost
  EXPECT_NE(text.find("\u20ACuro \u00E9t\u00E9"), std::string::npos) << text;
}

TEST_F(PrintCliTest, FailuresAreReportedAndTheOtherFilesStillPrint) {
  WriteBytes((m_root / "bad.ini").string(), "[Options]\r\nCodeSize=500\r\n");
  WriteBytes((m_root / "vb4" / "missing.vbp").string(),
             "Form=Gone.frm\r\nModule=Orders; Orders.bas\r\nModule=Bin; bin.bas\r\n");
  WriteBytes((m_root / "vb4" / "bin.bas").string(), std::string("x\0y", 3));
  struct Case {
    std::string name;
    std::string args;
    std::string ini;
    int code;
    std::string message;
    std::vector<std::string> files;  // the files out/ must hold afterwards
  };
  const std::vector<Case> cases = {
      {"one PDF path for three files", "-o out/all.pdf " + Vbp(), "", 2, "3 listings are printed (give a directory)", {}},
      {"PDF and printer", "-o out --printer P " + Vbp(), "", 2, "-o and --printer cannot be used together", {}},
      {"absurd size", "-o out --code-size 0 " + Vbp(), "", 2, "--code-size needs a number of points from 1 to 127", {}},
      {"unknown paper", "-o out --paper b9 " + Vbp(), "", 2, "--paper needs one of", {}},
      {"absurd size in the options file", "-o out " + Vbp(), (m_root / "bad.ini").string(), 2,
       "a font size of 500 points is outside 1 to 127", {}},
      {"unknown FILE", "-o out " + Vbp() + " nosuch.frm", "", 2, "nosuch.frm: not a form or module of", {}},
      {"missing and binary sources", "-o out " + ShellQuoted((m_root / "vb4" / "missing.vbp").string()), "", 2,
       "gone.frm: cannot locate source file: No such file or directory", {"orders.bas.pdf"}},
      {"missing project", "-o out " + ShellQuoted((m_root / "none.vbp").string()), "", 2, "none.vbp", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Out());
    const Outcome o = Run(c.args, c.ini);
    EXPECT_EQ(o.code, c.code);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    std::vector<std::string> files;
    if (fs::exists(Out())) {
      for (const auto& entry : fs::directory_iterator(Out())) files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, c.files);
  }
  const Outcome binary = Run("-o out " + ShellQuoted((m_root / "vb4" / "missing.vbp").string()));
  EXPECT_NE(binary.err.find("bin.bas: cannot read: not a text file"), std::string::npos) << binary.err;
}

TEST_F(PrintCliTest, AnUnwritableOutputDirectoryIsAnError) {
  fs::create_directories(Out());
  ::chmod(Out().c_str(), 0555);
  std::string prefix;
  if (::geteuid() == 0) {
    // Root writes anywhere: run the program as a user the modes bind.
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + ShellQuoted(m_root.string())).c_str()), 0);
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  const Outcome o = Run("-o out " + Vbp() + " orders.bas", "", prefix);
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("out/orders.bas.pdf: cannot write: Permission denied"), std::string::npos) << o.err;
  EXPECT_TRUE(fs::is_empty(Out()));
}

TEST_F(PrintCliTest, NoPrinterIsAClearError) {
  const Outcome o = Run("--printer 'No Such Printer 42' " + Vbp());
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("No Such Printer 42: cannot print: no such printer"), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
}

}  // namespace
}  // namespace lw
