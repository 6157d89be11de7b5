// The print engine's layout through its held pages, with a measurer where
// every character is 100 twips wide and every line 200 twips tall.

#include "components/layout_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "components/header_fields.h"
#include "support/fake_print_parts.h"

namespace lw {
namespace {

using test::FakeMeasurer;
using test::RecordingOutput;

struct Placed {
  int x;
  int top;
  std::string text;
  bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) { return out << "{" << p.x << ", " << p.top << ", \"" << p.text << "\"}"; }

std::vector<Placed> Runs(const HeldPage& page) {
  std::vector<Placed> runs;
  for (const TextRun& run : page.runs) runs.push_back({run.x, run.top, run.text});
  return runs;
}

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() : engine(measurer, output, nullptr) {
    EngineSettings& s = engine.Settings();
    s.marginTop = 1000;
    s.marginBottom = 1000;
    s.marginLeft = 1000;
    s.marginRight = test::Letter.width - 2000;  // lines end at x = 2000: ten characters
    s.preview = true;
  }

  std::vector<Placed> Lay(const std::string& text, int indentLeft = 0, int indentFirst = 0) {
    engine.Settings().indentLeft = indentLeft;
    engine.Settings().indentFirst = indentFirst;
    engine.StartDoc();
    engine.Paragraph(text);
    engine.EndDoc();
    return Runs(engine.HeldPages().at(0));
  }

  // LayoutCase: one paragraph with its indents, and the runs it must give.
  struct LayoutCase {
    std::string text;
    int indentLeft;
    int indentFirst;
    std::vector<Placed> expected;
  };
  void Check(const std::vector<LayoutCase>& cases) {
    for (const LayoutCase& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(Lay(c.text, c.indentLeft, c.indentFirst), c.expected);
    }
  }

  FakeMeasurer measurer;
  RecordingOutput output;
  LayoutEngine engine;
};

TEST_F(LayoutTest, ParagraphsWrapAtBlanksAndBreakLongWords) {
  const std::vector<LayoutCase> cases = {
      {"abc def", 0, 0, {{1000, 1000, "abc def"}}},
      {"abcdefghij", 0, 0, {{1000, 1000, "abcdefghij"}}},  // exactly the line's width
      {"abcd efgh ijkl", 0, 0, {{1000, 1000, "abcd efgh"}, {1000, 1200, "ijkl"}}},
      // Blanks at the break are dropped from both lines.
      {"abcdefghi    jk", 0, 0, {{1000, 1000, "abcdefghi"}, {1000, 1200, "jk"}}},
      // Hanging indent: the first line starts 300 left of the others.
      {"aaaa bbbb cccc dddd", 300, -300, {{1000, 1000, "aaaa bbbb"}, {1300, 1200, "cccc"}, {1300, 1400, "dddd"}}},
      // A word longer than a line breaks between characters.
      {"abcdefghijklmnopqrstuvwxy", 0, 0,
       {{1000, 1000, "abcdefghij"}, {1000, 1200, "klmnopqrst"}, {1000, 1400, "uvwxy"}}},
      // Characters, not bytes: ä is one character of two bytes.
      {"\xC3\xA4" "bcdefghijk", 0, 0, {{1000, 1000, "\xC3\xA4" "bcdefghij"}, {1000, 1200, "k"}}},
      // Leading blanks of the first line are kept.
      {"  ab", 0, 0, {{1000, 1000, "  ab"}}},
  };
  Check(cases);
}

TEST_F(LayoutTest, WordsLongerThanALineAreCutIntoFullLines) {
  const std::string ja = "\xE6\x97\xA5";  // 日: one character of three bytes
  std::string jaWord;
  for (int i = 0; i < 12; ++i) jaWord += ja;
  const std::vector<LayoutCase> cases = {
      {"abcdefghijklmnopqrstuvwxyzABCDEFGHI", 0, 0,
       {{1000, 1000, "abcdefghij"}, {1000, 1200, "klmnopqrst"}, {1000, 1400, "uvwxyzABCD"}, {1000, 1600, "EFGHI"}}},
      // Ending exactly at a line's end leaves no empty line; the next word
      // starts a line of its own without the blank.
      {"abcdefghijklmnopqrst", 0, 0, {{1000, 1000, "abcdefghij"}, {1000, 1200, "klmnopqrst"}}},
      {"abcdefghijklmnopqrst uv", 0, 0, {{1000, 1000, "abcdefghij"}, {1000, 1200, "klmnopqrst"}, {1000, 1400, "uv"}}},
      // The word's last piece shares its line with what follows.
      {"abcdefghijklm no", 0, 0, {{1000, 1000, "abcdefghij"}, {1000, 1200, "klm no"}}},
      {jaWord, 0, 0, {{1000, 1000, jaWord.substr(0, 30)}, {1000, 1200, jaWord.substr(30)}}},
      // After a hanging indent the word's pieces take the shorter lines.
      {"abcdefghijklmnopqrstu", 300, -300, {{1000, 1000, "abcdefghij"}, {1300, 1200, "klmnopq"}, {1300, 1400, "rstu"}}},
      {"ab cdefghijklmnopqrstu", 300, -300,
       {{1000, 1000, "ab"}, {1300, 1200, "cdefghi"}, {1300, 1400, "jklmnop"}, {1300, 1600, "qrstu"}}},
      // A long word after a tab starts the next line; a tab after one goes
      // on from its last piece.
      {"ab\tcdefghijklmnop", 0, 0, {{1000, 1000, "ab"}, {1000, 1200, "cdefghijkl"}, {1000, 1400, "mnop"}}},
      {"abcdefghijklmno\tz", 0, 0, {{1000, 1000, "abcdefghij"}, {1000, 1200, "klmno"}, {1720, 1200, "z"}}},
      // Blanks after the last piece count too: no stop is left after them.
      {"abcdefghijklm     \tz", 0, 0, {{1000, 1000, "abcdefghij"}, {1000, 1200, "klm"}, {1000, 1400, "z"}}},
      // Where not even one character fits, each line takes one.
      {"abc", 950, 0, {{1950, 1000, "a"}, {1950, 1200, "b"}, {1950, 1400, "c"}}},
  };
  Check(cases);
}

// PairMeasurer: FakeMeasurer, but a string's advance changes by adjust for
// each place where pair occurs in it (as kerning narrows "AV"), so it is not
// the sum of its characters' advances.
class PairMeasurer : public FakeMeasurer {
 public:
  PairMeasurer(std::string pair, double adjust) : m_pair(std::move(pair)), m_adjust(adjust) {}
  double Advance(const FontSpec& font, std::string_view utf8) override {
    double width = FakeMeasurer::Advance(font, utf8);
    for (std::size_t at = utf8.find(m_pair); at != std::string_view::npos; at = utf8.find(m_pair, at + 1)) {
      width += m_adjust;
    }
    return width;
  }

