// One listing of one entry: set-up, header and footer, failures, decoding.

#include "print/print_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>

#include "components/layout_engine.h"
#include "platform/fault_point.h"
#include "support/fake_print_parts.h"
#include "support/moment.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::Moment;
using testing::TempDir;

// SetSaved gives a file the last-modified time of a local moment.
void SetSaved(const std::string& path, std::tm moment) {
  const std::time_t time = std::mktime(&moment);
  const utimbuf times{time, time};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

class PrintJobTest : public ::testing::Test {
 protected:
  PrintJobTest() : engine(measurer, output) {
    job.projectDir = dir.path();
    job.projectFileName = "demo.vbp";
    job.printTime = Moment(1996, 3, 6, 9, 5);
  }

  std::vector<std::string> Texts(std::size_t page) const {
    std::vector<std::string> texts;
    for (const TextRun& run : output.pages.at(page).runs) texts.push_back(run.text);
    return texts;
  }

  TempDir dir;
  test::FakeMeasurer measurer;
  test::RecordingOutput output;
  LayoutEngine engine;
  PrintJob job;
};

TEST_F(PrintJobTest, HeaderAndFooterNameFileProjectSaveTimeTitleAndPage) {
  struct Case {
    int clock;
    std::string title;
    std::string header;
    std::string footer;
  };
  const std::vector<Case> cases = {
      {Time24Hour, " Demo ", "module1.bas (demo.vbp)|Saved: 05-Mar-96 at 17:30|Demo", "06-Mar-96 at 09:05||Page %d"},
      {Time12Hour, "Demo", "module1.bas (demo.vbp)|Saved: 05-Mar-96 at 05:30 PM|Demo", "06-Mar-96 at 09:05 AM||Page %d"},
      {Time24Hour, "   ", "module1.bas (demo.vbp)|Saved: 05-Mar-96 at 17:30|", "06-Mar-96 at 09:05||Page %d"},
  };
  dir.Write("module1.bas", "x = 1\r\n");
  SetSaved(dir / "module1.bas", Moment(1996, 3, 5, 17, 30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    job.options.time = c.clock;
    job.options.projectTitle = c.title;
    ASSERT_TRUE(PrintListing(engine, job, "module=module1; module1.bas", PrintMode::Print));
    EXPECT_EQ(engine.Settings().header, c.header);
    EXPECT_EQ(engine.Settings().footer, c.footer);
  }
  // What the first job's page shows: the three fields, and the page number.
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"module1.bas (demo.vbp)", "Saved: 05-Mar-96 at 17:30", "Demo",
                                                "06-Mar-96 at 09:05", "Page 1", "x = 1"}));
}

TEST_F(PrintJobTest, SetsUpTheEngineForEveryJob) {
  dir.Write("sub/dlg.frm", "Begin Form Dlg\r\nEnd\r\nSub Form_Load ()\r\n");
  job.options.headerFont = "Times New Roman";
  job.options.headerSize = 12;
  job.options.codeFont = "Lucida Console";
  job.options.codeSize = 9;
  EngineSettings& s = engine.Settings();
  s.indentLeft = 500;  // left over from an earlier job
  s.fontBold = true;
  ASSERT_TRUE(PrintListing(engine, job, "form=sub\\dlg.frm", PrintMode::Print));
  EXPECT_FALSE(s.preview);
  EXPECT_TRUE(s.showAbortBox);
  EXPECT_EQ(s.abortBoxCaption, "Printing...sub\\dlg.frm");
  EXPECT_EQ(s.documentName, "sub\\dlg.frm");
  EXPECT_EQ(s.headerFontName, "Times New Roman");
  EXPECT_EQ(s.headerFontSize, 12);
  EXPECT_TRUE(s.headerFontBold);
  EXPECT_EQ(s.fontName, "Lucida Console");
  EXPECT_EQ(s.fontSize, 9);
  EXPECT_EQ(s.codePage, 1252);  // chooses the fallback font
  EXPECT_EQ(s.marginTop, 1000);
  EXPECT_EQ(s.marginBottom, 1000);
  EXPECT_EQ(s.marginLeft, 1440);
  EXPECT_EQ(s.marginRight, 1440);
  EXPECT_TRUE(s.header.starts_with("sub\\dlg.frm (demo.vbp)|"));
  EXPECT_EQ(Texts(0).back(), "Sub Form_Load ()");
  EXPECT_EQ(output.fonts[output.pages[0].runs.back().font], (FontSpec{"Lucida Console", 9, true, false, 1252}));

  ASSERT_TRUE(PrintListing(engine, job, "form=sub\\dlg.frm", PrintMode::Preview));
  EXPECT_TRUE(s.preview);
  EXPECT_FALSE(s.showAbortBox);
  EXPECT_EQ(s.abortBoxCaption, "");
  EXPECT_EQ(engine.HeldPages().size(), 1u);
}

