// `linewright print` end to end: the real program writes PDF files, read back
// with poppler's pdftotext, pdfinfo and pdffonts.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/text.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

using testing::CaptureOutput;
using testing::ShellQuoted;
using testing::TempDir;
using testing::ReadBytes;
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
       {{"MainFrm.frm.pdf",
         1,
         {"MainFrm\\.frm \\(OrderDesk\\.vbp\\)\\s+Saved: \\d\\d-[A-Z][a-z][a-z]-\\d\\d at \\d\\d:\\d\\d [AP]M",
          "\\d\\d-[A-Z][a-z][a-z]-\\d\\d at \\d\\d:\\d\\d [AP]M\\s+Page 1", "Private Sub cmdTotal_Click\\(\\)",
          "Attribute VB_Name = \"MainFrm\""},
         {"Begin VB\\.Form", "INDEX", "Caption\\s+=\\s+\"Order Desk\""}},
        {"Orders.bas.pdf", 1, {"Orders\\.bas \\(OrderDesk\\.vbp\\)", "Function UnitPrice"}, {}},
        {"Report.bas.pdf", 1, {"Report\\.bas \\(OrderDesk\\.vbp\\)"}, {}}}},
      {"form definitions, title and 24-hour clock",
       "-o out --form-definitions --title ' Order Desk ' --24h " + Vbp() + " mainfrm.frm",
       {{"MainFrm.frm.pdf",
         2,
         {"VERSION 4\\.00", "Begin VB\\.Form MainFrm", "Saved: \\S+ at \\d\\d:\\d\\d\\s+Order Desk\n",
          "Private Sub cmdTotal_Click"},
         {" [AP]M"}}}},
      {"index",
       "-o out --index " + Vbp() + " MainFrm.frm",
       {{"MainFrm.frm.pdf", 2, {"INDEX", "cmdTotal_Click \\.+ 1 +Form_Load \\.+ 1\n"}, {}}}},
      {"one file to a PDF path, landscape Letter",
       "-o out/orders.pdf --paper letter --landscape " + Vbp() + " orders.bas",
       {{"orders.pdf", 1, {"Orders\\.bas \\(OrderDesk\\.vbp\\)"}, {}}},
       "792 x 612"},
      // Every code member of a VB6 project; each leaves its definition
      // section out (a class its BEGIN ... END header).
      {"VB6 classes, user controls and property pages",
       "-o out " + ShellQuoted((m_root / "vb6" / "Controls" / "GridCtl.vbp").string()),
       {{"cCell.cls.pdf", 1, {"cCell\\.cls \\(GridCtl\\.vbp\\)", "Attribute VB_Name = \"cCell\"", "Public Function Width"},
         {"VERSION 1\\.0 CLASS", "MultiUse", "BEGIN"}},
        {"ctlGrid.ctl.pdf", 1, {"Attribute VB_Name = \"ctlGrid\"", "Public Property Get Rows"},
         {"Begin VB\\.UserControl", "MS Sans Serif", "EndProperty"}},
        {"ppGrid.pag.pdf", 1, {"Private Sub PropertyPage_ApplyChanges"}, {"Begin VB\\.PropertyPage"}}}},
      {"VB6 definitions asked for",
       "-o out --form-definitions " + ShellQuoted((m_root / "vb6" / "App" / "Inventory.vbp").string()) + " cStock.cls",
       {{"cStock.cls.pdf", 1, {"VERSION 1\\.0 CLASS", "BEGIN", "MultiUse = -1", "Public Property Let Quantity"}, {}}}},
      {"VB3 project",
       "-o out " + ShellQuoted((m_root / "vb3" / "TALLY.MAK").string()),
       {{"MAIN.FRM.pdf", 1, {"MAIN\\.FRM \\(TALLY\\.MAK\\)"}, {"Begin Form"}}, {"UTIL.BAS.pdf", 1, {"UTIL\\.BAS \\(TALLY\\.MAK\\)"}, {}}}},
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
      {"PDF and printer", "-o out --printer P " + Vbp(), "", 2, "-o and --printer cannot be used together", {}},
      {"absurd size", "-o out --code-size 0 " + Vbp(), "", 2, "--code-size needs a number of points from 1 to 127", {}},
      {"unknown paper", "-o out --paper b9 " + Vbp(), "", 2, "--paper needs one of", {}},
      {"absurd jobs", "-o out --jobs 0 " + Vbp(), "", 2, "--jobs needs a number from 1 to 64", {}},
      {"absurd size in the options file", "-o out " + Vbp(), (m_root / "bad.ini").string(), 2,
       "a font size of 500 points is outside 1 to 127", {}},
      {"unknown FILE", "-o out " + Vbp() + " nosuch.frm", "", 2, "nosuch.frm: not a file of the project", {}},
      {"missing and binary sources", "-o out " + ShellQuoted((m_root / "vb4" / "missing.vbp").string()), "", 2,
       "Gone.frm: cannot locate source file: No such file or directory", {"Orders.bas.pdf"}},  // as the project spells it
      {"missing and binary sources in one file", "-o out/all.pdf " + ShellQuoted((m_root / "vb4" / "missing.vbp").string()),
       "", 2, "bin.bas: cannot read: not a text file", {"all.pdf"}},
      {"nothing to put in one file", "-o out/none.pdf " + ShellQuoted((m_root / "vb4" / "missing.vbp").string()) + " gone.frm",
       "", 2, "out/none.pdf: cannot write: no listing to write", {}},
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

// Listings laid out on workers: the same lines in the same order, and the
// same files, whatever the number of workers; only the print time, which
// the creation date and the file's identifier follow, may differ between
// two runs.
TEST_F(PrintCliTest, EveryNumberOfJobsPrintsTheSame) {
  std::string project;
  for (int k = 0; k < 21; ++k) {
    const std::string name = "Mod" + std::to_string(k) + ".bas";
    std::string text;
    for (int i = 0; i <= k * 40; ++i) text += "Sub P" + std::to_string(i) + " ()\r\nEnd Sub\r\n";
    WriteBytes((m_root / name).string(), text);
    project += "Module=M" + std::to_string(k) + "; " + name + "\r\n";
  }
  WriteBytes((m_root / "many.vbp").string(), project);
  // The footers show the minute of printing: two runs that straddle a
  // minute are made again.
  const auto minute = [] { return std::time(nullptr) / 60; };
  Outcome one;
  Outcome five;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = minute();
    fs::remove_all(m_root / "one");
    fs::remove_all(m_root / "five");
    one = Run("-o one --jobs 1 --index many.vbp");
    five = Run("-o five --jobs 5 --index many.vbp");
    if (minute() == before) break;
  }
  ASSERT_EQ(one.code, 0) << one.err;
  ASSERT_EQ(five.code, 0) << five.err;
  EXPECT_EQ(std::regex_replace(five.out, std::regex(" to five/"), " to one/"), one.out);
  const std::regex timed("/CreationDate \\([^)]*\\)|/ID \\[[^\\]]*\\]");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(m_root / "one")) {
    SCOPED_TRACE(entry.path().string());
    ++files;
    const std::string bytes = ReadBytes(entry.path().string());
    EXPECT_EQ(std::regex_replace(ReadBytes((m_root / "five" / entry.path().filename()).string()), timed, ""),
              std::regex_replace(bytes, timed, ""));
  }
  EXPECT_EQ(files, 21);
}