 private:
  std::string m_pair;
  double m_adjust;
};

TEST_F(LayoutTest, CutsOfLongWordsFollowTheWidthOfTheStringNotOfItsCharacters) {
  struct Case {
    std::string pair;
    double adjust;
    std::string word;
  };
  std::string avs;
  for (int i = 0; i < 30; ++i) avs += "AV";
  const std::vector<Case> cases = {
      {"AV", -40, avs},        // lines hold 12 characters, not 10
      {"AV", -60, "x" + avs},  // 14, each line starting on the other letter
      {"VA", -40, "ab" + avs + "cd"},
      {"WW", 40, std::string(45, 'W')},  // 7, not 10
      {"AV", 1000, avs},                 // a pair alone is wider than the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair + " " + std::to_string(c.adjust) + " " + c.word);
    PairMeasurer kerned(c.pair, c.adjust);
    LayoutEngine layout(kerned, output);
    layout.Settings() = engine.Settings();
    layout.StartDoc();
    layout.Paragraph(c.word);
    layout.EndDoc();
    const std::vector<TextRun>& runs = layout.HeldPages().at(0).runs;
    ASSERT_FALSE(runs.empty());
    std::string printed;
    const int right = 2000;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const TextRun& run = runs[i];
      SCOPED_TRACE(run.text);
      EXPECT_EQ(run.top, 1000 + 200 * static_cast<int>(i));  // one run a line
      EXPECT_EQ(run.x, 1000);
      const double width = kerned.Advance(FontSpec{}, run.text);
      EXPECT_EQ(run.width, width);
      EXPECT_LE(run.x + width, right);
      printed += run.text;
      // Each line holds as much as fits: one more character would not.
      if (i + 1 < runs.size()) {
        EXPECT_GT(run.x + kerned.Advance(FontSpec{}, run.text + runs[i + 1].text[0]), right);
      }
    }
    EXPECT_EQ(printed, c.word);
  }
}

// CountingMeasurer: FakeMeasurer that counts its calls and the characters
// they measure.
class CountingMeasurer : public FakeMeasurer {
 public:
  double Advance(const FontSpec& font, std::string_view utf8) override {
    const double width = FakeMeasurer::Advance(font, utf8);
    ++calls;
    characters += static_cast<long>(width) / test::CharWidth;
    return width;
  }
  long calls = 0;
  long characters = 0;
};

TEST_F(LayoutTest, CuttingALongWordMeasuresInProportionToItsLength) {
  struct Case {
    std::string name;
    int indentLeft;  // the first line is as wide as the others
    std::string character;
  };
  const std::vector<Case> cases = {
      {"lines of ten", 0, "a"},
      {"lines of three", 700, "a"},
      {"lines of one", 950, "a"},
      {"three-byte characters", 0, "\xE6\x97\xA5"},
  };
  struct Cost {
    long calls;
    long characters;
  };
  const auto costOf = [this](const Case& c, int length) {
    std::string word;
    for (int i = 0; i < length; ++i) word += c.character;
    CountingMeasurer counting;
    LayoutEngine layout(counting, output);
    layout.Settings() = engine.Settings();
    layout.Settings().indentLeft = c.indentLeft;
    layout.StartDoc();
    const Cost before{counting.calls, counting.characters};  // the header's and footer's
    layout.Paragraph(word);
    const Cost cost{counting.calls - before.calls, counting.characters - before.characters};
    layout.EndDoc();
    return cost;
  };
  constexpr int Short = 100;
  constexpr int Long = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cost small = costOf(c, Short);
    const Cost large = costOf(c, Long);
    // A few passes over the word, and no more for each character of a word
    // 200 times as long. Measuring every longer start of each line, or what
    // is left of the word after each line, would cost per character in
    // proportion to the word's length.
    EXPECT_LE(large.characters, 16L * Long);
    EXPECT_LE(large.characters, small.characters * (Long / Short) * 11 / 10);
    EXPECT_LE(large.calls, small.calls * (Long / Short) * 11 / 10);
  }
}

