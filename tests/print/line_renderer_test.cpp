// Code lines through the renderer and the engine's layout, with a measurer
// where every character is 100 twips wide and every line 200 twips tall.
// Pages are Letter with the listing's margins: text from x 1440 to 10800,
// from y 1000 down to 14840 (69 lines).

#include "print/line_renderer.h"

#include <gtest/gtest.h>

#include <span>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "components/layout_engine.h"
#include "support/fake_print_parts.h"

namespace lw {
namespace {

struct PrintedRun {
  int x;
  int top;
  std::string text;
  bool bold = false;
  bool italic = false;
  bool operator==(const PrintedRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PrintedRun& r) {
  return out << "{" << r.x << ", " << r.top << ", \"" << r.text << "\"" << (r.bold ? ", bold" : "")
             << (r.italic ? ", italic" : "") << "}";
}

class Listing {
 public:
  Listing() : engine(measurer, output) {
    EngineSettings& s = engine.Settings();
    s.preview = true;
    s.marginTop = 1000;
    s.marginBottom = 1000;
    s.marginLeft = 1440;
    s.marginRight = 1440;
  }

  void Print(const std::vector<std::string>& lines, DefinitionSection section = DefinitionSection::Printed) {
    engine.StartDoc();
    LineRenderer renderer(engine, options, section, &index);
    // Each line with the lines after it, as a listing reads them.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      renderer.RenderLine(lines[i], std::span<const std::string>(lines).subspan(i + 1, std::min(LookAhead, lines.size() - i - 1)));
    }
    if (options.index) PrintIndex(engine, index);
    engine.EndDoc();
  }

  std::vector<PrintedRun> Runs(std::size_t page) const {
    std::vector<PrintedRun> runs;
    for (const TextRun& run : engine.HeldPages().at(page).runs) {
      const FontSpec& font = engine.Fonts().at(run.font);
      runs.push_back({run.x, run.top, run.text, font.bold, font.italic});
    }
    return runs;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const HeldPage& page : engine.HeldPages()) {
      for (const TextRun& run : page.runs) texts.push_back(run.text);
    }
    return texts;
  }