// One PDF for a project: every listing from a new page with its own page
// numbers, an outline of the files and their procedures at their pages, and
// the index lines linking to those pages; qpdf finds nothing wrong with it.
TEST_F(PrintCliTest, OneFileHoldsEveryListingWithAnOutline) {
  if (std::system("command -v qpdf >/dev/null") != 0) GTEST_SKIP() << "qpdf is not installed";
  const Outcome o = Run("--index -o out/desk.pdf " + Vbp());
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string pdf = Out("desk.pdf");
  EXPECT_EQ(o.out, "MainFrm.frm: 2 pages to out/desk.pdf\nOrders.bas: 2 pages to out/desk.pdf\n"
                   "Report.bas: 2 pages to out/desk.pdf\n");
  ASSERT_EQ(Pages(pdf), 6);
  EXPECT_EQ(std::system(("qpdf --check " + ShellQuoted(pdf) + " >/dev/null 2>&1").c_str()), 0);
  const std::string third = CaptureOutput("pdftotext -f 3 -l 3 -layout " + ShellQuoted(pdf) + " -");
  EXPECT_TRUE(std::regex_search(third, std::regex("Orders\\.bas \\(OrderDesk\\.vbp\\)")));
  EXPECT_TRUE(std::regex_search(third, std::regex("Page 1\n"))) << third;

  // The outline as qpdf reads it back: each file after its procedures (JSON
  // lists a parent's title after its kids), each at its page.
  const std::string outline = CaptureOutput("qpdf --json=2 --json-key=outlines " + ShellQuoted(pdf));
  std::vector<std::string> titles;
  std::vector<int> pages;
  const std::regex title("\"title\": \"([^\"]*)\"");
  const std::regex page("\"destpageposfrom1\": (\\d+)");
  for (std::sregex_iterator it(outline.begin(), outline.end(), title), end; it != end; ++it) titles.push_back((*it)[1]);
  for (std::sregex_iterator it(outline.begin(), outline.end(), page), end; it != end; ++it) {
    pages.push_back(std::stoi((*it)[1]));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"cmdTotal_Click", "Form_Load", "MainFrm.frm", "UnitPrice", "AddOrder",
                                              "OrderTotal", "Orders.bas", "ShowOrders", "Percent", "Report.bas"}))
      << outline;
  EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 3, 3, 3, 3, 5, 5, 5}));
  const std::string objects = CaptureOutput("qpdf --json=2 --json-key=qpdf " + ShellQuoted(pdf));
  std::size_t links = 0;
  for (std::size_t at = objects.find("\"/Link\""); at != std::string::npos; at = objects.find("\"/Link\"", at + 1)) {
    ++links;
  }
  EXPECT_EQ(links, 7u);  // one per index line
}

// Outline: the bookmarks of pdf as qpdf reads them back, each
// "DEPTH TITLE @PAGE" (DEPTH 0 at the top), a parent after its kids.
std::vector<std::string> Outline(const std::string& pdf) {
  const std::string json = CaptureOutput("qpdf --json=2 --json-key=outlines " + ShellQuoted(pdf));
  std::vector<std::string> bookmarks;
  std::map<std::size_t, std::string> pages;  // by indentation: the page last read there
  const std::regex field("\n( *)\"(title|destpageposfrom1)\": \"?([^\"\n,]*)");
  for (std::sregex_iterator it(json.begin(), json.end(), field), end; it != end; ++it) {
    const std::size_t indent = (*it)[1].length();
    if ((*it)[2] == "destpageposfrom1") {
      pages[indent] = (*it)[3];
    } else {
      bookmarks.push_back(std::to_string((indent - 6) / 4) + " " + std::string((*it)[3]) + " @" + pages[indent]);
    }
  }
  return bookmarks;
}

std::string Title(const std::string& pdf) {
  std::smatch match;
  const std::string info = CaptureOutput("pdfinfo " + ShellQuoted(pdf) + " 2>/dev/null");
  if (!std::regex_search(info, match, std::regex("Title:\\s+([^\\n]*)"))) return "";
  return match[1];
}

// A project's one file is titled as the project (or as --title says); a
// group's has a bookmark per project, at its first page, above its files.
TEST_F(PrintCliTest, OneFileIsTitledAsItsProjectAndAGroupsHasABookmarkPerProject) {
  if (std::system("command -v qpdf >/dev/null") != 0) GTEST_SKIP() << "qpdf is not installed";
  const std::string group = ShellQuoted((m_root / "vb6" / "Inventory.vbg").string());
  struct Case {
    std::string args;
    std::string title;
    std::vector<std::string> outline;  // the levels of projects and files (the procedures' left out)
  };
  const std::vector<std::string> desk = {"0 MainFrm.frm @1", "0 Orders.bas @2", "0 Report.bas @3"};
  // Listed with their files first: a parent follows its kids.
  const std::vector<std::string> inventory = {
      "1 cStock.cls @1", "1 frmMain.frm @2", "1 modMain.bas @3", "1 docStock.dob @4", "0 Inventory.vbp @1",
      "1 cCell.cls @5",  "1 ppGrid.pag @6",  "1 ctlGrid.ctl @7",  "0 GridCtl.vbp @5"};
  const std::vector<Case> cases = {
      {Vbp(), "OrderDesk.vbp", desk},
      {"--title 'Order Desk' " + Vbp(), "Order Desk", desk},
      {group, "Inventory.vbg", inventory},
      {"--title Stock " + group, "Stock", inventory},
      // One project's files of a group: no project level.
      {group + " cCell.cls ctlGrid.ctl", "Inventory.vbg", {"0 cCell.cls @1", "0 ctlGrid.ctl @2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove_all(Out());
    const Outcome o = Run("-o out/one.pdf " + c.args);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(Title(Out("one.pdf")), c.title);
    std::vector<std::string> files;
    const char deepest = c.outline.front()[0];
    for (const std::string& bookmark : Outline(Out("one.pdf"))) {
      if (bookmark[0] <= deepest) files.push_back(bookmark);
    }
    EXPECT_EQ(files, c.outline);
  }
}

// Word: a word of a PDF page with its box, in points from the top left.
struct Word {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};
struct PageWords {
  double width = 0, height = 0;
  std::vector<Word> words;
};

// Words reads the words of every page of pdf with pdftotext -bbox.
std::vector<PageWords> Words(const std::string& pdf) {
  const std::string html = CaptureOutput("pdftotext -bbox " + ShellQuoted(pdf) + " - 2>/dev/null");
  std::vector<PageWords> pages;
  const std::regex item("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                        "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      pages.push_back(PageWords{std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty()) {
      std::string text = m[7];
      for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&apos;", "'"}, {"&quot;", "\""},
                                              {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
          text.replace(at, entity.size(), character);
        }
      }
      pages.back().words.push_back(Word{std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6]), text});
    }
  }
  return pages;
}