TEST_F(LayoutTest, TabsMoveToStopsEveryHalfInchFromTheMargin) {
  engine.Settings().marginRight = test::Letter.width - 5000;  // lines end at x = 5000
  const std::vector<LayoutCase> cases = {
      {"ab\tc", 0, 0, {{1000, 1000, "ab"}, {1720, 1000, "c"}}},
      {"ab\t\tc", 0, 0, {{1000, 1000, "ab"}, {2440, 1000, "c"}}},
      // At least a blank's width before what follows the tab.
      {"abcdef\tc", 0, 0, {{1000, 1000, "abcdef"}, {1720, 1000, "c"}}},
      {"abcdefg\tc", 0, 0, {{1000, 1000, "abcdefg"}, {2440, 1000, "c"}}},
      // Stops count from the margin, whatever the paragraph's indents: text
      // aligned with tabs lines up on lines of any indentation.
      {"ab\tc", 800, -800, {{1000, 1000, "ab"}, {1720, 1000, "c"}}},
      {"abcdefghi\tc", 800, -800, {{1000, 1000, "abcdefghi"}, {2440, 1000, "c"}}},
      {"ab\tc", 300, 0, {{1300, 1000, "ab"}, {1720, 1000, "c"}}},
      // A tab with no stop left on the line breaks it.
      {"abcdefghijklmnopqrstuvwxyzabcdefghijkl\tz", 0, 0,
       {{1000, 1000, "abcdefghijklmnopqrstuvwxyzabcdefghijkl"}, {1000, 1200, "z"}}},
  };
  Check(cases);
}

TEST_F(LayoutTest, PiecesKeepTheirFontAndAlignment) {
  engine.Settings().marginRight = test::Letter.width - 5000;
  EngineSettings& s = engine.Settings();
  engine.StartDoc();
  s.fontBold = true;
  engine.Text("Sub A()");
  s.fontBold = false;
  s.fontItalic = true;
  engine.Paragraph("\t' c");
  s.fontItalic = false;
  // The index's lines: a name at the left, its page at the right margin.
  engine.Text("Calc");
  s.textAlign = TextAlign::Right;
  engine.Paragraph("12");
  s.textAlign = TextAlign::Center;
  engine.Paragraph("INDEX");
  engine.EndDoc();

  const HeldPage& page = engine.HeldPages().at(0);
  EXPECT_EQ(Runs(page), (std::vector<Placed>{{1000, 1000, "Sub A()"},
                                             {2440, 1000, "' c"},
                                             {1000, 1200, "Calc"},
                                             {4800, 1200, "12"},
                                             {2750, 1400, "INDEX"}}));
  const std::vector<FontSpec>& fonts = engine.Fonts();
  EXPECT_TRUE(fonts[page.runs[0].font].bold);
  EXPECT_FALSE(fonts[page.runs[0].font].italic);
  EXPECT_TRUE(fonts[page.runs[1].font].italic);
  EXPECT_FALSE(fonts[page.runs[1].font].bold);
  EXPECT_EQ(fonts[page.runs[2].font], (FontSpec{"Courier New", 10, false, false}));
}

TEST_F(LayoutTest, LinesThatDoNotFitStartANewPageWithHeaderAndFooter) {
  EngineSettings& s = engine.Settings();
  s.marginRight = 1000;
  s.header = "L %d|C|R";
  s.footer = "||Page %d";
  engine.StartDoc();
  // From y 1000 to the bottom margin at 15840 - 1000: 69 lines of 200.
  for (int i = 0; i < 70; ++i) engine.Paragraph("line " + std::to_string(i));
  EXPECT_EQ(engine.CurrentPage(), 2);
  engine.EndDoc();
  EXPECT_EQ(engine.CurrentPage(), 2);

  const auto& pages = engine.HeldPages();
  ASSERT_EQ(pages.size(), 2u);
  const int right = test::Letter.width - 1000;
  const int footerTop = test::Letter.height - 1000 + 400;
  EXPECT_EQ(Runs(pages[1]), (std::vector<Placed>{{1000, 400, "L 2"},
                                                 {(1000 + right - 100) / 2, 400, "C"},
                                                 {right - 100, 400, "R"},
                                                 {right - 600, footerTop, "Page 2"},
                                                 {1000, 1000, "line 69"}}));
  EXPECT_EQ(pages[0].runs.back().text, "line 68");
  EXPECT_EQ(pages[0].runs.back().top, 1000 + 68 * 200);
  const FontSpec& header = engine.Fonts()[pages[0].runs[0].font];
  EXPECT_EQ(header.family, "Arial");
}

