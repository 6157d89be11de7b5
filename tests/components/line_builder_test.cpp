// The line breaking of one paragraph, with a measurer where every character
// is 100 twips wide: lines from x = 1000 to 2000 hold ten characters.

#include "components/line_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_print_parts.h"

namespace lw {
namespace {

using test::FakeMeasurer;

// Lines: each printed line as its runs, "x:text".
std::vector<std::vector<std::string>> Lines(const std::vector<PrintedLine>& lines) {
  std::vector<std::vector<std::string>> shown;
  for (const PrintedLine& line : lines) {
    std::vector<std::string> runs;
    for (const TextRun& run : line.runs) runs.push_back(std::to_string(run.x) + ":" + run.text);
    shown.push_back(runs);
  }
  return shown;
}

class LineBuilderTest : public ::testing::Test {
 protected:
  // Font 0 has lines 200 tall, font 1 lines 300 tall.
  std::vector<PrintedLine> Build(const std::vector<ParagraphPiece>& pieces, double firstStart = 1000,
                                 FontIndex lastFont = 0) {
    LineBuilder builder(measurer, fonts, metrics, LineSpan{1000, 1000, firstStart, 2000});
    for (const ParagraphPiece& piece : pieces) builder.Add(piece);
    return builder.Finish(lastFont);
  }