// A class of property, Friend and Static procedures, some declared over
// continued lines: each is in the outline and the index, and Declare is not.
TEST_F(PrintCliTest, PropertyAndFriendProceduresAreInTheOutlineAndTheIndex) {
  if (std::system("command -v qpdf >/dev/null") != 0) GTEST_SKIP() << "qpdf is not installed";
  const fs::path proj = m_root / "props";
  fs::create_directories(proj);
  WriteBytes((proj / "cProps.cls").string(),
             "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\nAttribute VB_Name = \"cProps\"\r\n"
             "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"
             "Public Property Get Value() As Long\r\nEnd Property\r\n"
             "Public Property Let Value(ByVal v As Long)\r\nEnd Property\r\n"
             "Friend Property Set Owner(ByVal o As Object)\r\nEnd Property\r\n"
             "Friend Sub Attach(ByVal o As Object)\r\nExit Sub\r\nEnd Sub\r\n"
             "Private Static Function Counter%()\r\nEnd Function\r\n"
             "Friend Function Wide(ByVal a As Long, _\r\n    ByVal b As Long) As Long\r\nEnd Function\r\n"
             "Private Sub _\r\n    Spread()\r\nEnd Sub\r\n");
  WriteBytes((proj / "P.vbp").string(), "Class=cProps; cProps.cls\r\n");
  const Outcome o = Run("--index -o out/props.pdf " + ShellQuoted((proj / "P.vbp").string()));
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string pdf = Out("props.pdf");
  EXPECT_EQ(std::system(("qpdf --check " + ShellQuoted(pdf) + " >/dev/null 2>&1").c_str()), 0);
  const std::string outline = CaptureOutput("qpdf --json=2 --json-key=outlines " + ShellQuoted(pdf));
  std::vector<std::string> titles;
  const std::regex title("\"title\": \"([^\"]*)\"");
  for (std::sregex_iterator it(outline.begin(), outline.end(), title), end; it != end; ++it) titles.push_back((*it)[1]);
  EXPECT_EQ(titles, (std::vector<std::string>{"Value (Get)", "Value (Let)", "Owner (Set)", "Attach", "Counter%", "Wide",
                                              "Spread", "cProps.cls"}))
      << outline;
  const std::string index = CaptureOutput("pdftotext -f 2 -l 2 -layout " + ShellQuoted(pdf) + " -");
  for (const char* entry : {"Attach", "Counter%", "Owner \\(Set\\)", "Spread", "Value \\(Get\\)", "Value \\(Let\\)",
                            "Wide"}) {
    EXPECT_TRUE(std::regex_search(index, std::regex(std::string("(^|\\s)") + entry + " \\.+ 1(\\s|$)"))) << entry << "\n" << index;
  }
  EXPECT_EQ(index.find("GetTickCount"), std::string::npos);

  // Each procedure's bookmark opens its page at the declaration's line (the
  // file's at the page's top): the top of a word that starts the line.
  std::vector<double> tops;
  const std::regex dest("\"/XYZ\",\\s*[-0-9.]+,\\s*([-0-9.]+)");
  for (std::sregex_iterator it(outline.begin(), outline.end(), dest), end; it != end; ++it) tops.push_back(std::stod((*it)[1]));
  ASSERT_EQ(tops.size(), 8u) << outline;
  const std::vector<PageWords> pages = Words(pdf);
  ASSERT_FALSE(pages.empty());
  EXPECT_DOUBLE_EQ(tops[0], pages[0].height);
  for (std::size_t i = 1; i < tops.size(); ++i) {
    SCOPED_TRACE(titles[i - 1]);
    const double y = pages[0].height - tops[i];
    EXPECT_TRUE(std::any_of(pages[0].words.begin(), pages[0].words.end(), [y](const Word& w) {
      return std::abs(w.yMin - y) < 0.5 && (w.text == "Public" || w.text == "Private" || w.text == "Friend");
    })) << y;
    if (i > 1) {
      EXPECT_GT(tops[i - 1], tops[i]);
    }
  }
}

// Lines: the words of a page's body in lines, top to bottom, each left to
// right (words whose tops are within half a point share a line).
std::vector<std::vector<Word>> Lines(const PageWords& page) {
  std::vector<Word> words = page.words;
  std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return std::abs(a.yMin - b.yMin) > 0.5 ? a.yMin < b.yMin : a.xMin < b.xMin;
  });
  std::vector<std::vector<Word>> lines;
  for (const Word& w : words) {
    if (lines.empty() || std::abs(lines.back().front().yMin - w.yMin) > 0.5) lines.emplace_back();
    lines.back().push_back(w);
  }
  return lines;
}

// Long declarations of every kind, wrapped on A5 in a large code font: the
// keywords and the name (with its "(") end the first printed line together,
// and the parameters go on on the next; a name too long for one line with
// its keywords is never cut, whatever the size.
TEST_F(PrintCliTest, WrappedDeclarationsKeepTheirKeywordsWithTheirNames) {
  const fs::path proj = m_root / "decl";
  fs::create_directories(proj);
  const std::vector<std::string> kinds = {"Sub", "Function", "Public Sub", "Public Function", "Private Sub",
                                          "Friend Function", "Global Sub", "Public Property Get", "Public Property Let",
                                          "Friend Property Set", "Private Static Function", "Static Friend Sub"};
  const std::string words = "ProcessTheIncomingRequestQueueForTheServerNow";
  struct Case {
    std::string codeSize;
    std::size_t head;  // characters of keywords, name and "(": the first printed line's
  };
  // A5's text is 275.5 points wide: 45 characters of 6 points at 10 points,
  // 32 of 8.4 at 14; "(ByVal" passes the edge after each head.
  for (const Case& c : std::vector<Case>{{"10", 42}, {"14", 29}}) {
    SCOPED_TRACE(c.codeSize);
    std::string source = "Attribute VB_Name = \"Decl\"\r\n";
    std::vector<std::string> names;
    for (const std::string& kind : kinds) {
      names.push_back(words.substr(0, c.head - kind.size() - 2));
      source += kind + " " + names.back() + "(ByVal first As Long, ByVal second As String)\r\nEnd Sub\r\n";
    }
    WriteBytes((proj / "Decl.bas").string(), source);
    WriteBytes((proj / "Decl.vbp").string(), "Module=Decl; Decl.bas\r\n");
    fs::remove_all(Out());
    const Outcome o = Run("--paper a5 --code-size " + c.codeSize + " -o out " + ShellQuoted((proj / "Decl.vbp").string()));
    ASSERT_EQ(o.code, 0) << o.err;
    std::vector<std::vector<Word>> lines;
    for (const PageWords& page : Words(Out("Decl.bas.pdf"))) {
      for (std::vector<Word>& line : Lines(page)) lines.push_back(std::move(line));
    }
    std::size_t found = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      std::string text;
      for (const Word& w : lines[i]) text += (text.empty() ? "" : " ") + w.text;
      const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const std::string& k) {
        return text.starts_with(k + " ") && !text.starts_with("Public Property") == !k.starts_with("Public Property");
      });
      if (kind == kinds.end() || text.starts_with("Attribute")) continue;
      const std::string& name = names[static_cast<std::size_t>(kind - kinds.begin())];
      SCOPED_TRACE(text);
      if (!text.starts_with(*kind + " " + name)) continue;  // a shorter kind of the same start
      ++found;
      EXPECT_EQ(text, *kind + " " + name + "(");
      EXPECT_EQ(lines[i + 1].front().text, "ByVal");
    }
    EXPECT_EQ(found, kinds.size());
  }

  // A name that no line holds with its keywords: they stay alone and the
  // name goes whole to the next line (39 characters, 770 twips in).
  const std::string longName = words.substr(0, 36);
  WriteBytes((proj / "Decl.bas").string(), "Private Sub " + longName + "(ByVal first As Long)\r\nEnd Sub\r\n");
  fs::remove_all(Out());
  ASSERT_EQ(Run("--paper a5 --code-size 10 -o out " + ShellQuoted((proj / "Decl.vbp").string())).code, 0);
  const std::vector<PageWords> pages = Words(Out("Decl.bas.pdf"));
  ASSERT_FALSE(pages.empty());
  const std::vector<std::vector<Word>> lines = Lines(pages[0]);
  const auto declaration = std::find_if(lines.begin(), lines.end(), [](const std::vector<Word>& line) {
    return line.front().text == "Private";
  });
  ASSERT_NE(declaration, lines.end());
  ASSERT_NE(declaration + 1, lines.end());
  EXPECT_EQ(declaration->size(), 2u);
  EXPECT_EQ((declaration + 1)->front().text, longName + "(");
}