  test::FakeMeasurer measurer;
  test::RecordingOutput output;
  LayoutEngine engine;
  ListingOptions options;
  ProcedureIndex index;
};

std::vector<std::string> Filler(int lines) { return std::vector<std::string>(static_cast<std::size_t>(lines), "x"); }

// The bracket stays in the right margin, clear of text that ends at the
// edge: its ticks start 40 twips right of it.
TEST(WrapBracketPoints, ListsTheFourCornersInTheRightMarginFromTheTopRound) {
  EXPECT_EQ(WrapBracketPoints(10800, 1000, 1400), (std::vector<int>{10840, 1000, 10940, 1000, 10940, 1400, 10840, 1400}));
  EXPECT_EQ(WrapBracketPoints(100, -5, 0), (std::vector<int>{140, -5, 240, -5, 240, 0, 140, 0}));
}

TEST(RenderLine, KeepsIndentationWithAHangingIndentAndMarksWrappedLines) {
  Listing listing;
  std::string words;
  for (int i = 0; i < 9; ++i) {
    if (i > 0) words += ' ';
    words += "a234567890";
  }
  listing.Print({"        " + words + "   ", "\tx = 1", "  short"});

  // 8 blanks: the first printed line starts 800 in; the continuation 770 further.
  const std::string firstLine = words.substr(0, 76);
  EXPECT_EQ(listing.Runs(0), (std::vector<PrintedRun>{{2240, 1000, firstLine},
                                               {3010, 1200, words.substr(77)},
                                               {1840, 1400, "x = 1"},  // a tab: four columns
                                               {1640, 1600, "short"}}));
  const auto& polylines = listing.engine.HeldPages()[0].polylines;
  ASSERT_EQ(polylines.size(), 1u);  // only the wrapped line
  EXPECT_EQ(polylines[0].points, (std::vector<int>{10840, 1000, 10940, 1000, 10940, 1400, 10840, 1400}));
  // Right of every text run: inside the margin.
  for (std::size_t i = 0; i < polylines[0].points.size(); i += 2) {
    for (const PrintedRun& run : listing.Runs(0)) {
      EXPECT_GT(polylines[0].points[i], run.x + static_cast<int>(run.text.size()) * test::CharWidth);
    }
    EXPECT_LT(polylines[0].points[i], test::Letter.width);
  }
}

// However deep a line is indented, each of its printed lines is at least
// half the text width (9360 / 2 = 4680 twips) wide and none passes the
// right margin; a short line keeps its place. A line moved left says by how
// many columns in the left margin.
TEST(RenderLine, DeepIndentsLeaveHalfTheWidthToEveryPrintedLine) {
  struct Case {
    int blanks;
    std::string text;
    int first;         // x of the first printed line
    int continuation;  // x of the others (0: it does not wrap)
    std::string mark;  // in the left margin
  };
  const std::string longLine = "Call X(" + std::string(180, 'a') + ")";
  const std::vector<Case> cases = {
      {8, longLine, 1440 + 800, 1440 + 800 + 770, ""},
      {40, longLine, 1440 + 4000, 1440 + 4680, ""},  // the hanging indent stops at the middle
      {68, longLine, 1440 + 4680, 1440 + 4680, "\u00AB21"},  // the first line, too narrow, starts there too
      {68, "x = 1", 1440 + 6800, 0, ""},
      {64, "' an aligned comment that runs on and on and on, well past the line", 1440 + 4680, 1440 + 4680, "\u00AB17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.blanks) + " blanks");
    Listing listing;
    listing.Print({std::string(static_cast<std::size_t>(c.blanks), ' ') + c.text});
    std::vector<PrintedRun> runs = listing.Runs(0);
    ASSERT_FALSE(runs.empty());
    std::string mark;
    if (runs[0].x < 1440) {
      mark = runs[0].text;
      runs.erase(runs.begin());
    }
    EXPECT_EQ(mark, c.mark);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].x, c.first);
    std::string printed;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      printed += runs[i].text;
      EXPECT_LE(runs[i].x + static_cast<int>(runs[i].text.size()) * test::CharWidth, 10800) << runs[i].text;
      if (i > 0) {
        EXPECT_EQ(runs[i].x, c.continuation);
      }
    }
    // Every character is there (blanks at breaks aside).
    const auto withoutBlanks = [](std::string text) {
      text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
      return text;
    };
    EXPECT_EQ(withoutBlanks(printed), withoutBlanks(c.text));
    EXPECT_EQ(listing.engine.HeldPages()[0].polylines.size(), c.continuation == 0 ? 0u : 1u);
  }
}

// A line taller than a page is marked on each page it covers, inside the
// body; so is a line that wraps at the foot of a page onto the next.
TEST(RenderLine, ALineTallerThanAPageHasABracketOnEachPage) {
  Listing listing;
  // 93 characters, then 85 a line after the hanging indent: 110 printed lines.
  listing.Print({"x", std::string(93 * 100, 'w'), "after"});
  const auto& pages = listing.engine.HeldPages();
  ASSERT_EQ(pages.size(), 3u);  // kept together: it starts on page 2
  EXPECT_EQ(listing.Runs(0).size(), 1u);
  for (std::size_t page = 1; page < 3; ++page) {
    ASSERT_EQ(pages[page].polylines.size(), 1u) << page;
    const std::vector<int>& points = pages[page].polylines[0].points;
    EXPECT_EQ(points[1], 1000);
    EXPECT_LE(points[5], 15840 - 1000);
  }
  EXPECT_EQ(pages[2].polylines[0].points[5], 1000 + (110 - 69) * 200);
}