// Header and footer fields never print over each other, whatever their
// lengths, sizes and the paper: the centre moves between the others, then
// the left field's folder part, the title, the centre give way.
TEST(HeaderFields, NeverOverlapAndShortenInOrder) {
  const auto measure = [](std::string_view text) { return test::FakeMeasurer().Advance(FontSpec{}, text); };
  const std::string ellipsis = "\u2026";
  struct Case {
    std::array<std::string, 3> texts;
    int room;  // characters between the margins
    std::array<std::string, 3> shown;
  };
  const std::vector<Case> cases = {
      {{"a.bas (p.vbp)", "Saved", "Title"}, 40, {"a.bas (p.vbp)", "Saved", "Title"}},
      // Centred, the middle field would touch the long left one: it moves between.
      {{"a_long_left_field.bas (p.vbp)", "Saved", "T"}, 50, {"a_long_left_field.bas (p.vbp)", "Saved", "T"}},
      // The folder part goes first, the file name stays.
      {{"..\\..\\src\\x.bas (p.vbp)", "Saved: 1", "T"}, 32,
       {ellipsis + "\\src\\x.bas (p.vbp)", "Saved: 1", "T"}},
      {{"..\\..\\src\\x.bas (p.vbp)", "Saved: 1", "T"}, 31, {ellipsis + "\\x.bas (p.vbp)", "Saved: 1", "T"}},
      {{"..\\..\\src\\x.bas (p.vbp)", "Saved: 1", "Title"}, 25, {ellipsis + "\\x.bas (p.vbp)", "Save" + ellipsis, ellipsis}},
      // Then the title, then the centre.
      {{"x.bas (p.vbp)", "Saved: 1", "A long title"}, 30, {"x.bas (p.vbp)", "Saved: 1", "A lo" + ellipsis}},
      {{"x.bas (p.vbp)", "Saved: 1", "A long title"}, 20, {"x.bas (p.vbp)", "S" + ellipsis, ellipsis}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0] + " in " + std::to_string(c.room));
    const HeaderFields fields = FitHeaderFields(c.texts, {false, false, false}, 0, c.room * test::CharWidth, measure);
    EXPECT_EQ((std::array<std::string, 3>{fields[0].text, fields[1].text, fields[2].text}), c.shown);
  }

  // Any lengths: no two fields closer than two blanks, all between the
  // margins; the page number's field gives way last.
  for (int room = 5; room <= 60; room += 5) {
    for (int length = 0; length <= 40; length += 3) {
      const std::array<std::string, 3> texts = {"..\\f\\" + std::string(length, 'l'), std::string(length / 2, 'c'),
                                                "Page " + std::to_string(length)};
      const HeaderFields fields = FitHeaderFields(texts, {false, false, true}, 1000, 1000 + room * 100.0, measure);
      std::vector<const HeaderField*> shown;
      for (const HeaderField& field : fields) {
        if (field.text.empty()) continue;
        EXPECT_GE(field.x, 1000 - 0.01);
        EXPECT_LE(field.x + field.width, 1000 + room * 100.0 + 0.01);
        shown.push_back(&field);
      }
      for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i]->x, shown[i - 1]->x + shown[i - 1]->width + 200 - 0.01) << room << " " << length;
      }
      if (room >= 20) {
        EXPECT_EQ(fields[2].text, texts[2]);
      }
    }
  }
}

TEST_F(LayoutTest, HeadersAreFittedOnEveryPage) {
  EngineSettings& s = engine.Settings();
  s.marginRight = 1000;  // 102 characters between the margins
  s.header = std::string(60, 'L') + "|" + std::string(30, 'C') + "|Title";
  engine.StartDoc();
  engine.EndDoc();
  const std::vector<Placed> runs = Runs(engine.HeldPages().at(0));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (Placed{1000, 400, std::string(60, 'L')}));
  // Midway between the end of the left field and the start of the right one,
  // two blanks from each: (7200 + 10540 - 3000) / 2.
  EXPECT_EQ(runs[1].x, 7370);
}

// ScaledMeasurer: fonts that grow with their point size as Arial's do
// (0.55 em a character, lines 1.15 em apart, the baseline 0.905 em down).
class ScaledMeasurer : public TextMeasurer {
 public:
  double Advance(const FontSpec& font, std::string_view utf8) override {
    return test::FakeMeasurer().Advance(font, utf8) / test::CharWidth * font.pointSize * 20 * 0.55;
  }
  LineMetrics Metrics(const FontSpec& font) override {
    return LineMetrics{font.pointSize * 20 * 0.905, font.pointSize * 20 * 1.15};
  }
};

// PaperOutput: a paper of the given portrait size that records nothing.
class PaperOutput : public test::RecordingOutput {
 public:
  explicit PaperOutput(PaperSize portrait) : m_portrait(portrait) {}
  PaperSize Paper(Orientation orientation) const override {
    return orientation == Orientation::Portrait ? m_portrait : PaperSize{m_portrait.height, m_portrait.width};
  }