// Names as the user wrote them: each PDF file of a folder and each line of
// the run names the file as the disk spells it (its folder as the project
// does), a missing one as its project spells it; two files of one name get
// a number, their letter case ignored.
TEST_F(PrintCliTest, FilesAreNamedAsTheDiskOrTheProjectSpellsThem) {
  const fs::path proj = m_root / "spell";
  fs::create_directories(proj / "Lib");
  fs::create_directories(proj / "Other");
  const std::string body = "Attribute VB_Name = \"M\"\r\nSub Main()\r\nEnd Sub\r\n";
  WriteBytes((proj / "FrmMain.FRM").string(), "Attribute VB_Name = \"frmMain\"\r\n");
  WriteBytes((proj / "Lib" / "MyUtil.bas").string(), body);
  WriteBytes((proj / "Other" / "myUTIL.BAS").string(), body);
  WriteBytes((proj / "Spell.vbp").string(),
             "Form=frmMain.frm\r\nModule=Util; Lib\\MyUtil.bas\r\nModule=Other; Other\\MyUtil.bas\r\n"
             "Class=cGone; Gone\\cGone.cls\r\n");
  const Outcome o = Run("-o out " + ShellQuoted((proj / "Spell.vbp").string()));
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("/spell/Gone/cGone.cls: cannot locate source file: No such file or directory"), std::string::npos)
      << o.err;
  EXPECT_EQ(o.out,
            "FrmMain.FRM: 1 page to out/FrmMain.FRM.pdf\n"
            "Other\\myUTIL.BAS: 1 page to out/myUTIL.BAS.pdf\n"
            "Lib\\MyUtil.bas: 1 page to out/MyUtil.bas (2).pdf\n");
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(Out())) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"FrmMain.FRM.pdf", "myUTIL.BAS.pdf", "MyUtil.bas (2).pdf"}));
  // The header names the file as the run's line does.
  EXPECT_TRUE(std::regex_search(Text(Out("MyUtil.bas (2).pdf")), std::regex("Lib\\\\MyUtil\\.bas \\(Spell\\.vbp\\)")))
      << Text(Out("MyUtil.bas (2).pdf"));
}

// Listings that never break, read back from the PDF: header and footer
// words never overlap and stay on the paper, the body starts below the
// header and ends above the footer, no word passes the right margin or the
// body's bottom, comments keep a blank's width from their code, leading
// tabs indent, and no page is blank, over long names and titles, header
// sizes up to the largest, papers and both orientations. Header and footer
// words are told from the body's by their height: Arial's at the header
// size (1.117 em).
TEST_F(PrintCliTest, ListingsStayInsideThePageAndNeverOverlap) {
  const fs::path proj = m_root / "deep" / "proj";
  fs::create_directories(proj);
  fs::create_directories(m_root / "deep" / "src");
  std::string source = "Attribute VB_Name = \"Gdi\"\r\nSub Deep()\r\n";
  source += std::string(68, ' ') + "Call Something(" + std::string(170, 'a') + ")\r\n";
  source += std::string(64, ' ') + "' an aligned comment that goes on well past the end of the printed line, and more\r\n";
  source += "Dim total As Long ' a declaration\r\n";
  source += "\tIf total Then\r\n\t\ttotal = 0\r\n\tEnd If\r\nEnd Sub\r\n";
  for (int i = 0; i < 150; ++i) source += "x = " + std::to_string(i) + "\r\n";
  source += std::string(120, '\n');  // trailing blank lines
  WriteBytes((m_root / "deep" / "src" / "gdiplus_interface_module.bas").string(), source);
  WriteBytes((proj / "P.vbp").string(), "Module=Gdi; ..\\src\\gdiplus_interface_module.bas\r\n");
  const std::string vbp = ShellQuoted((proj / "P.vbp").string());
  const std::string title = ShellQuoted("A Project Title That Is Quite Long Indeed");
  struct Case {
    std::string name;
    std::string args;
    double headerSize;
    bool whole;  // the header and footer print whole, nothing left out
  };
  const std::string ellipsis = "\u2026";
  const std::vector<Case> cases = {
      {"portrait, a long title", "--title " + title, 10, true},
      {"landscape, 24-point header", "--landscape --header-size 24 --title " + title, 24, true},
      {"portrait, 24-point header", "--paper a4 --header-size 24 --title " + title, 24, true},
      {"A5, a long title", "--paper a5 --title " + title, 10, true},
      {"line numbers, page N of M", "--line-numbers --page-of-pages --header-size 14 --title " + title, 14, true},
      {"48-point header, page N of M", "--paper a4 --page-of-pages --header-size 48 --title " + title, 48, false},
      {"A5 landscape, 127-point header", "--paper a5 --landscape --header-size 127 --title " + title, 127, false},
  };
  constexpr double Margin = 72;      // 1440 twips, left and right
  constexpr double TopBottom = 50;   // 1000 twips
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Out());
    const Outcome o = Run("--index -o out/deep.pdf " + c.args + " " + vbp);
    ASSERT_EQ(o.code, 0) << o.err;
    const std::vector<PageWords> pages = Words(Out("deep.pdf"));
    ASSERT_GE(pages.size(), 4u);
    bool nameShown = false;
    std::vector<Word> first;  // the body words of every page
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const PageWords& page = pages[p];
      std::vector<Word> header;
      std::vector<Word> footer;
      std::vector<Word> body;
      for (const Word& w : page.words) {
        EXPECT_LE(w.xMax, page.width - Margin + 0.5) << "past the right margin: " << w.text << " on page " << p + 1;
        if (std::abs(w.yMax - w.yMin - 1.117 * c.headerSize) < 0.05) {
          EXPECT_GE(w.yMin, 0);
          EXPECT_LE(w.yMax, page.height);
          EXPECT_GE(w.xMin, Margin - 0.5) << w.text;
          (w.yMin < page.height / 2 ? header : footer).push_back(w);
          nameShown |= w.text.find("gdiplus_interface_module.bas") != std::string::npos;
          if (c.whole) {
            EXPECT_EQ(w.text.find(ellipsis), std::string::npos) << w.text << " on page " << p + 1;
          }
        } else {
          body.push_back(w);
          EXPECT_GE(w.yMin, TopBottom - 0.5) << w.text;
          EXPECT_LE(w.yMax, page.height - TopBottom + 0.5) << "below the body: " << w.text << " on page " << p + 1;
          // Only line numbers and the marks of lines moved left ("\u00AB3")
          // stand left of the margin, on the paper.
          if (w.xMin < Margin - 0.5) {
            EXPECT_TRUE(std::regex_match(w.text, std::regex("(\u00AB)?\\d+"))) << w.text;
            EXPECT_GE(w.xMin, 0) << w.text;
          }
        }
      }
      EXPECT_FALSE(header.empty());
      EXPECT_FALSE(footer.empty());
      EXPECT_FALSE(body.empty()) << "page " << p + 1 << " holds nothing but its header and footer";
      for (const Word& w : body) {
        for (const Word& h : header) EXPECT_GE(w.yMin, h.yMax - 0.5) << w.text << " under " << h.text << " on page " << p + 1;
        for (const Word& f : footer) EXPECT_LE(w.yMax, f.yMin + 0.5) << w.text << " over " << f.text << " on page " << p + 1;
      }
      for (std::vector<Word>* words : {&header, &footer}) {
        std::sort(words->begin(), words->end(), [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
        for (std::size_t i = 0; i < words->size(); ++i) {
          for (std::size_t j = i + 1; j < words->size(); ++j) {
            if (std::abs((*words)[i].yMin - (*words)[j].yMin) > 0.5) continue;  // another line
            EXPECT_GE((*words)[j].xMin, (*words)[i].xMax - 0.01)
                << (*words)[i].text << " overlaps " << (*words)[j].text << " on page " << p + 1;
          }
        }
      }
      // "Page N of M" counts the pages there are.
      for (std::size_t i = 0; i + 1 < footer.size(); ++i) {
        if (footer[i].text == "of") {
          EXPECT_EQ(footer[i + 1].text, std::to_string(pages.size()));
        }
      }
      first.insert(first.end(), body.begin(), body.end());
    }
    EXPECT_EQ(nameShown, c.whole);

    // The comment keeps a blank (6 points in 10-point Courier New) from its
    // code; tab-indented lines keep their structure.
    const auto find = [&first](const std::string& text) {
      return std::find_if(first.begin(), first.end(), [&text](const Word& w) { return w.text == text; });
    };
    const auto longWord = find("Long");
    ASSERT_NE(longWord, first.end());
    const auto quote = std::find_if(longWord, first.end(), [](const Word& w) { return w.text == "'"; });
    ASSERT_NE(quote, first.end());
    EXPECT_GE(quote->xMin - longWord->xMax, 6 - 0.1);
    const auto ifWord = find("If");
    const auto zero = find("0");
    ASSERT_NE(ifWord, first.end());
    ASSERT_NE(zero, first.end());
    EXPECT_NEAR(ifWord->xMin, Margin + 4 * 6, 0.5);
  }
}