TEST(RenderLine, LeadingTabsStandForFourColumns) {
  struct Case {
    std::string line;
    int x;
  };
  const std::vector<Case> cases = {
      {"\tIf x Then", 1440 + 400}, {"\t\ty = 1", 1440 + 800}, {"  \tz", 1440 + 400},
      {"     \tz", 1440 + 800},    {"\t  \tz", 1440 + 800},  {"x\t= 1", 1440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Listing listing;
    listing.Print({c.line});
    EXPECT_EQ(listing.Runs(0).at(0).x, c.x);
  }
}

// Line numbers count the file's lines: with the form definitions left out
// the first printed line has the number it has in the file. Only the first
// printed line of a wrapped line has one.
TEST(RenderLine, LineNumbersStandInTheLeftMarginOnFirstLinesOnly) {
  Listing listing;
  listing.options.lineNumbers = true;
  listing.Print({"Begin VB.Form F", "End", "Sub A()", std::string(120, 'w'), "", "End Sub"}, DefinitionSection::FormOmitted);
  std::vector<std::pair<std::string, int>> numbers;  // text, top
  for (const HeldPage& page : listing.engine.HeldPages()) {
    for (const TextRun& run : page.runs) {
      if (run.x < 1440) {
        EXPECT_EQ(listing.engine.Fonts()[run.font].pointSize, 8);
        EXPECT_EQ(run.x + static_cast<int>(run.text.size()) * test::CharWidth, 1440 - 200);
        numbers.emplace_back(run.text, run.top);
      }
    }
  }
  EXPECT_EQ(numbers, (std::vector<std::pair<std::string, int>>{{"3", 1000}, {"4", 1200}, {"5", 1600}, {"6", 1800}}));
}

// With line numbers every line of the file prints, a blank one at the top
// of a page and at the end of the file too, so the numbers never skip;
// without them a blank line that would start a page is dropped.
TEST(RenderLine, NumberedListingsKeepBlankLinesAtPageFeetAndAtTheEnd) {
  std::vector<std::string> lines = Filler(69);  // a full page
  lines.insert(lines.end(), {"", "y", "", ""});
  for (bool numbered : {true, false}) {
    SCOPED_TRACE(numbered ? "numbered" : "not numbered");
    Listing listing;
    listing.options.lineNumbers = numbered;
    listing.Print(lines);
    ASSERT_EQ(listing.engine.HeldPages().size(), 2u);
    std::vector<PrintedRun> second = listing.Runs(1);
    for (PrintedRun& run : second) run.bold = run.italic = false;
    if (numbered) {
      EXPECT_EQ(second, (std::vector<PrintedRun>{{1040, 1000, "70"},
                                                 {1040, 1200, "71"},
                                                 {1440, 1200, "y"},
                                                 {1040, 1400, "72"},
                                                 {1040, 1600, "73"}}));
    } else {
      EXPECT_EQ(second, (std::vector<PrintedRun>{{1440, 1000, "y"}}));
    }
  }
}

// A wrapping line indented past the middle (4680 twips in) moves left, but
// stays a blank right of the Case it belongs to, and the lines after it
// that are as deep or deeper move with it until a less indented line: no
// line prints left of the less indented line it is part of.
TEST(RenderLine, DeepIndentsThatMoveKeepTheirOrder) {
  const std::string wrapping = "Call X(" + std::string(60, 'a') + ")";
  const auto indented = [](int blanks, const std::string& text) {
    return std::string(static_cast<std::size_t>(blanks), ' ') + text;
  };
  const std::vector<std::string> lines = {
      indented(46, "Select Case k"), indented(50, "Case 1"), indented(54, wrapping), indented(54, "y = 1"),
      indented(58, "z = 2"),         indented(50, "Case 2"), indented(54, "w = 3"), indented(46, "End Select"),
  };
  Listing listing;
  listing.Print(lines);
  std::vector<int> firsts;  // x of each printed line
  int top = -1;
  for (const PrintedRun& run : listing.Runs(0)) {
    if (run.x < 1440) continue;  // a mark in the margin
    if (run.top != top) firsts.push_back(run.x);
    top = run.top;
  }
  // The wrapped line's three printed lines start at the same place.
  EXPECT_EQ(firsts, (std::vector<int>{1440 + 4600, 1440 + 5000, 1440 + 5100, 1440 + 5100, 1440 + 5100, 1440 + 5100,
                                      1440 + 5500, 1440 + 5000, 1440 + 5400, 1440 + 4600}));
}

// A run moved left: its lines of one indentation print at one column, the
// lines above the one that wraps too deep too, and each says in the left
// margin how many columns it moved (left of its line number); the lines
// after the run keep their place.
TEST(RenderLine, MovedLinesKeepTheirColumnsAndSayHowFarTheyMoved) {
  const std::string wrapping = "Call X(" + std::string(60, 'a') + ")";
  const auto indented = [](int blanks, const std::string& text) {
    return std::string(static_cast<std::size_t>(blanks), ' ') + text;
  };
  const std::vector<std::string> lines = {
      indented(46, "Select Case k"), indented(50, "Case 1"), indented(54, "y = 1"), indented(54, wrapping),
      indented(54, "y = 2"),         indented(58, "z = 2"),  indented(58, wrapping), indented(58, "z = 3"),
      indented(54, "w = 4"),         indented(50, "Case 2"), indented(54, "v = 5"),
  };
  // Each source line's first printed line: the mark in its margin, its x
  // (a wrapped line's other printed lines start where it does, unmarked).
  const std::vector<std::pair<std::string, int>> expected = {
      {"", 4600},          {"", 5000},          {"\u00AB3", 5100}, {"\u00AB3", 5100}, {"\u00AB3", 5100},
      {"\u00AB6", 5200}, {"\u00AB6", 5200}, {"\u00AB6", 5200}, {"\u00AB3", 5100}, {"", 5000},
      {"", 5400}};
  for (const bool numbered : {false, true}) {
    SCOPED_TRACE(numbered ? "numbered" : "plain");
    Listing listing;
    listing.options.lineNumbers = numbered;
    listing.Print(lines);
    std::vector<std::pair<std::string, int>> printed;  // each printed line's margin text and x
    int top = -1;
    for (const PrintedRun& run : listing.Runs(0)) {
      if (run.top != top) printed.emplace_back("", 0);
      top = run.top;
      if (run.x < 1440) {
        printed.back().first = run.text;
      } else if (printed.back().second == 0) {
        printed.back().second = run.x - 1440;
      }
    }
    std::vector<std::pair<std::string, int>> wanted;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      std::string mark = expected[i].first;
      if (numbered) {
        if (!mark.empty()) mark += ' ';
        mark += std::to_string(i + 1);
      }
      wanted.emplace_back(mark, expected[i].second);
      // The two wrapped lines print on three lines each.
      if (i == 3 || i == 6) wanted.insert(wanted.end(), 2, {"", expected[i].second});
    }
    EXPECT_EQ(printed, wanted);
  }
}