 private:
  PaperSize m_portrait;
};

// At every header size the program allows, on every paper it offers in
// both orientations, with a listing's margins: header and footer stay on
// the paper, their fields never overlap, and the body starts below the
// header and ends above the footer.
TEST(HeaderSizes, TheBodyNeverRunsUnderTheHeaderOrTheFooter) {
  const std::vector<std::pair<std::string, PaperSize>> papers = {
      {"A3", {16838, 23811}}, {"A4", {11906, 16838}}, {"A5", {8391, 11906}},
      {"Letter", {12240, 15840}}, {"Legal", {12240, 20160}}};
  ScaledMeasurer measurer;
  for (const auto& [name, size] : papers) {
    for (int orientation : {0, 1}) {
      PaperOutput output(size);
      LayoutEngine engine(measurer, output);
      engine.SetPageOrientation(orientation);
      EngineSettings& s = engine.Settings();
      s.preview = true;
      s.marginTop = s.marginBottom = 1000;
      s.marginLeft = s.marginRight = 1440;
      s.header = "..\\src\\frmabout.frm (HChess.vbp)|Saved: 03-Jan-27 at 02:36 PM|A Project Title That Is Forty Chars Long";
      s.footer = "03-Jan-27 at 02:40 PM||Page %d of 12";
      s.headerFontBold = true;
      for (int points = 1; points <= 127; ++points) {
        SCOPED_TRACE(name + (orientation == 0 ? " portrait, " : " landscape, ") + std::to_string(points) + " points");
        s.headerFontSize = points;
        engine.StartDoc();
        for (int i = 0; i < 150; ++i) engine.Paragraph("x = " + std::to_string(i));
        engine.EndDoc();
        const double header = points * 20 * 1.15;
        const double line = 10 * 20 * 1.15;
        const int width = engine.PaperWidth();
        const int height = engine.PaperHeight();
        for (const HeldPage& page : engine.HeldPages()) {
          double headerBottom = 0;
          double footerTop = height;
          double bodyTop = height;
          double bodyBottom = 0;
          std::vector<const TextRun*> fields;
          for (const TextRun& run : page.runs) {
            if (engine.Fonts()[run.font].family == s.headerFontName) {
              EXPECT_GE(run.top, 0);
              EXPECT_LE(run.top + header, height + 1);
              EXPECT_GE(run.x, 1440);
              EXPECT_LE(run.x + run.width, width - 1440 + 1);
              for (const TextRun* other : fields) {
                if (other->top == run.top) {
                  EXPECT_TRUE(run.x >= other->x + other->width || other->x >= run.x + run.width) << run.text;
                }
              }
              fields.push_back(&run);
              if (run.top < height / 2) {
                headerBottom = std::max(headerBottom, run.top + header);
              } else {
                footerTop = std::min<double>(footerTop, run.top);
              }
            } else {
              bodyTop = std::min<double>(bodyTop, run.top);
              bodyBottom = std::max(bodyBottom, run.top + line);
            }
          }
          EXPECT_GT(bodyBottom, 0) << "page " << page.number << " has no body";
          EXPECT_GE(bodyTop, headerBottom - 1) << "page " << page.number;
          EXPECT_LE(bodyBottom, footerTop + 1) << "page " << page.number;
        }
      }
    }
  }
}