// GeneratedProject writes name.vbp with modules of the given line counts
// (Sub blocks with numbered statements) into root; returns its path.
std::string GeneratedProject(const fs::path& root, const std::string& name, const std::vector<int>& lines) {
  std::string project;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string file = name + std::to_string(k) + ".bas";
    std::string text = "Attribute VB_Name = \"" + name + std::to_string(k) + "\"\r\n";
    for (int i = 0; i < lines[k]; ++i) {
      if (i % 40 == 0) text += "Sub Step" + std::to_string(i) + " ()\r\n";
      text += "    total = total + " + std::to_string(i * 7919 % 100003) + " ' running sum " + std::to_string(i) + "\r\n";
      if (i % 40 == 39) text += "End Sub\r\n";
    }
    WriteBytes((root / file).string(), text);
    project += "Module=" + name + std::to_string(k) + "; " + file + "\r\n";
  }
  WriteBytes((root / (name + ".vbp")).string(), project);
  return (root / (name + ".vbp")).string();
}

// Printed: the files the run's stdout says it wrote ("NAME: N pages to FILE").
std::set<std::string> Printed(const std::string& out) {
  std::set<std::string> files;
  const std::regex line(": \\d+ pages? to (.*)");
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) files.insert((*it)[1]);
  return files;
}

bool PassesQpdfCheck(const std::string& pdf) {
  return std::system(("qpdf --check " + ShellQuoted(pdf) + " >/dev/null 2>&1").c_str()) == 0;
}

// HiddenFiles: the names below dir that begin with ".".
std::vector<std::string> HiddenFiles(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().string());
  }
  return names;
}

// A disk nearly full: each run either succeeds with every PDF whole under
// its name, or fails with the system's reason and leaves no file of a failed
// listing under its name (an older one stays as it was), and never a
// temporary file. Needs a small tmpfs, which only a privileged run may mount.
TEST_F(PrintCliTest, ANearlyFullDiskNeverLeavesABrokenPdfUnderItsName) {
  if (std::system("command -v qpdf >/dev/null") != 0) GTEST_SKIP() << "qpdf is not installed";
  const fs::path disk = m_root / "disk";
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  ::umount2(disk.c_str(), MNT_DETACH);
  const std::string many = GeneratedProject(m_root, "many", {300, 900, 150, 1200, 600, 40});
  const std::string one = GeneratedProject(m_root, "long", {2500});
  struct Case {
    std::string name;
    std::string output;   // below the disk
    std::string project;
    std::string old;      // a file there before, under a listing's name
  };
  const std::vector<Case> cases = {
      {"all listings in one file", "one.pdf", many, "one.pdf"},
      {"a file per listing", "out", many, "out/many3.bas.pdf"},
      {"one long listing to its file", "out", one, "out/long0.bas.pdf"},
  };
  const std::string oldBytes = "%PDF-1.4 an older listing\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int succeeded = 0;
    int failed = 0;
    for (int kilobytes = 80; kilobytes <= 640; kilobytes += 80) {
      SCOPED_TRACE(std::to_string(kilobytes) + " KB");
      ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, ("size=" + std::to_string(kilobytes) + "k").c_str()), 0);
      fs::create_directories((disk / c.old).parent_path());
      WriteBytes((disk / c.old).string(), oldBytes);
      const Outcome o = Run("-o " + ShellQuoted((disk / c.output).string()) + " " + ShellQuoted(c.project));
      const std::set<std::string> printed = Printed(o.out);
      std::vector<std::string> broken;
      bool oldKept = false;
      for (const auto& entry : fs::recursive_directory_iterator(disk)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
        const std::string path = entry.path().string();
        if (printed.count(path) == 0 && path == (disk / c.old).string() && ReadBytes(path) == oldBytes) {
          oldKept = true;  // its listing was not written: the older file stays
          continue;
        }
        if (printed.count(path) == 0) broken.push_back(path + " (not printed, yet there)");
        if (!PassesQpdfCheck(path)) broken.push_back(path);
      }
      const std::vector<std::string> hidden = HiddenFiles(disk);
      ::umount2(disk.c_str(), MNT_DETACH);
      EXPECT_EQ(broken, std::vector<std::string>{});
      EXPECT_EQ(hidden, std::vector<std::string>{});
      if (o.code == 0) {
        ++succeeded;
        EXPECT_FALSE(oldKept);
      } else {
        ++failed;
        EXPECT_EQ(o.code, 2) << o.err;
        EXPECT_NE(o.err.find("cannot write: No space left on device"), std::string::npos) << o.err;
      }
    }
    // The sizes reach from too small to enough.
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(failed, 0);
  }
}