  FakeMeasurer measurer;
  std::vector<FontSpec> fonts = {FontSpec{"Courier New", 10, false, false}, FontSpec{"Arial", 15, true, false}};
  std::vector<LineMetrics> metrics = {LineMetrics{160, 200}, LineMetrics{250, 300}};
};

TEST_F(LineBuilderTest, BreaksAfterBlanksBetweenCharactersOfLongWordsAndAtTabsPastTheEdge) {
  struct Case {
    std::string text;
    double firstStart;
    std::vector<std::vector<std::string>> lines;
  };
  const std::vector<Case> cases = {
      {"abc def", 1000, {{"1000:abc def"}}},
      {"abcdefghij", 1000, {{"1000:abcdefghij"}}},  // exactly full
      {"abcdef ghijk", 1000, {{"1000:abcdef"}, {"1000:ghijk"}}},
      {"abcdefghij   k", 1000, {{"1000:abcdefghij"}, {"1000:k"}}},  // blanks at the break are dropped
      {"abcdefghijklmno", 1000, {{"1000:abcdefghij"}, {"1000:klmno"}}},
      {"abcdefghij", 1300, {{"1300:abcdefg"}, {"1000:hij"}}},  // the first line starts further in
      {"ab  cdefghij x", 1000, {{"1000:ab"}, {"1000:cdefghij x"}}},
      {"a\tb", 1000, {{"1000:a", "1720:b"}}},  // the first stop at least a blank right of "a"
      {"\tb", 1000, {{"1720:b"}}},
      {"abcdefghi\tx", 1000, {{"1000:abcdefghi"}, {"1000:x"}}},  // no stop left on the line
      {"", 1000, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(Build({ParagraphPiece{0, TextAlign::Left, c.text}}, c.firstStart)), c.lines);
  }
}

// Where a wrapped line breaks: never inside a name while the word has a
// place where a name ends (a long word's first part stays with the words
// before it), and never right after a comment marker.
TEST_F(LineBuilderTest, BreaksWhereANameEndsAndNeverAfterACommentMarker) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::vector<std::string>> lines;
  };
  const std::vector<Case> cases = {
      {{"Sub Abc(defghijklm)"}, {{"1000:Sub Abc("}, {"1000:defghijklm"}, {"1000:)"}}},
      {{"Sub Ab_Cd(e)"}, {{"1000:Sub"}, {"1000:Ab_Cd(e)"}}},  // a word a line holds moves whole
      {{"Sub Abcdefghij(x)"}, {{"1000:Sub"}, {"1000:Abcdefghij"}, {"1000:(x)"}}},  // no end of a name fits
      {{"a = Bcdefghijklmn"}, {{"1000:a ="}, {"1000:Bcdefghijk"}, {"1000:lmn"}}},   // a name longer than a line
      {{"ab.cdefghijkl"}, {{"1000:ab"}, {"1000:.cdefghijk"}, {"1000:l"}}},
      {{"abcd ' efghij"}, {{"1000:abcd"}, {"1000:' efghij"}}},
      {{"abcdef", "\t' abc"}, {{"1000:abcdef"}, {"1000:' abc"}}},
      {{"' abcdefghij"}, {{"1000:'"}, {"1000:abcdefghij"}}},  // the marker starts its line already
      {{"ab ' cdefghijklmnop"}, {{"1000:ab"}, {"1000:' cdefghij"}, {"1000:klmnop"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces.front());
    std::vector<ParagraphPiece> pieces;
    for (const std::string& text : c.pieces) pieces.push_back(ParagraphPiece{0, TextAlign::Left, text});
    EXPECT_EQ(Lines(Build(pieces)), c.lines);
  }
}

// A piece's kept start (a declaration's keywords and name) is one word: it
// stays on its line or moves whole, and breaks at its blanks only where no
// line holds it; what follows it may break right after it.
TEST_F(LineBuilderTest, AKeptStartBreaksOnlyWhereNoLineHoldsIt) {
  struct Case {
    std::vector<ParagraphPiece> pieces;
    std::vector<std::vector<std::string>> lines;
  };
  const std::vector<Case> cases = {
      {{{0, TextAlign::Left, "Sub Ab_C(de)", 9}}, {{"1000:Sub Ab_C("}, {"1000:de)"}}},  // not "Sub" / "Ab_C(de)"
      {{{0, TextAlign::Left, "Sub Ab_C(de)", 0}}, {{"1000:Sub"}, {"1000:Ab_C(de)"}}},  // nothing kept
      {{{0, TextAlign::Left, "Sub Abcdef As Long", 10}}, {{"1000:Sub Abcdef"}, {"1000:As Long"}}},
      {{{0, TextAlign::Left, "Sub Ab(c, d)", 7}}, {{"1000:Sub Ab(c,"}, {"1000:d)"}}},  // between parameters
      {{{0, TextAlign::Left, "abcd "}, {0, TextAlign::Left, "Sub Ab(x)", 7}}, {{"1000:abcd"}, {"1000:Sub Ab(x)"}}},
      {{{0, TextAlign::Left, "Sub Abcdefghij(x)", 15}}, {{"1000:Sub"}, {"1000:Abcdefghij"}, {"1000:(x)"}}},  // too long
      {{{0, TextAlign::Left, "Sub Ab(x)", 99}}, {{"1000:Sub Ab(x)"}}},  // all of it
      {{{0, TextAlign::Left, "a\tb cdefgh", 6}}, {{"1000:a", "1720:b"}, {"1000:cdefgh"}}},  // a tab: not kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces.back().text);
    EXPECT_EQ(Lines(Build(c.pieces)), c.lines);
  }
}

TEST_F(LineBuilderTest, PiecesKeepTheirFontAndAlignmentAndLinesAreAsTallAsTheirFonts) {
  const std::vector<PrintedLine> lines = Build({ParagraphPiece{0, TextAlign::Left, "ab"},
                                                ParagraphPiece{1, TextAlign::Right, "cd efghijk"}});
  EXPECT_EQ(Lines(lines), (std::vector<std::vector<std::string>>{{"1000:ab", "1200:cd"}, {"1000:efghijk"}}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].aligns, (std::vector<TextAlign>{TextAlign::Left, TextAlign::Right}));
  EXPECT_EQ(lines[0].runs[1].font, 1);
  EXPECT_EQ(lines[0].runs[1].width, 200);
  EXPECT_EQ(lines[0].height, 300);
  EXPECT_EQ(lines[0].ascent, 250);
  EXPECT_EQ(lines[1].height, 300);

  // A line of no text is as tall as the paragraph's last font.
  const std::vector<PrintedLine> empty = Build({}, 1000, 1);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_TRUE(empty[0].runs.empty());
  EXPECT_EQ(empty[0].height, 300);
  EXPECT_EQ(empty[0].ascent, 250);
}

TEST_F(LineBuilderTest, AWrappedLineStartsWithItsNextWordEvenAcrossPieces) {
  const std::vector<PrintedLine> lines =
      Build({ParagraphPiece{0, TextAlign::Left, "abcdefghij"}, ParagraphPiece{0, TextAlign::Left, "   k"}});
  EXPECT_EQ(Lines(lines), (std::vector<std::vector<std::string>>{{"1000:abcdefghij"}, {"1000:k"}}));
}

}  // namespace
}  // namespace lw