TEST(RenderLine, AWrappedLineThatWouldPassTheBottomStartsANewPageWithItsBracket) {
  Listing listing;
  std::vector<std::string> lines = Filler(68);  // the next line starts at 14600
  lines.push_back(std::string(120, 'w'));       // two printed lines: to 15000
  lines.push_back("after");
  listing.Print(lines);
  ASSERT_EQ(listing.engine.HeldPages().size(), 2u);
  EXPECT_EQ(listing.Runs(1), (std::vector<PrintedRun>{{1440, 1000, std::string(93, 'w')},
                                               {2210, 1200, std::string(27, 'w')},
                                               {1440, 1400, "after"}}));
  EXPECT_TRUE(listing.engine.HeldPages()[0].polylines.empty());
  ASSERT_EQ(listing.engine.HeldPages()[1].polylines.size(), 1u);
  EXPECT_EQ(listing.engine.HeldPages()[1].polylines[0].points[1], 1000);
  EXPECT_EQ(listing.engine.HeldPages()[1].polylines[0].points[5], 1400);
}

TEST(RenderLine, CommentsFollowTheCodeAfterATabInTheChosenStyle) {
  struct Case {
    bool bold;
    bool italic;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "bold " << c.bold << " italic " << c.italic);
    Listing listing;
    listing.options.boldComments = c.bold;
    listing.options.italComments = c.italic;
    listing.Print({"x = 1      ' set x", "    ' note", "Sub Main ()  ' start", "s = \"it's\" ' q"});
    // Comments start at a tab stop (every 720 twips from the margin at 1440)
    // at least a blank after the code, so comments line up whatever the
    // indentation.
    EXPECT_EQ(listing.Runs(0), (std::vector<PrintedRun>{{1440, 1000, "x = 1"},
                                                 {2160, 1000, "' set x", c.bold, c.italic},
                                                 {1840, 1200, "' note", c.bold, c.italic},
                                                 {1440, 1400, "Sub Main ()", true, false},
                                                 {2880, 1400, "' start", true, c.italic},
                                                 {1440, 1600, "s = \"it's\""},
                                                 {2880, 1600, "' q", c.bold, c.italic}}));
    EXPECT_TRUE(listing.engine.HeldPages()[0].polylines.empty());
  }
}