// Runs killed at any moment leave no temporary file behind (or the next run
// removes what they left), and the next run writes whole files.
TEST_F(PrintCliTest, KilledRunsLeaveNoTemporaryFiles) {
  if (std::system("command -v qpdf >/dev/null") != 0) GTEST_SKIP() << "qpdf is not installed";
  const std::string many = GeneratedProject(m_root, "many", {300, 900, 150, 1200, 600, 40, 2000, 700});
  for (const std::string output : {"one.pdf", "folder"}) {
    SCOPED_TRACE(output);
    const fs::path out = m_root / "killed";
    fs::remove_all(out);
    fs::create_directory(out);
    const std::string command = "env LINEWRIGHT_INI=" + ShellQuoted((m_root / "absent.ini").string()) + " " +
                                ShellQuoted(LW_LINEWRIGHT_BIN) + " print -o " + ShellQuoted((out / output).string()) +
                                " " + ShellQuoted(many) + " >/dev/null 2>&1";
    // Kills from the start of a run to its end, a few milliseconds apart.
    for (int kill = 0; kill < 16; ++kill) {
      const std::string delay = "0." + std::string(kill < 10 ? "0" : "") + std::to_string(kill * 12 / 10 + kill % 3);
      const std::string script = command + " & pid=$!; sleep " + delay + "; kill -9 $pid 2>/dev/null; wait $pid";
      std::system(("sh -c " + ShellQuoted(script) + " >/dev/null 2>&1").c_str());
    }
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(HiddenFiles(out), std::vector<std::string>{});
    int pdfs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.path().extension() != ".pdf") continue;
      ++pdfs;
      EXPECT_TRUE(PassesQpdfCheck(entry.path().string())) << entry.path();
    }
    EXPECT_EQ(pdfs, output == "one.pdf" ? 1 : 8);
  }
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
  EXPECT_NE(o.err.find("out/Orders.bas.pdf: cannot write: Permission denied"), std::string::npos) << o.err;
  EXPECT_TRUE(fs::is_empty(Out()));
}

TEST_F(PrintCliTest, NoPrinterIsAClearError) {
  const Outcome o = Run("--printer 'No Such Printer 42' " + Vbp());
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("No Such Printer 42: cannot print: no such printer"), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
}


// One small module per code page, with a comment and a string in its
// language; the bytes were made with iconv from the UTF-8 text beside them.
struct CodePageFixture {
  std::string name;
  std::string codePage;       // --codepage's value; empty: none given
  std::string comment;        // bytes
  std::string literal;        // bytes
  std::string commentText;    // what the listing must show
  std::string literalText;
  bool fallback;              // Courier New lacks some of it
};

const std::vector<CodePageFixture>& CodePageFixtures() {
  static const std::vector<CodePageFixture> fixtures = {
      {"western", "", "' Gr\xFC\xDF" "e, caf\xE9 \x96 10 \x80", "\xAB na\xEFve \xBB", "' Grüße, café – 10 €", "« naïve »",
       false},
      // 表 and ソ end in 0x5C, the backslash; ｶﾀｶﾅ are single bytes.
      {"japanese", "932",
       "' \x8D\x87\x8Cv\x82\xF0\x8Cv\x8EZ\x82\xB7\x82\xE9\x81i\x95\\\x8E\xA6\x81" "E\x83\\\x83t\x83g \xB6\xC0\xB6\xC5\x81j",
       "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81" "A\x90\xA2\x8A" "E", "' 合計を計算する（表示・ソフト ｶﾀｶﾅ）",
       "こんにちは、世界", true},
      {"simplified", "GBK", "' \xBC\xC6\xCB\xE3\xD7\xDC\xCA\xFD\xB2\xA2\xCF\xD4\xCA\xBE\xBD\xE1\xB9\xFB",
       "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA3\xA1\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4", "' 计算总数并显示结果",
       "你好，世界！简体中文", true},
      {"traditional", "big5",
       "' \xADp\xBA\xE2\xC1`\xBC\xC6\xA8\xC3\xC5\xE3\xA5\xDC\xB5\xB2\xAAG\xA1]\xB3\\\xA5\\\xBB\\\xA1^",
       "\xA7" "A\xA6n\xA1" "A\xA5@\xAC\xC9\xA1I\xC1" "c\xC5\xE9\xA4\xA4\xA4\xE5", "' 計算總數並顯示結果（許功蓋）",
       "你好，世界！繁體中文", true},
      {"korean", "949",
       "' \xC7\xD5\xB0\xE8\xB8\xA6 \xB0\xE8\xBB\xEA\xC7\xCF\xB0\xED \xB0\xE1\xB0\xFA\xB8\xA6 "
       "\xC7\xA5\xBD\xC3\xC7\xD5\xB4\xCF\xB4\xD9",
       "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4, \xBC\xBC\xB0\xE8! \xC7\xD1\xB1\xB9\xBE\xEE",
       "' 합계를 계산하고 결과를 표시합니다", "안녕하세요, 세계! 한국어", true},
      {"cyrillic", "windows-1251",
       "' \xCF\xEE\xE4\xF1\xF7\xE8\xF2\xE0\xF2\xFC \xE8\xF2\xEE\xE3 \xE8 \xEF\xEE\xEA\xE0\xE7\xE0\xF2\xFC "
       "\xF0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2",
       "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xA8\xE6\xE8\xEA \xE2 \xF2\xF3\xEC\xE0\xED\xE5",
       "' Подсчитать итог и показать результат", "Привет, мир! Ёжик в тумане", false},
      {"central", "cp1250", "' P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1" "belsk\xE9 \xF3" "dy",
       "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1 \x96 \xA3\xF3" "d\x9F", "' Příliš žluťoučký kůň úpěl ďábelské ódy",
       "Zażółć gęślą jaźń – Łódź", false},
      {"unicode", "utf-8", "' Grüße – Привет – 日本語", "naïve café – 10 €", "' Grüße – Привет – 日本語",
       "naïve café – 10 €", true},
      {"ascii", "", "' Sum it all up", "plain text", "' Sum it all up", "plain text", false},
  };
  return fixtures;
}

std::string FixtureSource(const CodePageFixture& f) {
  return "Attribute VB_Name = \"M\"\r\n" + f.comment + "\r\nSub Main ()\r\n    s = \"" + f.literal + "\"\r\nEnd Sub\r\n";
}

std::string Warning(const std::string& files) {
  return "linewright: the chosen fonts lack characters of " + files + "; they print in a fallback font\n";
}

// Printed in Windows-1252, a source in another code page gets a note that
// names the one to try; one in Windows-1252, or one printed in its own code
// page, none.
TEST_F(PrintCliTest, SourcesThatLookLikeAnotherCodePageSaySo) {
  const std::map<std::string, std::string> notes = {
      {"japanese", "Shift-JIS (Japanese) text; try --codepage 932"},
      {"simplified", "GBK (Simplified Chinese) text; try --codepage 936"},
      {"traditional", "Big5 (Traditional Chinese) text; try --codepage 950"},
      {"korean", "UHC (Korean) text; try --codepage 949"},
      {"cyrillic", "Windows-1251 (Cyrillic) text; try --codepage 1251"},
      {"unicode", "UTF-8 text; try --codepage 65001"},
  };
  for (const CodePageFixture& f : CodePageFixtures()) {
    SCOPED_TRACE(f.name);
    const std::string file = f.name + ".bas";
    WriteBytes((m_root / file).string(), FixtureSource(f));
    WriteBytes((m_root / (f.name + ".vbp")).string(), "Module=M; " + file + "\r\n");
    const std::string project = ShellQuoted((m_root / (f.name + ".vbp")).string());
    fs::remove_all(Out());
    const Outcome read = Run("-o out --codepage 1252 " + project);
    ASSERT_EQ(read.code, 0) << read.err;
    const auto note = notes.find(f.name);
    const std::string said = "linewright: " + file + " looks like ";
    if (f.name == "western") {
      EXPECT_EQ(read.err.find(said), std::string::npos) << read.err;
    } else if (note != notes.end()) {  // Windows-1250 is too close to Windows-1252 for a guess
      EXPECT_NE(read.err.find(said + note->second + "\n"), std::string::npos) << read.err;
    }
    if (f.codePage.empty()) continue;
    fs::remove_all(Out());
    const Outcome own = Run("-o out --codepage " + ShellQuoted(f.codePage) + " " + project);
    ASSERT_EQ(own.code, 0) << own.err;
    EXPECT_EQ(own.err.find(said), std::string::npos) << own.err;
  }
}

