#pragma once

// LineBuilder: the printed lines of one paragraph, the print engine's line
// breaking (components/print_engine.h gives the rules): pieces of text, each
// in its font and alignment, are placed from a start position and broken at
// the right edge after blanks, a word longer than a whole line between
// characters (where a name ends when it can, its first part kept on the line
// it would start when that part fits there); a comment marker "'" never ends
// a wrapped line; a piece's kept start breaks only where no line holds it;
// tabs move to stops every half inch from the margin.
//
// Units are twips; x positions count from the paper's left edge. Every width
// comes from the measurer, so what is laid out is what the measurer's fonts
// draw.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "components/held_page.h"
#include "components/print_engine.h"
#include "components/text_measurer.h"

namespace lw {

// ParagraphPiece: a part of a paragraph in one font (a place in the
// document's font table) and alignment. Its first keep bytes (none when 0,
// all when keep passes its end; none when they end inside a character) go
// on one line, as one word, wherever a whole line holds them.
struct ParagraphPiece {
  FontIndex font = 0;
  TextAlign align = TextAlign::Left;
  std::string text;
  std::size_t keep = 0;
};

// PrintedLine: one printed line of a paragraph. Its runs have x and width
// set, not top and baseline (where the line goes is the page's matter).
struct PrintedLine {
  std::vector<TextRun> runs;
  std::vector<TextAlign> aligns;  // per run
  double height = 0;              // the largest line spacing of its fonts
  double ascent = 0;              // the largest ascent of its fonts
};

// LineSpan: where a paragraph's lines go. Tab stops are counted from margin;
// the first line starts at firstStart, the others at left; all end at right.
struct LineSpan {
  double margin = 0;
  double left = 0;
  double firstStart = 0;
  double right = 0;
};

class LineBuilder {
 public:
  // fonts and metrics: the document's font table and the metrics of each
  // font, by FontIndex; they and measurer outlive the builder (the tables
  // may grow meanwhile).
  LineBuilder(TextMeasurer& measurer, const std::vector<FontSpec>& fonts, const std::vector<LineMetrics>& metrics,
              LineSpan span);

  // Add places piece after what was added before.
  void Add(const ParagraphPiece& piece);
  // Finish returns the lines, each as tall as its fonts; a line with no
  // text (an empty paragraph) is as tall as lastFont's lines.
  std::vector<PrintedLine> Finish(FontIndex lastFont);

 private:
  void Tab(const FontSpec& spec);
  void Blanks(const FontSpec& spec, std::string_view blanks);
  void Word(const FontSpec& spec, std::string_view word);
  // BreakBeforeWord: Break before a word that does not fit, taking a comment
  // marker that would end the line along to the next.
  void BreakBeforeWord(const FontSpec& spec);
  std::size_t Cut(const FontSpec& spec, std::string_view word, double& width);
  std::size_t FitBySum(const FontSpec& spec, std::string_view word);
  bool HasCharacter(std::string_view word, std::size_t count);
  double MeasureStart(const FontSpec& spec, std::string_view word, std::size_t count);
  bool Fits(double width) const;
  void Place(std::string_view text, double width);
  void Flush();
  void Break();
  void Measure(PrintedLine& line, FontIndex lastFont) const;

  TextMeasurer& m_measurer;
  const std::vector<FontSpec>& m_fonts;
  const std::vector<LineMetrics>& m_metrics;
  double m_margin;
  double m_left;
  double m_right;
  double m_x;
  std::vector<PrintedLine> m_lines;
  std::string m_segment;
  double m_segmentX = 0;
  double m_segmentWidth = -1;  // the segment's advance when it is one measured piece, else < 0
  FontIndex m_font = 0;
  TextAlign m_align = TextAlign::Left;
  bool m_hasWord = false;           // the line holds a word or has been tabbed
  bool m_continuation = false;      // the line is not the paragraph's first
  std::vector<std::size_t> m_ends;  // Cut's character ends in the word being cut
  // m_markerAt: where in m_segment the last word placed starts when it is a
  // comment marker ("'") that only blanks follow, else npos; m_markerX its x.
  std::size_t m_markerAt = std::string::npos;
  double m_markerX = 0;
};

// LayoutSlack: the measurement noise allowed where a line meets the right
// margin or the page's bottom, in twips.
inline constexpr double LayoutSlack = 0.01;

}  // namespace lw
