#include "options/options_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "format/format_style.h"
#include "options/listing_options.h"
#include "options/options_location.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::GiveToChild;
using testing::InChildProcess;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

const char* const FreshFile =
    "[Options]\r\n"
    "ProjectTitle=\r\n"
    "HeaderFont=Arial\r\n"
    "CodeFont=Courier New\r\n"
    "HeaderSize=10\r\n"
    "CodeSize=10\r\n"
    "BoldComments=0\r\n"
    "Index=0\r\n"
    "ItalComments=0\r\n"
    "Indent=2\r\n"
    "FormDescription=0\r\n"
    "Time=0\r\n";

TEST(NumericValue, LeadingNumberRoundedToNearest) {
  struct Case {
    const char* text;
    int value;
  } const cases[] = {
      {"", 0},
      {"abc", 0},
      {"12", 12},
      {"  12", 12},
      {"\t7", 7},
      {"12abc", 12},
      {"-3", -3},
      {"+4", 4},
      {"--4", 0},
      {"- 4", 0},
      {"1 2", 1},
      {"72", 72},
      {"2.4", 2},
      {"2.6", 3},
      {"2.5", 2},
      {"3.5", 4},
      {"2.50001", 3},
      {"-2.6", -3},
      {".6", 1},
      {".5", 0},
      {"-.6", -1},
      {"5.", 5},
      {".", 0},
      {"0.49999", 0},
      {"1e3", 1},
      {"&H10", 0},
      {"007", 7},
      {"1,5", 1},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(NumericValue(c.text), c.value) << "'" << c.text << "'";
}

TEST(OptionsText, MissingValuesGiveDefaults) {
  const ListingOptions defaults;
  EXPECT_EQ(defaults.projectTitle, "");
  EXPECT_EQ(defaults.headerFont, "Arial");
  EXPECT_EQ(defaults.codeFont, "Courier New");
  EXPECT_EQ(defaults.headerSize, 10);
  EXPECT_EQ(defaults.codeSize, 10);
  EXPECT_FALSE(defaults.boldComments || defaults.italComments || defaults.index || defaults.formDescription);
  EXPECT_EQ(defaults.time, Time12Hour);
  EXPECT_EQ(defaults.indent, 2);
  EXPECT_EQ(defaults.codePage, 1252);
  for (const char* text : {"", "[Other]\r\nIndent=7\r\n", "[Options]\r\n", "garbage\n\n;x"}) {
    EXPECT_EQ(LoadOptionsFromText(text), defaults) << "'" << text << "'";
  }
}

// The expected options name only the fields that differ from the defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
TEST(OptionsText, LoadRules) {
  struct Case {
    const char* lines;  // lines of section Options
    ListingOptions expected;
  } const cases[] = {
      {"Indent=0", {.indent = 0}},
      {"Indent=", {}},
      {"Indent=abc", {.indent = 0}},
      {"Indent=-4", {.indent = 0}},
      {"Indent= 3.6 ", {.indent = 4}},
      {"CodeSize=0\r\nHeaderSize=x", {}},
      {"CodeSize=72\r\nHeaderSize=8", {.headerSize = 8, .codeSize = 72}},
      {"Time=1", {.time = Time24Hour}},
      {"Time=-1", {.time = Time24Hour}},
      {"Time=7", {.time = Time24Hour}},
      {"Time=0.4", {}},
      {"BoldComments=1\r\nItalComments=2\r\nIndex=-1\r\nFormDescription=0",
       {.boldComments = true, .italComments = true, .index = true}},
      {"FormDescription=yes", {}},
      {"HeaderFont=\r\nCodeFont=  ", {}},
      {"headerfont=Times New Roman Bold Italic\r\nCODEFONT = Lucida Console ",
       {.headerFont = "Times New Roman Bold Italic", .codeFont = "Lucida Console"}},
      {"ProjectTitle=  Order Desk  ", {.projectTitle = "Order Desk"}},
      {"CodePage=932", {.codePage = 932}},
      {"codepage = 65001 ", {.codePage = 65001}},
      {"CodePage=1250", {.codePage = 1250}},
      {"CodePage=Shift-JIS", {.codePage = 932}},  // a name in a hand-edited file
      {"CodePage=cp1251", {.codePage = 1251}},
      {"CodePage=936.0", {.codePage = 936}},      // a numeric value, as the other keys
      {"CodePage=", {}},
      {"CodePage=auto", {.codePage = AutoCodePage}},  // detected in each file
      {"codepage = Auto ", {.codePage = AutoCodePage}},
      // Values that name no code page of the list print as a first run does.
      {"CodePage=437", {}},
      {"CodePage=0", {}},
      {"CodePage=-932", {}},
      {"CodePage=klingon", {}},
      {"CodePage=-1", {}},  // AutoCodePage's number is not its name
      {"CodePage=automatic", {}},
      {"CodePage=auto 932", {}},
      // The style keys beyond Indent; values out of range are kept for the
      // command that uses them to report.
      {"IndentCase=1\r\nDirectivesColumn1=2", {.indentCase = true, .directivesColumn1 = true}},
      {"IndentCase=no", {}},
      {"ContinuationIndent=3", {.continuationIndent = 3}},
      {"ContinuationIndent=9", {.continuationIndent = 9}},
      {"CommentColumn=40", {.commentColumn = 40}},
      {"CommentColumn=-1", {.commentColumn = -1}},
      {"commentcolumn = KEEP ", {.commentColumn = -1}},
      {"CommentColumn=7", {.commentColumn = 7}},
      {"PdfFolder=/home/ann/listings", {.pdfFolder = "/home/ann/listings"}},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("[Options]\r\n") + c.lines + "\r\n";
    EXPECT_EQ(LoadOptionsFromText(text), c.expected) << c.lines;
  }
}

#pragma GCC diagnostic pop

TEST(OptionsText, FreshFileHoldsTheElevenKeysInOrder) { EXPECT_EQ(SaveOptionsToText(ListingOptions(), ""), FreshFile); }

TEST(OptionsText, SaveWritesValuesAndKeepsTheRest) {
  ListingOptions options;
  options.projectTitle = "  Order Desk \t";
  options.headerFont = "Times New Roman Bold Italic";
  options.codeSize = 72;
  options.boldComments = true;
  options.time = 1;  // any non-zero value is the 24-hour clock
  options.indent = 0;
  const std::string before = "; kept\r\n[Options]\r\nCodeSize = 9\r\n[Other]\nX=1\n";
  const std::string after = SaveOptionsToText(options, before);
  EXPECT_EQ(
      after,
      "; kept\r\n[Options]\r\nCodeSize = 72\r\nProjectTitle=Order Desk\r\nHeaderFont=Times New Roman Bold Italic\r\n"
      "CodeFont=Courier New\r\nHeaderSize=10\r\nBoldComments=1\r\nIndex=0\r\nItalComments=0\r\nIndent=0\r\n"
      "FormDescription=0\r\nTime=-1\r\n[Other]\nX=1\n");
  ListingOptions expected = options;
  expected.projectTitle = "Order Desk";
  expected.time = Time24Hour;
  EXPECT_EQ(LoadOptionsFromText(after), expected);
}

TEST(OptionsText, CodePageIsWrittenOnlyWhereItIsNeeded) {
  struct Case {
    const char* name;
    std::string before;
    int codePage;
    std::string after;
  };
  const std::string eleven = std::string(FreshFile).substr(std::string("[Options]\r\n").size());
  const std::vector<Case> cases = {
      {"default, no key: the eleven keys alone", "", DefaultCodePage, FreshFile},
      {"another code page is added after them", "", 932, FreshFile + std::string("CodePage=932\r\n")},
      {"a key that is there is kept, at its place", "[Options]\r\nCodePage=932\r\n", DefaultCodePage,
       "[Options]\r\nCodePage=1252\r\n" + eleven},
      {"and set", "[Options]\r\ncodepage = 1252\r\n", 65001, "[Options]\r\ncodepage = 65001\r\n" + eleven},
      {"detecting is written as its name", "", AutoCodePage, FreshFile + std::string("CodePage=auto\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListingOptions options;
    options.codePage = c.codePage;
    const std::string saved = SaveOptionsToText(options, c.before);
    EXPECT_EQ(saved, c.after);
    EXPECT_EQ(LoadOptionsFromText(saved), options);
  }
  // A value the program does not know loads as the default and is saved so.
  const ListingOptions unknown = LoadOptionsFromText("[Options]\r\nCodePage=437\r\n");
  EXPECT_EQ(unknown.codePage, DefaultCodePage);
  EXPECT_EQ(SaveOptionsToText(unknown, "[Options]\r\nCodePage=437\r\n"), "[Options]\r\nCodePage=1252\r\n" + eleven);
}

// Like the code page, the keys beyond the eleven are written only once they
// are needed, and then kept.
TEST(OptionsText, StyleKeysAreWrittenOnlyWhereTheyAreNeeded) {
  const std::string eleven = std::string(FreshFile).substr(std::string("[Options]\r\n").size());
  ListingOptions style;
  style.indentCase = true;
  style.continuationIndent = 2;
  style.directivesColumn1 = true;
  style.commentColumn = KeepCommentColumn;
  const std::string saved = SaveOptionsToText(style, "");
  EXPECT_EQ(saved, FreshFile + std::string("IndentCase=1\r\nContinuationIndent=2\r\nDirectivesColumn1=1\r\n"
                                           "CommentColumn=-1\r\n"));
  EXPECT_EQ(LoadOptionsFromText(saved), style);
  // Back to the defaults: the keys stay, with the default values.
  EXPECT_EQ(SaveOptionsToText(ListingOptions(), saved),
            FreshFile + std::string("IndentCase=0\r\nContinuationIndent=0\r\nDirectivesColumn1=0\r\nCommentColumn=0\r\n"));
  ListingOptions column;
  column.commentColumn = 48;
  EXPECT_EQ(SaveOptionsToText(column, ""), FreshFile + std::string("CommentColumn=48\r\n"));
  // The window's PDF folder: written once chosen, kept (empty) once the
  // printer is chosen again.
  ListingOptions pdf;
  pdf.pdfFolder = "/home/ann/Listings (VB)";
  const std::string withFolder = SaveOptionsToText(pdf, "");
  EXPECT_EQ(withFolder, FreshFile + std::string("PdfFolder=/home/ann/Listings (VB)\r\n"));
  EXPECT_EQ(LoadOptionsFromText(withFolder), pdf);
  EXPECT_EQ(SaveOptionsToText(ListingOptions(), withFolder), FreshFile + std::string("PdfFolder=\r\n"));
}

// The main window's place: four integers, or none at all; written once known.
TEST(OptionsText, WindowPlace) {
  struct Case {
    const char* value;
    WindowPlace place;
  };
  const Case cases[] = {
      {"120,80,900,640", {120, 80, 900, 640}},
      {" -40 , 0 ,720, 549 ", {-40, 0, 720, 549}},  // left of the primary screen
      {"", {}},
      {"1,2,3", {}},
      {"1,2,3,4,5", {}},
      {"1,2,0,400", {}},       // no width
      {"1,2,-300,400", {}},    // a negative size
      {"a,2,300,400", {}},
      {"1,2,300,4e2", {}},
      {"1,2,300,9999999", {}},  // larger than any screen
      {"99999999999999999999,0,300,400", {}},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("[Options]\r\nWindowPlace=") + c.value + "\r\n";
    EXPECT_EQ(LoadOptionsFromText(text).window, c.place) << c.value;
  }
  EXPECT_EQ(SaveOptionsToText(ListingOptions(), "").find("WindowPlace"), std::string::npos);
  ListingOptions options;
  options.window = {-40, 0, 720, 549};
  const std::string saved = SaveOptionsToText(options, "");
  EXPECT_NE(saved.find("WindowPlace=-40,0,720,549\r\n"), std::string::npos) << saved;
  EXPECT_EQ(LoadOptionsFromText(saved).window, options.window);
}

TEST(OptionsText, StoredCodePage) {
  struct Case {
    const char* value;
    int number;  // 0: none
  } const cases[] = {{"932", 932}, {" 1251 ", 1251}, {"UTF-8", 65001}, {"950abc", 950}, {"", 0}, {" ", 0}, {"437", 0}, {"x", 0},
                     {" AUTO ", AutoCodePage}, {"-1", 0}, {"autox", 0}};
  for (const Case& c : cases) {
    const CodePageInfo* page = StoredCodePage(c.value);
    EXPECT_EQ(page == nullptr ? 0 : page->number, c.number) << "'" << c.value << "'";
  }
}

TEST(OptionsText, TitleCannotInjectAKey) {
  ListingOptions options;
  options.projectTitle = "Title\r\nIndent=9";
  const ListingOptions loaded = LoadOptionsFromText(SaveOptionsToText(options, ""));
  EXPECT_EQ(loaded.projectTitle, "Title");
  EXPECT_EQ(loaded.indent, 2);
}

TEST(OptionsLocation, AddBackslash) {
  struct Case {
    const char* path;
    const char* result;
  } const cases[] = {{"/opt/lw", "/opt/lw/"}, {"/opt/lw/", "/opt/lw/"}, {"/", "/"}, {"c:\\vb\\", "c:\\vb\\"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(AddBackslash(c.path), c.result) << c.path;
}

class OptionsFile : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(OptionsFile, FirstRunGivesDefaultsAndSavingCreatesTheFile) {
  const std::string path = dir / "kavro.ini";
  EXPECT_EQ(LoadOptions(path), ListingOptions());
  ASSERT_TRUE(SaveOptions(LoadOptions(path), path).ok());
  EXPECT_EQ(ReadBytes(path), FreshFile);
}

TEST_F(OptionsFile, RoundTripThroughTheFile) {
  const std::string path = dir / "kavro.ini";
  WriteBytes(path, "; hand-edited\n[Options]\nIndent = 3\nTime=1\n\n[Recent]\nFile1=a.vbp\n");
  ListingOptions options = LoadOptions(path);
  EXPECT_EQ(options.indent, 3);
  EXPECT_EQ(options.time, Time24Hour);
  options.codeFont = "Lucida Console";
  ASSERT_TRUE(SaveOptions(options, path).ok());
  EXPECT_EQ(LoadOptions(path), options);
  const std::string text = ReadBytes(path);
  EXPECT_EQ(text.rfind("; hand-edited\n[Options]\nIndent = 3\nTime=-1\nProjectTitle=\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n\n[Recent]\nFile1=a.vbp\n"), std::string::npos) << text;
}

TEST_F(OptionsFile, SaveCreatesMissingDirectories) {
  const std::string path = dir / "config/linewright/kavro.ini";
  ASSERT_TRUE(SaveOptions(ListingOptions(), path).ok());
  EXPECT_EQ(ReadBytes(path), FreshFile);
}

TEST_F(OptionsFile, SaveFailuresAreReported) {
  WriteBytes(dir / "file", "x");
  const Status belowFile = SaveOptions(ListingOptions(), dir / "file/kavro.ini");
  EXPECT_FALSE(belowFile.ok());
  ::mkdir((dir / "folder.ini").c_str(), 0755);
  EXPECT_FALSE(SaveOptions(ListingOptions(), dir / "folder.ini").ok());
  EXPECT_EQ(ReadBytes(dir / "file"), "x");
}

// The file belongs to the child, which may write it but not read it; run as
// root, the child drops its rights so that this binds it too.
TEST_F(OptionsFile, UnreadableFileGivesDefaultsAndIsNotReplaced) {
  const std::string path = dir / "kavro.ini";
  const std::string original = "[Options]\r\nIndent=7\r\n";
  WriteBytes(path, original);
  ASSERT_TRUE(GiveToChild(dir.path()) && GiveToChild(path));
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  const int code = InChildProcess(
      [&] {
        if (TryLoadOptions(path).ok()) return 10;
        if (!(LoadOptions(path) == ListingOptions())) return 11;
        const Status saved = SaveOptions(ListingOptions(), path);
        if (saved.ok()) return 12;
        if (saved.error().reason != std::strerror(EACCES)) return 13;
        return 0;
      },
      true);
  EXPECT_EQ(code, 0) << "10: loaded, 11: not the defaults, 12: saved, 13: another reason";
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left";
}

}  // namespace
}  // namespace lw