TEST_F(PrintCliTest, SourcesPrintInTheirCodePage) {
  for (const CodePageFixture& f : CodePageFixtures()) {
    SCOPED_TRACE(f.name);
    const std::string file = f.name + ".bas";
    WriteBytes((m_root / file).string(), FixtureSource(f));
    WriteBytes((m_root / (f.name + ".vbp")).string(), "Module=M; " + file + "\r\n");
    fs::remove_all(Out());
    const std::string option = f.codePage.empty() ? "" : "--codepage " + ShellQuoted(f.codePage) + " ";
    const Outcome o = Run("-o out " + option + ShellQuoted((m_root / (f.name + ".vbp")).string()));
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, f.fallback ? Warning(file) : "");
    const std::string pdf = Out(file + ".pdf");
    const std::string text = Text(pdf);
    EXPECT_NE(text.find(f.commentText), std::string::npos) << text;
    EXPECT_NE(text.find("s = \"" + f.literalText + "\""), std::string::npos) << text;
    // The characters Courier New lacks come from an embedded fallback font.
    const std::string fonts = CaptureOutput("pdffonts " + ShellQuoted(pdf));
    const bool other = std::regex_search(fonts, std::regex("\n(?!Liberation)[A-Za-z]\\S* "));
    EXPECT_EQ(other, f.fallback) << fonts;
    EXPECT_FALSE(std::regex_search(fonts, std::regex("\\s(no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\n"))) << fonts;
  }
}

// With --codepage auto each source of one project prints in the code page
// detected in its own text; Windows-1250 is too close to Windows-1252 for
// the detector, and a text too short to tell prints in Windows-1252 with a
// note that says so.
TEST_F(PrintCliTest, WithAutoEachSourcePrintsInTheCodePageOfItsText) {
  std::string vbp;
  std::set<std::string> lacking;  // in the project's order, which is by name
  for (const CodePageFixture& f : CodePageFixtures()) {
    if (f.name == "central") continue;
    WriteBytes((m_root / (f.name + ".bas")).string(), FixtureSource(f));
    vbp += "Module=M; " + f.name + ".bas\r\n";
    if (f.fallback) lacking.insert(f.name + ".bas");
  }
  // Two characters of Simplified Chinese, or of Korean, or four of Latin.
  WriteBytes((m_root / "short.bas").string(), "Attribute VB_Name = \"S\"\r\ns = \"\xB2\xE2\xCA\xD4\"\r\n");
  vbp += "Module=S; short.bas\r\n";
  WriteBytes((m_root / "auto.vbp").string(), vbp);
  const Outcome o = Run("-o out --codepage auto " + ShellQuoted((m_root / "auto.vbp").string()));
  ASSERT_EQ(o.code, 0) << o.err;
  for (const CodePageFixture& f : CodePageFixtures()) {
    if (f.name == "central") continue;
    SCOPED_TRACE(f.name);
    const std::string text = Text(Out(f.name + ".bas.pdf"));
    EXPECT_NE(text.find(f.commentText), std::string::npos) << text;
    EXPECT_NE(text.find("s = \"" + f.literalText + "\""), std::string::npos) << text;
  }
  EXPECT_NE(Text(Out("short.bas.pdf")).find("s = \"²âÊÔ\""), std::string::npos);
  EXPECT_EQ(o.err, Warning(JoinedList({lacking.begin(), lacking.end()})) +
                       "linewright: the code page of short.bas could not be told from its text; printed in "
                       "Windows-1252 (choose one with --codepage)\n");
}

TEST_F(PrintCliTest, TheCodePageComesFromTheOptionsFileUnlessGiven) {
  const CodePageFixture& japanese = CodePageFixtures()[1];
  WriteBytes((m_root / "ja.bas").string(), FixtureSource(japanese));
  WriteBytes((m_root / "ja.vbp").string(), "Module=M; ja.bas\r\n");
  WriteBytes((m_root / "932.ini").string(), "[Options]\r\nCodePage=932\r\n");
  WriteBytes((m_root / "auto.ini").string(), "[Options]\r\nCodePage= auto\r\n");
  const std::string vbp = ShellQuoted((m_root / "ja.vbp").string());
  struct Case {
    std::string name;
    std::string args;
    std::string ini;
    bool japanese;
  };
  const std::vector<Case> cases = {
      {"from the options file", "", (m_root / "932.ini").string(), true},
      {"the command line's over it", "--codepage=1252 ", (m_root / "932.ini").string(), false},
      {"by a name", "--codepage SJIS ", "", true},
      {"detected, from the options file", "", (m_root / "auto.ini").string(), true},
      {"detected, by the command line", "--codepage AUTO ", (m_root / "932.ini").string(), true},
      {"the command line's over auto", "--codepage 1252 ", (m_root / "auto.ini").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Run("-o out " + c.args + vbp, c.ini);
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string text = Text(Out("ja.bas.pdf"));
    EXPECT_EQ(text.find(japanese.literalText) != std::string::npos, c.japanese) << text;
  }
}

// A fallback font is told of once for the run, naming the files, however
// many pages and files need it; a code font that has the characters is not.
TEST_F(PrintCliTest, FilesThatNeedAFallbackFontAreToldOfOnce) {
  const CodePageFixture& japanese = CodePageFixtures()[1];
  std::string source = "Attribute VB_Name = \"Long\"\r\n";
  for (int i = 0; i < 150; ++i) source += japanese.comment + "\r\n    s = \"" + japanese.literal + "\"\r\n";
  WriteBytes((m_root / "long.bas").string(), source);
  WriteBytes((m_root / "plain.bas").string(), "Attribute VB_Name = \"Plain\"\r\nx = 1\r\n");
  WriteBytes((m_root / "two.bas").string(), FixtureSource(japanese));
  WriteBytes((m_root / "ja.vbp").string(),
             "Module=Long; long.bas\r\nModule=Plain; plain.bas\r\nModule=Two; two.bas\r\n");
  const std::string vbp = ShellQuoted((m_root / "ja.vbp").string());

  const Outcome o = Run("-o out --codepage 932 " + vbp);
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, Warning("long.bas and two.bas"));
  EXPECT_GE(Pages(Out("long.bas.pdf")), 3);
  const std::string text = Text(Out("long.bas.pdf"));
  std::size_t found = 0;
  for (std::size_t at = text.find(japanese.literalText); at != std::string::npos;
       at = text.find(japanese.literalText, at + 1)) {
    ++found;
  }
  EXPECT_EQ(found, 150u);

  const Outcome own = Run("-o out --codepage 932 --code-font IPAGothic " + vbp);
  ASSERT_EQ(own.code, 0) << own.err;
  EXPECT_EQ(own.err, "");
  EXPECT_NE(Text(Out("long.bas.pdf")).find(japanese.literalText), std::string::npos);

  const Outcome header = Run("-o out --codepage 932 --code-font IPAGothic --title " + ShellQuoted("日本語") + " " + vbp);
  ASSERT_EQ(header.code, 0) << header.err;
  EXPECT_EQ(header.err, Warning("long.bas, plain.bas and two.bas"))
      << "the header's Arial lacks the title's characters";
}