TEST_F(PrintJobTest, EachEntryIsADocumentOfItsOwnNumberedFromOne) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "x = " + std::to_string(i) + "\r\n";
  for (const char* name : {"a.bas", "b.bas", "c.bas"}) dir.Write(name, lines);
  for (const char* entry : {"a.bas", "b.bas", "c.bas"}) ASSERT_TRUE(PrintListing(engine, job, entry, PrintMode::Print));
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin a.bas", "page 1", "page 2", "end", "begin b.bas", "page 1",
                                                     "page 2", "end", "begin c.bas", "page 1", "page 2", "end"}));
}

// "Page N of M": the listing is laid out once to count its pages; only the
// second layout goes to the output.
TEST_F(PrintJobTest, PageOfPagesCountsFirstAndPrintsOnce) {
  std::string lines = "Sub Main()\r\n";
  for (int i = 0; i < 100; ++i) lines += "x = " + std::to_string(i) + "\r\n";
  lines += "End Sub\r\nFunction Calc()\r\nEnd Function\r\n";
  dir.Write("a.bas", lines);
  job.options.pageOfPages = true;
  job.options.index = true;
  ListingReport report;
  ASSERT_TRUE(PrintListing(engine, job, "a.bas", PrintMode::Print, &report));
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin a.bas", "page 1", "page 2", "page 3", "end"}));
  for (std::size_t page = 0; page < 3; ++page) {
    const std::vector<std::string> texts = Texts(page);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Page " + std::to_string(page + 1) + " of 3"), texts.end());
  }
  EXPECT_EQ(engine.Settings().footer, "06-Mar-96 at 09:05 AM||Page %d of 3");
  EXPECT_FALSE(engine.Settings().layoutOnly);
  EXPECT_EQ(report.listedName, "a.bas");
  EXPECT_EQ(report.pages, 3);
  // Each with the top of its line: Calc follows 34 lines of page 2.
  EXPECT_EQ(report.procedures, (std::vector<Procedure>{{"Main", 1, 1000}, {"Calc", 2, 1000 + 33 * 200}}));
  // The index page's lines lead to the pages they name.
  const std::vector<LinkArea>& links = output.pages[2].links;
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].targetPage, 2);  // Calc, sorted first
  EXPECT_EQ(links[1].targetPage, 1);
  EXPECT_EQ(links[0].targetTop, 1000 + 33 * 200);  // the declaration's line, not the page's top
  EXPECT_EQ(links[1].targetTop, 1000);
  // Two columns of one line: each link covers its cell.
  EXPECT_EQ(links[0].x, 1440);
  EXPECT_EQ(links[1].x, 1440 + 1440);
  EXPECT_EQ(links[0].width, 1440 - 100);
  EXPECT_EQ(links[0].top, links[1].top);
  EXPECT_TRUE(output.pages[0].links.empty());
}