// Fields that do not fit on one line take two, then a line or more each,
// before any is shortened; shortened only when even that does not fit.
TEST(HeaderFields, TakeMoreLinesBeforeTheyAreShortened) {
  const auto measure = [](std::string_view text) { return test::FakeMeasurer().Advance(FontSpec{}, text); };
  const std::array<std::string, 3> texts = {"..\\src\\x.bas (p.vbp)", "Saved: 1 Jan", "A long title"};
  struct Case {
    int room;  // characters between the margins
    HeaderSpread most;
    int lines;
    std::vector<std::pair<std::string, int>> shown;  // text, line
  };
  const std::vector<Case> cases = {
      {60, HeaderSpread::Stacked, 1, {{texts[0], 0}, {texts[1], 0}, {texts[2], 0}}},
      {30, HeaderSpread::Stacked, 2, {{texts[0], 0}, {texts[1], 1}, {texts[2], 1}}},
      {22, HeaderSpread::Stacked, 3, {{texts[0], 0}, {texts[1], 1}, {texts[2], 2}}},
      // Broken at blanks; the folder part goes only from a word that alone
      // does not fit.
      {10, HeaderSpread::Stacked, 6,
       {{"\u2026\\x.bas", 0}, {"(p.vbp)", 1}, {"Saved: 1", 2}, {"Jan", 3}, {"A long", 4}, {"title", 5}}},
      // Spread no further, the title gives way first.
      {22, HeaderSpread::TwoLines, 2, {{texts[0], 0}, {texts[1], 1}, {"A long\u2026", 1}}},
      {22, HeaderSpread::OneLine, 1, {{"\u2026\\x.bas (p.vbp)", 0}, {"S\u2026", 0}, {"\u2026", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.room) + " characters");
    const HeaderLines fitted = FitHeaderLines(texts, {false, false, false}, 0, c.room * test::CharWidth, measure, c.most);
    EXPECT_EQ(fitted.lines, c.lines);
    std::vector<std::pair<std::string, int>> shown;
    for (const HeaderField& field : fitted.fields) {
      shown.emplace_back(field.text, field.line);
      EXPECT_GE(field.x, 0);
      EXPECT_LE(field.x + field.width, c.room * test::CharWidth + 0.01);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

// A blank line that would open a page is dropped: no listing ends on a page
// of nothing but its header and footer.
TEST_F(LayoutTest, BlankLinesNeverStartAPage) {
  engine.StartDoc();
  for (int i = 0; i < 69; ++i) engine.Paragraph("x");  // a full page
  for (int i = 0; i < 3; ++i) engine.Paragraph("");
  engine.NewPage();
  engine.Paragraph("INDEX");
  engine.EndDoc();
  ASSERT_EQ(engine.HeldPages().size(), 2u);
  EXPECT_EQ(Runs(engine.HeldPages()[1]), (std::vector<Placed>{{1000, 1000, "INDEX"}}));

  // A labelled one does start a page: its label is what it prints.
  engine.StartDoc();
  for (int i = 0; i < 69; ++i) engine.Paragraph("x");
  engine.Settings().marginLabel = "70";
  engine.Paragraph("");
  engine.Settings().marginLabel.clear();
  engine.Paragraph("");
  engine.EndDoc();
  ASSERT_EQ(engine.HeldPages().size(), 2u);
  EXPECT_EQ(Runs(engine.HeldPages()[1]), (std::vector<Placed>{{600, 1000, "70"}}));
}

// The wrap mark goes on every page part of a paragraph, from the top of its
// first line there to the bottom of its last, never below the body.
TEST_F(LayoutTest, WrapMarksGoOnEachPagePartOfAParagraph) {
  EngineSettings& s = engine.Settings();
  s.wrapMark = [](int right, int top, int bottom) { return std::vector<int>{right, top, right, bottom}; };
  engine.StartDoc();
  for (int i = 0; i < 60; ++i) engine.Paragraph("x");
  engine.Paragraph("ab");                       // one line: no mark
  engine.Paragraph(std::string(1000, 'w'));     // 100 lines: from 13200 over three pages
  s.wrapMark = nullptr;
  engine.EndDoc();
  const auto& pages = engine.HeldPages();
  ASSERT_EQ(pages.size(), 3u);
  const int bottom = test::Letter.height - 1000;
  const std::vector<std::vector<int>> marks = {{2000, 13200, 2000, 1000 + 69 * 200},
                                               {2000, 1000, 2000, 1000 + 69 * 200},
                                               {2000, 1000, 2000, 1000 + 23 * 200}};
  for (std::size_t page = 0; page < 3; ++page) {
    ASSERT_EQ(pages[page].polylines.size(), 1u) << page;
    EXPECT_EQ(pages[page].polylines[0].points, marks[page]) << page;
    EXPECT_LE(pages[page].polylines[0].points[3], bottom);
  }
}

TEST_F(LayoutTest, MarginLabelsStandRightAlignedInTheLeftMargin) {
  EngineSettings& s = engine.Settings();
  s.marginLabel = "12";
  s.marginLabelSize = 8;
  engine.StartDoc();
  engine.Paragraph("abcd efgh ijkl");  // two lines: the label on the first only
  s.marginLabel.clear();
  engine.Paragraph("next");
  engine.EndDoc();
  const HeldPage& page = engine.HeldPages().at(0);
  EXPECT_EQ(Runs(page), (std::vector<Placed>{{1000 - 200 - 200, 1000, "12"},
                                             {1000, 1000, "abcd efgh"},
                                             {1000, 1200, "ijkl"},
                                             {1000, 1400, "next"}}));
  EXPECT_EQ(page.runs[0].baseline, page.runs[1].baseline);
  EXPECT_EQ(engine.Fonts()[page.runs[0].font], (FontSpec{"Courier New", 8, false, false}));
}

TEST_F(LayoutTest, LayoutOnlyCountsPagesAndKeepsNone) {
  engine.Settings().layoutOnly = true;
  engine.Settings().preview = false;
  int observed = 0;
  engine.SetPageObserver([&observed](int) { ++observed; });
  engine.StartDoc();
  for (int i = 0; i < 150; ++i) engine.Paragraph("x");
  engine.EndDoc();
  EXPECT_EQ(engine.CurrentPage(), 3);
  EXPECT_TRUE(engine.HeldPages().empty());
  EXPECT_TRUE(output.events.empty());
  EXPECT_EQ(observed, 0);
}

TEST_F(LayoutTest, MeasureParagraphReportsTheSpanAsIfThePageHadNoBottom) {
  engine.StartDoc();
  for (int i = 0; i < 68; ++i) engine.Paragraph("x");
  engine.MeasureParagraph("abcd efgh ijkl");  // two lines, from y 1000 + 68 * 200
  EXPECT_EQ(engine.ParaTop(), 14600);
  EXPECT_EQ(engine.ParaBottom(), 15000);
  EXPECT_EQ(engine.ParaRight(), 2000);
  EXPECT_EQ(engine.CurrentPage(), 1);
  engine.MeasureText("abc");
  EXPECT_EQ(engine.TextWidth(), 300);
  EXPECT_EQ(engine.TextHeight(), 200);
  engine.EndDoc();
  EXPECT_EQ(engine.HeldPages().at(0).runs.size(), 68u);
}

TEST_F(LayoutTest, ALineTallerThanThePageStaysOnItsPage) {
  EngineSettings& s = engine.Settings();
  s.marginTop = 7000;
  s.marginBottom = test::Letter.height - 7100;  // room for less than one line
  engine.StartDoc();
  engine.Paragraph("a");
  engine.Paragraph("b");
  engine.EndDoc();
  ASSERT_EQ(engine.HeldPages().size(), 2u);
  EXPECT_EQ(Runs(engine.HeldPages()[1]), (std::vector<Placed>{{1000, 7000, "b"}}));
}

TEST_F(LayoutTest, EmptyDocumentHasOnePageAndPolylinesGoOnTheCurrentPage) {
  engine.Settings().header = "H";
  engine.StartDoc();
  engine.Polyline({1800, 1000, 2100, 1000, 2100, 1400, 1800, 1400});
  engine.NewPage();
  engine.EndDoc();
  const auto& pages = engine.HeldPages();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].polylines.size(), 1u);
  EXPECT_EQ(pages[0].polylines[0].points, (std::vector<int>{1800, 1000, 2100, 1000, 2100, 1400, 1800, 1400}));
  EXPECT_TRUE(pages[1].polylines.empty());
  EXPECT_EQ(Runs(pages[1]), (std::vector<Placed>{{1000, 400, "H"}}));
}

TEST_F(LayoutTest, PolylinesDropAnOddLastNumberAndNeedTwoPoints) {
  struct Case {
    std::vector<int> given;
    std::vector<std::vector<int>> kept;
  };
  const std::vector<Case> cases = {
      {{100, 200, 300, 400}, {{100, 200, 300, 400}}},
      {{-5, -6, 7, 8, 9}, {{-5, -6, 7, 8}}},
      {{1, 2, 3}, {}},
      {{1, 2}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.size());
    engine.StartDoc();
    engine.Polyline(c.given);
    engine.EndDoc();
    std::vector<std::vector<int>> kept;
    for (const PolylineItem& line : engine.HeldPages().at(0).polylines) kept.push_back(line.points);
    EXPECT_EQ(kept, c.kept);
  }
}

class PrintModeTest : public LayoutTest {
 protected:
  PrintModeTest() {
    engine.Settings().preview = false;
    engine.Settings().documentName = "orders.bas";
  }
  void FillPages(int pages) {
    for (int i = 0; i < 69 * pages; ++i) engine.Paragraph("x");
  }
};

TEST_F(PrintModeTest, PagesGoToTheOutputAsSoonAsTheyAreComplete) {
  engine.StartDoc();
  FillPages(1);
  engine.Paragraph("next");
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin orders.bas", "page 1"}));
  EXPECT_TRUE(engine.EndDoc());
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin orders.bas", "page 1", "page 2", "end"}));
  EXPECT_TRUE(engine.HeldPages().empty());
}

TEST_F(PrintModeTest, FailuresOfTheOutputAreWhatTheDocumentEndsWith) {
  output.failBegin = true;
  engine.StartDoc();
  FillPages(1);
  const Status failed = engine.EndDoc();
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin orders.bas"}));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().what, "cannot open the printer");
  EXPECT_FALSE(engine.Cancelled());
  EXPECT_EQ(engine.CurrentPage(), 1);  // layout went on
  EXPECT_FALSE(engine.EndDoc());       // asked again, the same

  output.failBegin = false;
  output.failPage = 1;
  output.events.clear();
  engine.StartDoc();
  FillPages(2);
  const Status second = engine.EndDoc();
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin orders.bas", "page 1", "abandon"}));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().reason, "No space left on device");  // the first document's failure is gone

  output.failPage = 0;
  engine.StartDoc();
  EXPECT_TRUE(engine.EndDoc());  // a new document starts clean
}

TEST_F(PrintModeTest, AbandonedDocumentsSendNoJob) {
  engine.StartDoc();
  FillPages(1);
  engine.Paragraph("x");
  engine.AbandonDocument();
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin orders.bas", "page 1", "abandon"}));
  engine.EndDoc();  // nothing is open any more
  EXPECT_EQ(output.events.back(), "abandon");
}

TEST_F(PrintModeTest, CancellingFromThePageObserverStopsTheDocument) {
  int observed = 0;
  engine.SetPageObserver([&](int page) {
    ++observed;
    if (page == 2) engine.CancelDocument();  // the printing window's Cancel
  });
  engine.StartDoc();
  FillPages(5);
  engine.Polyline({0, 0, 10, 10});
  engine.NewPage();
  const Status cancelled = engine.EndDoc();
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin orders.bas", "page 1", "page 2", "abandon"}));
  EXPECT_EQ(observed, 2);
  EXPECT_TRUE(engine.Cancelled());
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().what, "printing cancelled");

  engine.SetPageObserver(nullptr);
  engine.StartDoc();  // the next document is not cancelled
  EXPECT_TRUE(engine.EndDoc());
  EXPECT_FALSE(engine.Cancelled());
  EXPECT_EQ(output.events.back(), "end");
}

TEST_F(LayoutTest, HeldPagesPrintOneOrAllAndCopyTheShownPage) {
  struct Copier : PageCopier {
    Status Copy(const HeldPage& page, const std::vector<FontSpec>&, PaperSize) override {
      copied.push_back(page.number);
      return {};
    }
    std::vector<int> copied;
  } copier;
  LayoutEngine preview(measurer, output, &copier);
  preview.Settings() = engine.Settings();
  preview.Settings().documentName = "doc";
  preview.StartDoc();
  for (int i = 0; i < 69 * 2 + 1; ++i) preview.Paragraph("x");
  preview.EndDoc();
  EXPECT_TRUE(output.events.empty());
  ASSERT_EQ(preview.HeldPages().size(), 3u);

  preview.SetShownPage(2);
  EXPECT_TRUE(preview.PrintPages(PageRange::ShownPage));
  EXPECT_TRUE(preview.CopyShownPage());
  preview.SetShownPage(9);  // held within the pages there are
  EXPECT_EQ(preview.ShownPage(), 3);
  EXPECT_TRUE(preview.PrintPages(PageRange::AllPages));
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin doc", "page 2", "end", "begin doc", "page 1", "page 2",
                                                     "page 3", "end"}));
  EXPECT_EQ(copier.copied, (std::vector<int>{2}));

  output.failBegin = true;
  const Status failed = preview.PrintPages(PageRange::AllPages);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().what, "cannot open the printer");
  output.failBegin = false;
  EXPECT_TRUE(preview.PrintPages(PageRange::ShownPage));  // each print starts clean

  LayoutEngine nothingHeld(measurer, output, nullptr);
  EXPECT_EQ(nothingHeld.PrintPages(PageRange::AllPages).error().reason, "no page is held");
  EXPECT_EQ(nothingHeld.CopyShownPage().error().reason, "no page is held");
}