TEST_F(PrintCliTest, UnknownCodePagesAreRefused) {
  WriteBytes((m_root / "437.ini").string(), "[Options]\r\nCodePage=437\r\n");
  WriteBytes((m_root / "automatic.ini").string(), "[Options]\r\nCodePage=automatic\r\n");
  const std::string choices = "1252 Windows-1252 (Western), 932 Shift-JIS (Japanese), 936 GBK (Simplified Chinese), "
                              "950 Big5 (Traditional Chinese), 949 UHC (Korean), 1251 Windows-1251 (Cyrillic), "
                              "1250 Windows-1250 (Central European), 65001 UTF-8, or auto (detected in each file)";
  struct Case {
    std::string name;
    std::string args;
    std::string ini;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unknown number", "--codepage 437", "", "linewright: --codepage: '437' is not a code page; use one of " + choices},
      {"unknown name", "--codepage=koi8-r", "", "'koi8-r' is not a code page"},
      {"empty", "--codepage=", "", "'' is not a code page"},
      {"auto and more", "--codepage=auto932", "", "'auto932' is not a code page"},
      {"auto twice", "--codepage 'auto auto'", "", "'auto auto' is not a code page"},
      {"auto in the options file, misspelt", "", (m_root / "automatic.ini").string(),
       "automatic.ini: CodePage=automatic is not a code page"},
      {"missing", Vbp() + " --codepage", "", "linewright: --codepage needs one of " + choices},
      {"in the options file", "", (m_root / "437.ini").string(),
       "437.ini: CodePage=437 is not a code page (use --codepage with one of " + choices + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Out());
    const Outcome o = Run("-o out " + c.args + (c.name == "missing" ? "" : " " + Vbp()), c.ini);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(Out()));
  }
  const Outcome given = Run("-o out --codepage 1251 " + Vbp() + " orders.bas", (m_root / "437.ini").string());
  EXPECT_EQ(given.code, 0) << given.err;
}

// CJK text of each code page prints in a font of its language, each of its
// characters two cells wide: the code after it keeps the columns of an
// ASCII line of as many cells. A control character shows as "^A".
TEST_F(PrintCliTest, CjkTextKeepsToItsColumnsInAFontOfItsLanguage) {
  struct Case {
    std::string codePage;
    std::string wide;  // four wide characters in the code page: eight cells
    std::string font;  // the fallback font pdffonts names
  };
  const std::vector<Case> cases = {
      {"932", "\x93\xfa\x96\x7b\x8c\xea\x82\xc5", "IPAGothic"},               // 日本語で
      {"936", "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4", "WenQuanYiMicroHeiMono"},   // 中文测试
      {"949", "\xc7\xd1\xb1\xb9\xbe\xee\xc0\xd4", "NanumGothicCoding"},       // 한국어입
      {"950", "\xa4\xa4\xa4\xe5\xb4\xfa\xb8\xd5", "DroidSansFallback"},       // 中文測試
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    WriteBytes((m_root / "Wide.bas").string(), "Sub Main ()\r\n    s = \"" + c.wide + "\" & x ' wide\r\n"
                                               "    t = \"abcdefgh\" & x ' narrow\r\n    u = \"a\x01z\"\r\nEnd Sub\r\n");
    WriteBytes((m_root / "Wide.vbp").string(), "Module=Wide; Wide.bas\r\n");
    fs::remove_all(Out());
    const Outcome o = Run("-o out --codepage " + c.codePage + " " + ShellQuoted((m_root / "Wide.vbp").string()));
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string pdf = Out("Wide.bas.pdf");  // named as the disk spells it
    std::map<std::string, std::vector<double>> lefts;  // of each word, in reading order
    const std::vector<PageWords> pages = Words(pdf);
    ASSERT_FALSE(pages.empty());
    for (const Word& word : pages[0].words) lefts[word.text].push_back(word.xMin);
    for (const char* after : {"&", "x", "'"}) {
      ASSERT_EQ(lefts[after].size(), 2u) << after;
      EXPECT_NEAR(lefts[after][0], lefts[after][1], 0.2) << after;
    }
    EXPECT_NE(Text(pdf).find("u = \"a^Az\""), std::string::npos) << Text(pdf);
    EXPECT_NE(CaptureOutput("pdffonts " + ShellQuoted(pdf)).find(c.font + " "), std::string::npos) << c.font;
  }
}

// Listings of different code pages in one PDF (auto detects each file's)
// each take their own language's font: Qt keeps the fallbacks it found for
// a family, which gave a Chinese listing after a Japanese one the Japanese
// font.
TEST_F(PrintCliTest, ListingsOfSeveralCodePagesInOnePdfKeepTheirOwnFonts) {
  struct Case {
    const char* file;   // listed in this order, one page each
    std::string text;   // a comment and a string in the file's code page
    const char* font;   // the fallback font pdffonts names on its page
  };
  const std::vector<Case> cases = {
      // これは日本語のコメントです / こんにちは世界
      {"a_ja.bas",
       "\x82\xb1\x82\xea\x82\xcd\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x52\x83\x81\x83\x93\x83\x67\x82\xc5\x82\xb7\r\n"
       "MsgBox \"\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x90\xa2\x8a\x45\"",
       "IPAGothic"},
      // 這是繁體中文的註解 / 你好世界，歡迎
      {"b_tc.bas",
       "\xb3\x6f\xac\x4f\xc1\x63\xc5\xe9\xa4\xa4\xa4\xe5\xaa\xba\xb5\xf9\xb8\xd1\r\n"
       "MsgBox \"\xa7\x41\xa6\x6e\xa5\x40\xac\xc9\xa1\x41\xc5\x77\xaa\xef\"",
       "DroidSansFallback"},
      // 这是简体中文的注释内容 / 你好世界，欢迎光临
      {"c_sc.bas",
       "\xd5\xe2\xca\xc7\xbc\xf2\xcc\xe5\xd6\xd0\xce\xc4\xb5\xc4\xd7\xa2\xca\xcd\xc4\xda\xc8\xdd\r\n"
       "MsgBox \"\xc4\xe3\xba\xc3\xca\xc0\xbd\xe7\xa3\xac\xbb\xb6\xd3\xad\xb9\xe2\xc1\xd9\"",
       "WenQuanYiMicroHeiMono"},
  };
  std::string vbp;
  for (const Case& c : cases) {
    WriteBytes((m_root / c.file).string(), std::string("Sub Hello()\r\n' ") + c.text + "\r\nEnd Sub\r\n");
    vbp += std::string("Module=M") + c.file[0] + "; " + c.file + "\r\n";
  }
  WriteBytes((m_root / "Mixed.vbp").string(), vbp);
  const std::string pdf = (m_root / "mixed.pdf").string();
  const Outcome o = Run("--codepage auto -o " + ShellQuoted(pdf) + " " + ShellQuoted((m_root / "Mixed.vbp").string()));
  ASSERT_EQ(o.code, 0) << o.err;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].file);
    const std::string page = std::to_string(i + 1);
    const std::string fonts = CaptureOutput("pdffonts -f " + page + " -l " + page + " " + ShellQuoted(pdf));
    EXPECT_NE(fonts.find(std::string(cases[i].font) + " "), std::string::npos) << fonts;
    for (const Case& other : cases) {
      if (&other == &cases[i]) continue;
      EXPECT_EQ(fonts.find(std::string(other.font) + " "), std::string::npos) << fonts;
    }
  }
}

}  // namespace
}  // namespace lw
