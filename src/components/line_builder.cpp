#include "components/line_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/text.h"

namespace lw {
namespace {

constexpr double TabStep = 720;       // half an inch
constexpr int KerningSteps = 8;       // one-character steps that correct a long word's cut
constexpr std::size_t ScanGroup = 8;  // characters a long word's scan measures at a time

int Twips(double value) { return static_cast<int>(std::lround(value)); }

// InIdentifier: a byte of a name (bytes from 0x80 are the letters of UTF-8).
bool InIdentifier(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// IdentifierBreak: the longest start of word, of at most limit bytes, that
// ends where a name ends or after an opening bracket or a list's comma
// ("Command1_Click(Index" breaks after "Command1_Click" or its "("); 0 when
// there is none.
std::size_t IdentifierBreak(std::string_view word, std::size_t limit) {
  for (std::size_t k = std::min(limit, word.size() - 1); k > 0; --k) {
    const char before = word[k - 1];
    const char after = word[k];
    if ((InIdentifier(before) && !InIdentifier(after)) || before == '(' || before == ',') return k;
  }
  return 0;
}

}  // namespace

LineBuilder::LineBuilder(TextMeasurer& measurer, const std::vector<FontSpec>& fonts,
                         const std::vector<LineMetrics>& metrics, LineSpan span)
    : m_measurer(measurer), m_fonts(fonts), m_metrics(metrics), m_margin(span.margin), m_left(span.left),
      m_right(span.right), m_x(span.firstStart) {
  m_lines.emplace_back();
}

void LineBuilder::Add(const ParagraphPiece& piece) {
  m_font = piece.font;
  m_align = piece.align;
  const FontSpec& spec = m_fonts[piece.font];
  // Most pieces hold no tab and fit: one run, one measurement.
  if (piece.text.find('\t') == std::string::npos && !(m_continuation && !m_hasWord && piece.text.starts_with(' '))) {
    const double width = m_measurer.Advance(spec, piece.text);
    if (Fits(width)) {
      if (!piece.text.empty()) {
        TextRun run;
        run.x = Twips(m_x);
        run.width = Twips(width);
        run.font = m_font;
        run.text = piece.text;
        m_lines.back().runs.push_back(std::move(run));
        m_lines.back().aligns.push_back(m_align);
        m_x += width;
        m_hasWord = m_hasWord || piece.text.find_first_not_of(' ') != std::string::npos;
      }
      return;
    }
  }
  std::string_view rest = piece.text;
  const std::string_view kept = rest.substr(0, piece.keep);
  const bool whole = kept.size() == rest.size() || (static_cast<unsigned char>(rest[kept.size()]) & 0xC0) != 0x80;
  if (!kept.empty() && whole && kept.find('\t') == std::string_view::npos) {
    // One word, on this line or the next, when a line holds it.
    const double width = m_measurer.Advance(spec, kept);
    if (Fits(width) || (m_hasWord && m_left + width <= m_right + LayoutSlack)) {
      Word(spec, kept);
      rest.remove_prefix(kept.size());
    }
  }
  while (!rest.empty()) {
    std::size_t n = 0;
    if (rest[0] == '\t') {
      Tab(spec);
      rest.remove_prefix(1);
      continue;
    }
    if (rest[0] == ' ') {
      while (n < rest.size() && rest[n] == ' ') ++n;
      Blanks(spec, rest.substr(0, n));
    } else {
      while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
      Word(spec, rest.substr(0, n));
    }
    rest.remove_prefix(n);
  }
  Flush();
}

std::vector<PrintedLine> LineBuilder::Finish(FontIndex lastFont) {
  Flush();
  for (PrintedLine& line : m_lines) Measure(line, lastFont);
  return std::move(m_lines);
}

void LineBuilder::Tab(const FontSpec& spec) {
  Flush();
  // The first stop at least a blank right of x (so that what follows never
  // touches what is before), stops lying every TabStep from the margin:
  // text aligned by tabs lines up whatever the indentation.
  const double from = m_x + m_measurer.Advance(spec, " ");
  double stop = m_margin;
  if (from > m_margin) stop = m_margin + std::ceil((from - m_margin) / TabStep - 1e-9) * TabStep;
  if (stop > m_right + LayoutSlack) {
    Break();
    return;
  }
  m_x = stop;
  m_hasWord = true;
}

void LineBuilder::Blanks(const FontSpec& spec, std::string_view blanks) {
  if (m_continuation && !m_hasWord) return;  // a wrapped line starts with its next word
  if (m_segment.empty()) m_segmentX = m_x;
  m_segmentWidth = -1;
  m_segment += blanks;
  m_x += m_measurer.Advance(spec, blanks);
}

void LineBuilder::Word(const FontSpec& spec, std::string_view word) {
  const double width = m_measurer.Advance(spec, word);
  if (Fits(width)) {
    Place(word, width);
    return;
  }
  const bool fitsALine = m_left + width <= m_right + LayoutSlack;
  if (m_hasWord && fitsALine) {
    BreakBeforeWord(spec);  // the word starts the next line
    Place(word, width);
    return;
  }
  // A word longer than a whole line: each line takes as many of its
  // characters as fit, at least one, ending where a name ends if it can.
  // Its first part stays with the words before it when such a part fits
  // ("Private Sub" keeps the name it declares).
  bool first = true;
  while (true) {
    double cutWidth = 0;
    std::size_t cut = Cut(spec, word, cutWidth);
    if (cut < word.size()) {
      if (const std::size_t named = IdentifierBreak(word, cut); named > 0 && named < cut) {
        cut = named;
        cutWidth = m_measurer.Advance(spec, word.substr(0, cut));
      } else if (first && m_hasWord && named == 0) {
        BreakBeforeWord(spec);
        first = false;
        continue;
      }
    }
    if (first && m_hasWord && !Fits(cutWidth)) {
      BreakBeforeWord(spec);
      first = false;
      continue;
    }
    first = false;
    Place(word.substr(0, cut), cutWidth);
    word.remove_prefix(cut);
    if (word.empty()) return;
    Break();
  }
}

void LineBuilder::BreakBeforeWord(const FontSpec& spec) {
  // A comment marker does not end a line: it goes on with its text.
  const bool moveMarker = m_markerAt != std::string::npos && (m_markerAt > 0 || !m_lines.back().runs.empty());
  std::string moved;
  if (moveMarker) {
    moved = m_segment.substr(m_markerAt);
    m_segment.erase(m_markerAt);
    m_segmentWidth = -1;
    m_x = m_markerX;
  }
  Break();
  if (moveMarker) {
    const std::size_t blanks = moved.find(' ');
    Place(std::string_view(moved).substr(0, blanks), m_measurer.Advance(spec, std::string_view(moved).substr(0, blanks)));
    if (blanks != std::string::npos) Blanks(spec, std::string_view(moved).substr(blanks));
  }
}

// Cut: the bytes of the longest start of word that fits on the line (at
// least one character), and its advance in width.
//
// Design note: measuring every growing start of the word would take time
// quadratic in the characters a line holds, and measuring the rest of the
// word after each cut quadratic in its length. So advances are summed only
// until the line is full, and the piece the sum allows is measured once:
// kerning makes a string's advance differ a little from the sum, which a
// few one-character steps put right.
std::size_t LineBuilder::Cut(const FontSpec& spec, std::string_view word, double& width) {
  m_ends.clear();
  std::size_t count = std::max<std::size_t>(FitBySum(spec, word), 1);
  width = MeasureStart(spec, word, count);
  if (!Fits(width)) {
    // Back a character at a time; a measurer far from additive halves the
    // piece after a few steps, so that it still ends in few measurements.
    for (int step = 0; count > 1 && !Fits(width); ++step) {
      count = step < KerningSteps ? count - 1 : count / 2;
      width = MeasureStart(spec, word, count);
    }
  } else {
    for (int step = 0; step < KerningSteps && HasCharacter(word, count); ++step) {
      const double longer = MeasureStart(spec, word, count + 1);
      if (!Fits(longer)) break;
      ++count;
      width = longer;
    }
  }
  return m_ends[count - 1];
}

// FitBySum: how many of word's first characters fit on the line by the sum
// of their advances. A group of characters is measured at a time (a call
// per character costs more than the measuring), single ones once a group
// passes the margin.
std::size_t LineBuilder::FitBySum(const FontSpec& spec, std::string_view word) {
  double sum = 0;
  std::size_t count = 0;
  std::size_t group = ScanGroup;
  while (HasCharacter(word, count)) {
    std::size_t last = count;  // the group's last character
    while (last + 1 < count + group && HasCharacter(word, last + 1)) ++last;
    const std::size_t start = count == 0 ? 0 : m_ends[count - 1];
    const double advance = m_measurer.Advance(spec, word.substr(start, m_ends[last] - start));
    if (Fits(sum + advance)) {
      sum += advance;
      count = last + 1;
    } else if (group == 1) {
      break;
    } else {
      group = 1;
    }
  }
  return count;
}

// HasCharacter: word has more than count characters (a stray byte counts
// as one); m_ends then holds where each of the first count + 1 ends.
bool LineBuilder::HasCharacter(std::string_view word, std::size_t count) {
  while (m_ends.size() <= count) {
    std::size_t end = m_ends.empty() ? 0 : m_ends.back();
    if (end >= word.size()) return false;
    char32_t character = 0;
    DecodeUtf8(word, end, character);
    m_ends.push_back(end);
  }
  return true;
}

// MeasureStart: the advance of the first count characters of word, whose
// ends are in m_ends.
double LineBuilder::MeasureStart(const FontSpec& spec, std::string_view word, std::size_t count) {
  return m_measurer.Advance(spec, word.substr(0, m_ends[count - 1]));
}

bool LineBuilder::Fits(double width) const { return m_x + width <= m_right + LayoutSlack; }

void LineBuilder::Place(std::string_view text, double width) {
  m_segmentWidth = m_segment.empty() ? width : -1;
  if (m_segment.empty()) m_segmentX = m_x;
  m_markerAt = text == "'" ? m_segment.size() : std::string::npos;
  m_markerX = m_x;
  m_segment += text;
  m_x += width;
  m_hasWord = true;
}

// Flush turns the text gathered since the last run into a run of its own,
// measured as a whole. A segment of one placed piece keeps the width that
// piece was measured with: each line of a cut word is one.
void LineBuilder::Flush() {
  if (m_segment.empty()) return;
  TextRun run;
  run.x = Twips(m_segmentX);
  run.font = m_font;
  const double width = m_segmentWidth >= 0 ? m_segmentWidth : m_measurer.Advance(m_fonts[m_font], m_segment);
  run.width = Twips(width);
  m_x = m_segmentX + width;
  run.text = std::move(m_segment);
  m_segment.clear();
  m_markerAt = std::string::npos;
  m_lines.back().runs.push_back(std::move(run));
  m_lines.back().aligns.push_back(m_align);
}

void LineBuilder::Break() {
  // Blanks before the break are not printed.
  const std::size_t keep = m_segment.find_last_not_of(' ');
  m_segment.erase(keep == std::string::npos ? 0 : keep + 1);
  Flush();
  PrintedLine& line = m_lines.back();
  if (!line.runs.empty()) {
    TextRun& last = line.runs.back();
    const std::size_t end = last.text.find_last_not_of(' ');
    if (end != std::string::npos && end + 1 < last.text.size()) {
      last.text.erase(end + 1);
      last.width = Twips(m_measurer.Advance(m_fonts[last.font], last.text));
    }
  }
  m_lines.emplace_back();
  m_x = m_left;
  m_hasWord = false;
  m_continuation = true;
}

void LineBuilder::Measure(PrintedLine& line, FontIndex lastFont) const {
  if (line.runs.empty()) {
    const LineMetrics& metrics = m_metrics[lastFont];
    line.height = metrics.lineSpacing;
    line.ascent = metrics.ascent;
    return;
  }
  for (const TextRun& run : line.runs) {
    const LineMetrics& metrics = m_metrics[run.font];
    line.height = std::max(line.height, metrics.lineSpacing);
    line.ascent = std::max(line.ascent, metrics.ascent);
  }
}

}  // namespace lw