// Visual Basic saves REM as "Rem": in any letter case, the whole word starts
// a comment, with the apostrophes inside it; words that merely hold the
// letters stay code.
TEST(RenderLine, RemCommentsInAnyLetterCasePrintInTheCommentStyle) {
  struct Case {
    const char* line;
    std::vector<std::pair<std::string, bool>> runs;  // text, in the comment style
  };
  const std::vector<Case> cases = {
      {"Rem  checks a form's keys", {{"Rem  checks a form's keys", true}}},
      {"REM old style", {{"REM old style", true}}},
      {"x = 1: rem it's set", {{"x = 1:", false}, {"rem it's set", true}}},
      {"If a Then rEm why", {{"If a Then", false}, {"rEm why", true}}},
      {"Remark = LoRem", {{"Remark = LoRem", false}}},
      {"x.Remove 1 ' it's", {{"x.Remove 1", false}, {"' it's", true}}},
      {"s = \"Rem it's\"", {{"s = \"Rem it's\"", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Listing listing;
    listing.options.italComments = true;
    listing.Print({c.line});
    std::vector<std::pair<std::string, bool>> runs;
    for (const PrintedRun& run : listing.Runs(0)) runs.emplace_back(run.text, run.italic);
    EXPECT_EQ(runs, c.runs);
  }
}

// The wrap test measures what is printed: a leading tab stands for four
// columns, and the blanks between code and comment become one tab.
TEST(RenderLine, OnlyLinesThatWrapWhenPrintedGetABracket) {
  Listing listing;
  listing.Print({"\t' " + std::string(87, 'c'), "x = 1" + std::string(80, ' ') + "' c"});
  EXPECT_EQ(listing.Runs(0).size(), 3u);
  EXPECT_TRUE(listing.engine.HeldPages()[0].polylines.empty());
}

TEST(RenderLine, EmptyAndBlankLinesPrintAsEmptyLines) {
  Listing listing;
  listing.Print({"a", "", "     ", "b"});
  EXPECT_EQ(listing.Runs(0), (std::vector<PrintedRun>{{1440, 1000, "a"}, {1440, 1600, "b"}}));
}

const std::vector<std::string> FormFile = {
    "VERSION 4.00",
    "Begin VB.Form Form1",
    "   Caption         =   \"Form1\"",
    "   Begin VB.CommandButton Command1",
    "      BeginProperty Font",
    "         name            =   \"Arial\"",
    "      EndProperty",
    "      Sub Inside ()",
    "   End",
    "End",
    "Attribute VB_Name = \"Form1\"",
    "Sub Form_Load ()",
    "Begin = 1",
    "End Sub",
};

TEST(RenderLine, FormDefinitionSectionIsLeftOutUnlessAskedFor) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    DefinitionSection section;
    std::vector<std::string> printed;
  };
  constexpr DefinitionSection Form = DefinitionSection::FormOmitted;
  constexpr DefinitionSection Member = DefinitionSection::MemberOmitted;
  const std::vector<Case> cases = {
      {"omitted", FormFile, Form, {"Attribute VB_Name = \"Form1\"", "Sub Form_Load ()", "Begin = 1", "End Sub"}},
      {"asked for", FormFile, DefinitionSection::Printed, std::vector<std::string>(FormFile.begin(), FormFile.end())},
      {"no Begin line", {"VERSION 2.00", "Sub X ()", "End Sub"}, Form, {}},
      // Letter case counts: "begin" opens nothing, so nothing ever closes.
      {"lower case", {"begin Form F", "end", "Sub Y ()"}, Form, {}},
      // The other members: by first words in any letter case.
      {"a class's header",
       {"VERSION 1.0 CLASS", "BEGIN", "  MultiUse = -1  'True", "END", "Attribute VB_Name = \"cFoo\"", "Sub A ()",
        "End Sub"},
       Member,
       {"Attribute VB_Name = \"cFoo\"", "Sub A ()", "End Sub"}},
      {"a user control's nested section",
       {"VERSION 5.00", "Object = \"{X}#1.0#0\"; \"x.ocx\"", "Begin VB.UserControl ctl", "   Begin VB.Label lbl",
        "      EndDate = 1", "      BeginProperty Font", "      EndProperty", "   End", "End", "Private Sub B ()",
        "End Sub"},
       Member,
       {"Private Sub B ()", "End Sub"}},
      {"a class without a header prints whole", {"Option Explicit", "Sub C ()", "End Sub"}, Member,
       {"Option Explicit", "Sub C ()", "End Sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listing listing;
    listing.Print(c.lines, c.section);
    std::vector<std::string> expected = c.printed;
    // The source's leading blanks are indentation, not printed text.
    for (std::string& text : expected) text.erase(0, text.find_first_not_of(' '));
    EXPECT_EQ(listing.Texts(), expected);
  }

  // A declaration inside the left-out section is neither printed nor indexed.
  Listing listing;
  listing.options.index = true;
  listing.Print(FormFile, DefinitionSection::FormOmitted);
  EXPECT_EQ(listing.index.Entries(), (std::vector<std::string>{"Form_Load\t1"}));
}

TEST(RenderLine, EachKindOfEntryHasItsDefinitionRule) {
  struct Case {
    const char* entry;
    DefinitionSection section;
  };
  const Case cases[] = {
      {"form=mainfrm.frm", DefinitionSection::FormOmitted},
      {"..\\common\\about.frm", DefinitionSection::FormOmitted},
      {"module=orders; orders.bas", DefinitionSection::Printed},
      {"class=cfoo; cfoo.cls", DefinitionSection::MemberOmitted},
      {"usercontrol=ctlgrid.ctl", DefinitionSection::MemberOmitted},
      {"propertypage=ppgrid.pag", DefinitionSection::MemberOmitted},
      {"userdocument=docmain.dob", DefinitionSection::MemberOmitted},
      {"designer=dataenv.dsr", DefinitionSection::MemberOmitted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefinitionSectionOf(c.entry, false), c.section) << c.entry;
    EXPECT_EQ(DefinitionSectionOf(c.entry, true), DefinitionSection::Printed) << c.entry;
  }
}

TEST(RenderLine, DeclarationsAreBoldAndIndexedWithThePageTheyArePrintedOn) {
  Listing listing;
  listing.options.index = true;
  std::vector<std::string> lines = {"Sub Main ()", "End Sub"};
  for (const std::string& filler : Filler(67)) lines.push_back(filler);
  // Page 1 is full: the engine's own page break moves this line to page 2.
  lines.push_back("Private Function Calc (x) As Long");
  lines.push_back("End Function");
  for (const std::string& filler : Filler(66)) lines.push_back(filler);
  // Wraps and would pass the bottom: moved to page 3 with its bracket.
  lines.push_back("Public Sub Init (" + std::string(100, 'p') + ")");
  listing.Print(lines);

  const auto& pages = listing.engine.HeldPages();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(listing.Runs(0)[0], (PrintedRun{1440, 1000, "Sub Main ()", true, false}));
  EXPECT_EQ(listing.Runs(0)[1], (PrintedRun{1440, 1200, "End Sub"}));
  EXPECT_EQ(listing.Runs(1)[0], (PrintedRun{1440, 1000, "Private Function Calc (x) As Long", true, false}));
  EXPECT_EQ(listing.index.Entries(), (std::vector<std::string>{"Calc\t2", "Init\t3", "Main\t1"}));

  // The index page: an empty line, the heading, then the entries in columns
  // a tab step apart (the widest, "Calc 2" and two dots, fits in one).
  EXPECT_EQ(listing.Runs(3), (std::vector<PrintedRun>{{1440 + (9360 - 500) / 2, 1200, "INDEX", true, false},
                                               {1440, 1400, "Calc ...... 2"},
                                               {2880, 1400, "Init ...... 3"},
                                               {4320, 1400, "Main ...... 1"}}));
}

// A declaration that wraps keeps its keywords with its name (and the "("
// after it): the line breaks after the "(" or between parameters, and only a
// name too long for one line with its keywords leaves them alone.
TEST(RenderLine, AWrappedDeclarationKeepsItsKeywordsWithItsName) {
  struct Case {
    std::string head;  // keywords and name, up to the "(" (without it)
    std::string rest;
    std::string first;  // the first printed line (the continuation is the rest)
  };
  // 93 characters fit a line: each head and "(" fit, "ByVal" after them not.
  auto name = [](std::string_view keywords, char suffix = 0) {
    std::string n(keywords);
    n += " Name";
    n.append(90 - n.size() - (suffix != 0 ? 1 : 0), 'x');
    if (suffix != 0) n += suffix;
    return n;
  };
  const std::string params = "ByVal first As Long, ByVal second As String) As Long";
  std::vector<Case> cases;
  for (const std::string_view keywords :
       {"Sub", "Function", "Public Function", "Private Sub", "Friend Function", "Global Sub", "Friend Property Get",
        "Public Property Let", "Private Static Function", "Static Friend Property Set", "Public Static Sub"}) {
    cases.push_back({name(keywords), params, ""});
  }
  cases.push_back({name("Private Static Function", '%'), params, ""});
  // Room for the first parameter: the break falls between parameters.
  const std::string shortHead = "Public Function " + std::string(56, 'n');
  cases.push_back({shortHead, "ByVal first As Long, ByVal second As String, ByVal third As Variant) As Long",
                   shortHead + "(ByVal first As Long,"});
  // A name that no line holds with its keywords: they stay alone.
  cases.push_back({"Private Sub " + std::string(82, 'n'), ")", "Private Sub"});
  for (Case& c : cases) {
    if (c.first.empty()) c.first = c.head + "(";
    SCOPED_TRACE(c.head);
    Listing listing;
    const std::string line = c.head + "(" + c.rest;
    listing.Print({line});
    const std::vector<PrintedRun> runs = listing.Runs(0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (PrintedRun{1440, 1000, c.first, true, false}));
    EXPECT_EQ(runs[1].top, 1200);
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(c.first + (line[c.first.size()] == ' ' ? " " : "") + runs[1].text, line);
  }
}

// The index fills each column down and then the next, in as many columns
// as the widest entry allows, each entry's dots ending where its column
// does; a name wider than a line prints one entry a line.
TEST(PrintIndex, FillsColumnsDownAndAcrossWithLeaderDots) {
  Listing listing;
  listing.options.index = true;
  std::vector<std::string> lines;
  for (int i = 0; i < 150; ++i) lines.push_back("Sub P" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + "()");
  listing.Print(lines);
  const std::vector<PrintedRun> runs = listing.Runs(listing.engine.HeldPages().size() - 1);
  ASSERT_EQ(runs.size(), 1u + 150u);  // the heading, 25 rows of 6 columns, a run each
  EXPECT_EQ(runs[1].x, 1440);
  EXPECT_EQ(runs[1].top, 1400);
  EXPECT_TRUE(runs[1].text.starts_with("P000 ...... ")) << runs[1].text;
  EXPECT_EQ(runs[2].x, 2880);
  EXPECT_TRUE(runs[2].text.starts_with("P025 ")) << runs[2].text;  // 25 down the first column
  EXPECT_EQ(runs[7].top, 1600);
  EXPECT_TRUE(runs[7].text.starts_with("P001 ")) << runs[7].text;
  EXPECT_EQ(runs[150].x, 1440 + 5 * 1440);
  EXPECT_TRUE(runs[150].text.starts_with("P149 ")) << runs[150].text;
  EXPECT_LE(runs[150].x + static_cast<int>(runs[150].text.size()) * 100, 1440 + 9360);  // 100 twips a character
  ASSERT_EQ(listing.engine.HeldPages().back().links.size(), 150u);
  const LinkArea second = listing.engine.HeldPages().back().links[1];  // the second column's first
  EXPECT_EQ(second.x, 1440 + 1440);
  EXPECT_EQ(second.top, 1400);
  EXPECT_EQ(second.width, 1340);

  Listing wide;
  wide.options.index = true;
  wide.Print({"Sub " + std::string(100, 'W') + "()", "Sub Short()"});
  const std::vector<PrintedRun> index = wide.Runs(1);
  ASSERT_EQ(index.size(), 6u);
  EXPECT_EQ(index[1], (PrintedRun{1440, 1400, "Short"}));
  EXPECT_EQ(index[2], (PrintedRun{10700, 1400, "1"}));
  EXPECT_EQ(index[3], (PrintedRun{1440, 1600, std::string(93, 'W')}));  // as much as a line holds
  EXPECT_EQ(index[5], (PrintedRun{10700, 1800, "1"}));
}

// A page holds 69 lines (tops 1000 to 14600). A declaration keeps the two
// lines after it on its page; at the end of the file it needs none.
TEST(RenderLine, ADeclarationNeverEndsItsPage) {
  struct Case {
    std::string name;
    int before;                      // filler lines before the declaration
    std::vector<std::string> after;  // the lines after it
    int page;                        // where it prints, from 1
    int top;
  };
  const std::vector<Case> cases = {
      {"room for it and two lines", 66, {"x = 1", "End Sub"}, 1, 1000 + 66 * 200},
      {"room for one line after it", 67, {"x = 1", "End Sub"}, 2, 1000},
      {"the page's last line", 68, {"x = 1", "End Sub"}, 2, 1000},
      {"a wrapping line after it", 66, {std::string(150, 'w') + " = 1", "End Sub"}, 2, 1000},
      {"the file's last line", 68, {}, 1, 1000 + 68 * 200},
      {"continued over two lines", 67, {"    ByVal b As Long)", "End Sub"}, 2, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listing listing;
    listing.options.index = true;
    std::vector<std::string> lines = Filler(c.before);
    lines.push_back(c.name == "continued over two lines" ? "Private Sub Widow(ByVal a As Long, _" : "Private Sub Widow()");
    lines.insert(lines.end(), c.after.begin(), c.after.end());
    listing.Print(lines);
    ASSERT_EQ(listing.index.InFileOrder().size(), 1u);
    EXPECT_EQ(listing.index.InFileOrder()[0], (Procedure{"Widow", c.page, c.top}));
    bool found = false;
    for (const PrintedRun& run : listing.Runs(static_cast<std::size_t>(c.page - 1))) {
      if (run.text.starts_with("Private Sub Widow")) {
        found = true;
        EXPECT_EQ(run.top, c.top);
        EXPECT_TRUE(run.bold);
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST(RenderLine, OneLineProceduresAreBoldAndIndexed) {
  Listing listing;
  listing.options.index = true;
  listing.Print({"Private Function Foo(): Foo = 42: End Function", "Sub Touch: Beep: End Sub",
                 "Public Enum E: X = 1: End Enum", "Sub B()", "x = 1: End Sub"});
  EXPECT_EQ(listing.index.Entries(), (std::vector<std::string>{"B\t1", "Foo\t1", "Touch\t1"}));
  const std::vector<PrintedRun> runs = listing.Runs(0);
  ASSERT_GE(runs.size(), 5u);
  EXPECT_EQ(runs[0], (PrintedRun{1440, 1000, "Private Function Foo(): Foo = 42: End Function", true, false}));
  EXPECT_EQ(runs[1], (PrintedRun{1440, 1200, "Sub Touch: Beep: End Sub", true, false}));
  EXPECT_EQ(runs[2], (PrintedRun{1440, 1400, "Public Enum E: X = 1: End Enum"}));
  EXPECT_TRUE(runs[3].bold);
  EXPECT_FALSE(runs[4].bold);
}

TEST(RenderLine, WithoutTheIndexOptionDeclarationsStillPrintBold) {
  Listing listing;
  listing.Print({"Static Function F (x)", "Public Property Get P ()", "Declare Function T Lib \"K\" () As Long"});
  EXPECT_EQ(listing.engine.HeldPages().size(), 1u);  // no index page
  // The declarations are still known, for the outline of a PDF.
  EXPECT_EQ(listing.index.InFileOrder(), (std::vector<Procedure>{{"F", 1, 1000}, {"P (Get)", 1, 1200}}));
  const std::vector<PrintedRun> runs = listing.Runs(0);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_TRUE(runs[1].bold);
  EXPECT_FALSE(runs[2].bold);
}

TEST(RenderLine, EveryLineOfAContinuedDeclarationIsBoldAndIndexedOnce) {
  Listing listing;
  listing.options.index = true;
  listing.Print({"Friend Property Let Value(ByVal a As Long, _", "    ByVal b As Long)", "m = a", "End Property",
                 "Private Static Function _", "    Count%()", "End Function"});
  EXPECT_EQ(listing.index.InFileOrder(), (std::vector<Procedure>{{"Value (Let)", 1, 1000}, {"Count%", 1, 1800}}));
  const std::vector<PrintedRun> runs = listing.Runs(0);
  ASSERT_GE(runs.size(), 7u);
  const std::vector<bool> bold = {true, true, false, false, true, true, false};
  for (std::size_t i = 0; i < bold.size(); ++i) EXPECT_EQ(runs[i].bold, bold[i]) << runs[i].text;
}

TEST(IsModuleEntry, ModulesEndInBasOrNameAModule) {
  EXPECT_TRUE(IsModuleEntry("module1.bas"));
  EXPECT_TRUE(IsModuleEntry("module=module1; module1.bas"));
  EXPECT_TRUE(IsModuleEntry("module=odd; odd.txt"));
  EXPECT_FALSE(IsModuleEntry("form=mainfrm.frm"));
  EXPECT_FALSE(IsModuleEntry("about.frm"));
}

}  // namespace
}  // namespace lw