TEST_F(LayoutTest, LandscapeTurnsThePaper) {
  EXPECT_EQ(engine.PaperWidth(), test::Letter.width);
  engine.SetPageOrientation(1);
  EXPECT_EQ(engine.PageOrientation(), 1);
  EXPECT_EQ(engine.PaperWidth(), test::Letter.height);
  EXPECT_EQ(engine.PaperHeight(), test::Letter.width);
}

// A measurer whose fonts lack 日 (all but the font "Full"), and that keeps
// what it was asked about.
class PatchyMeasurer : public FakeMeasurer {
 public:
  bool Covers(const FontSpec& font, std::string_view utf8) override {
    asked.emplace_back(utf8);
    return font.family == "Full" || utf8.find("日") == std::string_view::npos;
  }
  std::vector<std::string> asked;
};

TEST(MissingGlyphs, TellsOfTextAFontLacksUntilTheNextDocument) {
  struct Case {
    std::string name;
    std::string header;
    std::string font;
    std::vector<std::string> paragraphs;
    std::string pending;  // a Text that the document's end prints
    bool missing;
  };
  const std::vector<Case> cases = {
      {"plain ASCII", "x.bas|Saved|%d", "Courier New", {"Sub Main ()", "\tx = 1"}, "", false},
      {"characters the font has", "", "Courier New", {"s = \"caf\u00E9 \u041F\u0440\u0438\""}, "", false},
      {"a character it lacks", "", "Courier New", {"x", "s = \"\u65E5\u672C\"", "y"}, "", true},
      {"in the header", "\u65E5.bas||%d", "Courier New", {"x"}, "", true},
      {"in a font that has it (the last document's missing text is forgotten)", "", "Full", {"\u65E5\u672C"}, "", false},
      {"in a wrapped word", "", "Courier New", {std::string(300, 'x') + "\u65E5"}, "", true},
      {"in a piece the end of the document prints", "", "Courier New", {}, "' \u65E5", true},
  };
  PatchyMeasurer measurer;
  RecordingOutput output;
  LayoutEngine engine(measurer, output);
  EngineSettings& s = engine.Settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.header = c.header;
    s.fontName = c.font;
    engine.StartDoc();
    for (const std::string& text : c.paragraphs) engine.Paragraph(text);
    if (!c.pending.empty()) engine.Text(c.pending);
    engine.EndDoc();
    EXPECT_EQ(engine.MissingGlyphs(), c.missing);
  }
  // Only text that is not plain ASCII is asked about, and nothing more once
  // one run lacked a character.
  for (const std::string& text : measurer.asked) {
    EXPECT_NE(std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
              text.end())
        << text;
  }
  measurer.asked.clear();
  s.fontName = "Courier New";
  engine.StartDoc();
  engine.Paragraph("\u65E5");
  engine.Paragraph("\u00E9 \u65E5");
  engine.EndDoc();
  EXPECT_EQ(measurer.asked, (std::vector<std::string>{"\u65E5"}));
}

}  // namespace
}  // namespace lw