TEST_F(PrintJobTest, FilesThatCannotBePrintedStartNoDocument) {
  dir.Write("binary.bas", std::string("x = 1\r\n\0\1\2", 10));
  struct Case {
    std::string entry;
    std::string what;
    std::string reason;
  };
  // Only Visual Basic sources are listed, whatever a project names, and
  // nothing that is not a regular file is opened (a FIFO would hang).
  dir.Write("shadow", "root:secret\n");
  ASSERT_EQ(::symlink("shadow", (dir / "link.bas").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.bas").c_str(), 0600), 0);
  const std::vector<Case> cases = {
      {"missing.bas", "cannot locate source file", "No such file or directory"},
      {"binary.bas", "cannot read", "not a text file"},
      {"module=broken", "cannot locate source file", "module line without \";\""},
      {"module=x.bas; shadow", "refused", "not a Visual Basic source file"},
      {"module=x.bas; ..\\..\\..\\..\\..\\..\\etc\\passwd", "refused", "not a Visual Basic source file"},
      {"link.bas", "refused", "not a Visual Basic source file"},
      {"pipe.bas", "cannot open", "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const Status status = PrintListing(engine, job, c.entry, PrintMode::Print);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().what, c.what);
    EXPECT_EQ(status.error().reason, c.reason);
    EXPECT_TRUE(output.events.empty());
  }
}

// The file swapped for a link between the moment it is found and the moment
// it is opened: what is printed is the file found, or nothing.
std::string swapFrom;
std::string swapTo;
void SwapForLink(const char*) {
  ASSERT_EQ(::unlink(swapFrom.c_str()), 0);
  ASSERT_EQ(::symlink(swapTo.c_str(), swapFrom.c_str()), 0);
}

TEST_F(PrintJobTest, AFileSwappedForALinkIsNotPrinted) {
  dir.Write("xK.bas", "x = 1\r\n");
  dir.Write("shadow", "root:secret\n");
  swapFrom = dir / "xK.bas";
  swapTo = dir / "shadow";
  SetRaceAction(SwapForLink);
  const Status status = PrintListing(engine, job, "xk.bas", PrintMode::Print);
  SetRaceAction(nullptr);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().reason, "the name is a symbolic link");
  EXPECT_TRUE(output.events.empty());
}

TEST_F(PrintJobTest, AFailingOutputIsReported) {
  dir.Write("a.bas", "x = 1\r\n");
  output.failBegin = true;
  const Status status = PrintListing(engine, job, "a.bas", PrintMode::Print);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().what, "cannot open the printer");
}

TEST_F(PrintJobTest, AnEmptyFileGivesAPageAndItsIndex) {
  dir.Write("empty.bas", "");
  ASSERT_TRUE(PrintListing(engine, job, "empty.bas", PrintMode::Print));
  ASSERT_EQ(output.pages.size(), 1u);
  EXPECT_EQ(Texts(0).size(), 4u);  // header and footer only

  job.options.index = true;
  output.pages.clear();
  ASSERT_TRUE(PrintListing(engine, job, "empty.bas", PrintMode::Print));
  ASSERT_EQ(output.pages.size(), 2u);
  EXPECT_EQ(Texts(1).back(), "INDEX");
}

TEST_F(PrintJobTest, EveryByteOfTheSourcePrintsAsItsWindows1252Character) {
  dir.Write("text.bas", "s = \"\x80 \xE9 \x81 \x9F\" ' \xAB\xBB\r\n");
  ASSERT_TRUE(PrintListing(engine, job, "text.bas", PrintMode::Print));
  const std::vector<std::string> texts = Texts(0);
  EXPECT_EQ(texts[texts.size() - 2], "s = \"\u20AC \u00E9 \u0081 \u0178\"");
  EXPECT_EQ(texts.back(), "' \u00AB\u00BB");
}

TEST_F(PrintJobTest, HeaderPartsAreDecodedByWhereTheyComeFrom) {
  struct Case {
    const char* name;
    std::string projectFile;
    std::string title;
    std::string header;
  };
  // The entry is the project's Windows-1252 text; the project file (a name on
  // disk) and the title (options file or command line) are UTF-8 when valid.
  const std::vector<Case> cases = {
      {"utf-8 file name", "B\xC3\xBC" "cher.vbp", "M\xFCller \x80",
       "m\u00E4rz.bas (B\u00FCcher.vbp)|Saved: 05-Mar-96 at 05:30 PM|M\u00FCller \u20AC"},
      {"windows-1252 file name", "B\xFC" "cher.vbp", "", "m\u00E4rz.bas (B\u00FCcher.vbp)|Saved: 05-Mar-96 at 05:30 PM|"},
      // A title typed on a command line is UTF-8.
      {"utf-8 title", "demo.vbp", "M\xC3\xBCller", "m\u00E4rz.bas (demo.vbp)|Saved: 05-Mar-96 at 05:30 PM|M\u00FCller"},
  };
  dir.Write("m\xE4rz.bas", "x = 1\r\n");
  SetSaved(dir.path() + "/m\xE4rz.bas", Moment(1996, 3, 5, 17, 30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job.projectFileName = c.projectFile;
    job.options.projectTitle = c.title;
    ASSERT_TRUE(PrintListing(engine, job, "m\xE4rz.bas", PrintMode::Print));
    EXPECT_EQ(engine.Settings().header, c.header);
  }
}


TEST_F(PrintJobTest, SourceAndListedNameAreDecodedInTheOptionsCodePage) {
  struct Case {
    int codePage;
    std::string fileName;  // as the project lists it and the disk holds it
    std::string line;
    std::string listed;
    std::string code;
    std::string comment;
  };
  const std::vector<Case> cases = {
      {932, "\x93\xFA\x96{.bas", "s = \"\x95\\\x8E\xA6\" ' \xB6\xC0\xB6\xC5", "日本.bas", "s = \"表示\"", "' ｶﾀｶﾅ"},
      {936, "\xBC\xF2\xCC\xE5.bas", "s = \"\xC4\xE3\xBA\xC3\" ' \xBC\xF2\xCC\xE5", "简体.bas", "s = \"你好\"", "' 简体"},
      {1251, "\xCC\xEE\xE4\xF3\xEB\xFC.bas", "s = \"\xCF\xF0\xE8\xE2\xE5\xF2\" ' \xE8\xF2\xEE\xE3", "Модуль.bas",
       "s = \"Привет\"", "' итог"},
      {65001, "Grüße.bas", "s = \"日本\" ' ok", "Grüße.bas", "s = \"日本\"", "' ok"},
      // A cut sequence at the end of a line shows, and the next line decodes.
      {932, "cut.bas", "s = \"\x95", "cut.bas", "s = \"\uFFFD", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    dir.Write(c.fileName, c.line + "\r\nx = 1\r\n");
    job.options.codePage = c.codePage;
    output.pages.clear();
    ASSERT_TRUE(PrintListing(engine, job, c.fileName, PrintMode::Print));
    EXPECT_TRUE(engine.Settings().header.starts_with(c.listed + " (demo.vbp)|")) << engine.Settings().header;
    const std::vector<std::string> texts = Texts(0);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.back(), "x = 1");
    if (c.comment.empty()) {
      EXPECT_EQ(texts[texts.size() - 2], c.code);
    } else {
      EXPECT_EQ(texts[texts.size() - 3], c.code);
      EXPECT_EQ(texts[texts.size() - 2], c.comment);
    }
  }
}

// A byte-order mark is no character of the listing, and hides no declaration.
TEST_F(PrintJobTest, AByteOrderMarkIsNotPrinted) {
  dir.Write("marked.bas", "\xEF\xBB\xBFSub Main()\r\nEnd Sub\r\n");
  job.options.index = true;
  ASSERT_TRUE(PrintListing(engine, job, "marked.bas", PrintMode::Print));
  const std::vector<std::string> texts = Texts(0);
  EXPECT_EQ(texts[texts.size() - 2], "Sub Main()");
  EXPECT_TRUE(output.fonts[output.pages[0].runs[texts.size() - 2].font].bold);
  EXPECT_EQ(Texts(1).back(), "Main ...... 1");  // on page 1
}

TEST_F(PrintJobTest, AnUnknownCodePageStartsNoDocument) {
  dir.Write("a.bas", "x = 1\r\n");
  job.options.codePage = 437;
  const Status status = PrintListing(engine, job, "a.bas", PrintMode::Print);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Message(), "a.bas: cannot decode: unknown code page 437");
  EXPECT_TRUE(output.events.empty());
}

}  // namespace
}  // namespace lw
