#include "components/layout_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "common/text.h"
#include "components/header_fields.h"

namespace lw {
namespace {

constexpr double TabStep = 720;         // half an inch
constexpr double FitSlack = 0.01;       // measurement noise allowed at the right margin
constexpr int KerningSteps = 8;         // one-character steps that correct a long word's cut
constexpr std::size_t ScanGroup = 8;    // characters a long word's scan measures at a time

int Twips(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// LineBuilder fills the printed lines of one paragraph, piece by piece.
class LayoutEngine::LineBuilder {
 public:
  // margin: where tab stops are counted from; left: where continuation
  // lines start; firstStart: where the first one does.
  LineBuilder(LayoutEngine& engine, double margin, double left, double firstStart, double right)
      : m_engine(engine), m_margin(margin), m_left(left), m_right(right), m_x(firstStart) {
    m_lines.emplace_back();
  }

  void Add(const Piece& piece) {
    m_font = piece.font;
    m_align = piece.align;
    const FontSpec& spec = m_engine.m_fonts[piece.font];
    // Most pieces hold no tab and fit: one run, one measurement.
    if (piece.text.find('\t') == std::string::npos && !(m_continuation && !m_hasWord && piece.text.starts_with(' '))) {
      const double width = m_engine.m_measurer.Advance(spec, piece.text);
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

  std::vector<Line> Finish(FontIndex lastFont) {
    Flush();
    for (Line& line : m_lines) Measure(line, lastFont);
    return std::move(m_lines);
  }

 private:
  void Tab(const FontSpec& spec) {
    Flush();
    // The first stop at least a blank right of x (so that what follows never
    // touches what is before), stops lying every TabStep from the margin:
    // text aligned by tabs lines up whatever the indentation.
    const double from = m_x + m_engine.m_measurer.Advance(spec, " ");
    double stop = m_margin;
    if (from > m_margin) stop = m_margin + std::ceil((from - m_margin) / TabStep - 1e-9) * TabStep;
    if (stop > m_right + FitSlack) {
      Break();
      return;
    }
    m_x = stop;
    m_hasWord = true;
  }

  void Blanks(const FontSpec& spec, std::string_view blanks) {
    if (m_continuation && !m_hasWord) return;  // a wrapped line starts with its next word
    if (m_segment.empty()) m_segmentX = m_x;
    m_segmentWidth = -1;
    m_segment += blanks;
    m_x += m_engine.m_measurer.Advance(spec, blanks);
  }

  void Word(const FontSpec& spec, std::string_view word) {
    const double width = m_engine.m_measurer.Advance(spec, word);
    if (!Fits(width) && m_hasWord) Break();  // the word starts the next line
    if (Fits(width)) {
      Place(word, width);
      return;
    }
    // A word longer than a whole line: each line takes as many of its
    // characters as fit, at least one.
    while (true) {
      double cutWidth = 0;
      const std::size_t cut = Cut(spec, word, cutWidth);
      Place(word.substr(0, cut), cutWidth);
      word.remove_prefix(cut);
      if (word.empty()) return;
      Break();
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
  std::size_t Cut(const FontSpec& spec, std::string_view word, double& width) {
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
  std::size_t FitBySum(const FontSpec& spec, std::string_view word) {
    double sum = 0;
    std::size_t count = 0;
    std::size_t group = ScanGroup;
    while (HasCharacter(word, count)) {
      std::size_t last = count;  // the group's last character
      while (last + 1 < count + group && HasCharacter(word, last + 1)) ++last;
      const std::size_t start = count == 0 ? 0 : m_ends[count - 1];
      const double advance = m_engine.m_measurer.Advance(spec, word.substr(start, m_ends[last] - start));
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
  bool HasCharacter(std::string_view word, std::size_t count) {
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
  double MeasureStart(const FontSpec& spec, std::string_view word, std::size_t count) {
    return m_engine.m_measurer.Advance(spec, word.substr(0, m_ends[count - 1]));
  }

  bool Fits(double width) const { return m_x + width <= m_right + FitSlack; }

  void Place(std::string_view text, double width) {
    m_segmentWidth = m_segment.empty() ? width : -1;
    if (m_segment.empty()) m_segmentX = m_x;
    m_segment += text;
    m_x += width;
    m_hasWord = true;
  }

  // Flush turns the text gathered since the last run into a run of its own,
  // measured as a whole. A segment of one placed piece keeps the width that
  // piece was measured with: each line of a cut word is one.
  void Flush() {
    if (m_segment.empty()) return;
    TextRun run;
    run.x = Twips(m_segmentX);
    run.font = m_font;
    const double width =
        m_segmentWidth >= 0 ? m_segmentWidth : m_engine.m_measurer.Advance(m_engine.m_fonts[m_font], m_segment);
    run.width = Twips(width);
    m_x = m_segmentX + width;
    run.text = std::move(m_segment);
    m_segment.clear();
    m_lines.back().runs.push_back(std::move(run));
    m_lines.back().aligns.push_back(m_align);
  }

  void Break() {
    // Blanks before the break are not printed.
    const std::size_t keep = m_segment.find_last_not_of(' ');
    m_segment.erase(keep == std::string::npos ? 0 : keep + 1);
    Flush();
    Line& line = m_lines.back();
    if (!line.runs.empty()) {
      TextRun& last = line.runs.back();
      const std::size_t end = last.text.find_last_not_of(' ');
      if (end != std::string::npos && end + 1 < last.text.size()) {
        last.text.erase(end + 1);
        last.width = Twips(m_engine.m_measurer.Advance(m_engine.m_fonts[last.font], last.text));
      }
    }
    m_lines.emplace_back();
    m_x = m_left;
    m_hasWord = false;
    m_continuation = true;
  }

  void Measure(Line& line, FontIndex lastFont) {
    if (line.runs.empty()) {
      const LineMetrics& metrics = m_engine.MetricsOf(lastFont);
      line.height = metrics.lineSpacing;
      line.ascent = metrics.ascent;
      return;
    }
    for (const TextRun& run : line.runs) {
      const LineMetrics& metrics = m_engine.MetricsOf(run.font);
      line.height = std::max(line.height, metrics.lineSpacing);
      line.ascent = std::max(line.ascent, metrics.ascent);
    }
  }

  LayoutEngine& m_engine;
  double m_margin;
  double m_left;
  double m_right;
  double m_x;
  std::vector<Line> m_lines;
  std::string m_segment;
  double m_segmentX = 0;
  double m_segmentWidth = -1;  // the segment's advance when it is one measured piece, else < 0
  FontIndex m_font = 0;
  int m_align = AlignLeft;
  bool m_hasWord = false;       // the line holds a word or has been tabbed
  bool m_continuation = false;  // the line is not the paragraph's first
  std::vector<std::size_t> m_ends;  // Cut's character ends in the word being cut
};

LayoutEngine::LayoutEngine(TextMeasurer& measurer, PageOutput& output, PageCopier* copier)
    : m_measurer(measurer), m_output(&output), m_copier(copier) {
  m_paper = m_output->Paper(m_orientation);
}

FontIndex LayoutEngine::FontFor(const std::string& family, double pointSize, bool bold, bool italic) {
  for (std::size_t i = 0; i < m_fonts.size(); ++i) {
    const FontSpec& font = m_fonts[i];
    if (font.bold == bold && font.italic == italic && font.pointSize == pointSize && font.family == family) {
      return static_cast<FontIndex>(i);
    }
  }
  m_fonts.push_back(FontSpec{family, pointSize, bold, italic});
  m_metrics.push_back(m_measurer.Metrics(m_fonts.back()));
  return static_cast<FontIndex>(m_fonts.size() - 1);
}

FontIndex LayoutEngine::BodyFont() {
  const EngineSettings& s = Settings();
  return FontFor(s.fontName, s.fontSize, s.fontBold, s.fontItalic);
}

FontIndex LayoutEngine::HeaderFont() {
  const EngineSettings& s = Settings();
  return FontFor(s.headerFontName, s.headerFontSize, s.headerFontBold, false);
}

const LineMetrics& LayoutEngine::MetricsOf(FontIndex font) { return m_metrics[font]; }

std::vector<LayoutEngine::Line> LayoutEngine::LayOut(const std::vector<Piece>& pieces) {
  const EngineSettings& s = Settings();
  const double left = s.marginLeft + s.indentLeft;
  const double right = m_paper.width - s.marginRight;
  LineBuilder builder(*this, s.marginLeft, left, left + s.indentFirst, right);
  for (const Piece& piece : pieces) builder.Add(piece);
  std::vector<Line> lines = builder.Finish(pieces.empty() ? BodyFont() : pieces.back().font);
  for (Line& line : lines) AlignLine(line);
  return lines;
}

void LayoutEngine::AlignLine(Line& line) const {
  if (line.runs.empty() || line.aligns.back() == AlignLeft) return;
  const int align = line.aligns.back();
  std::size_t first = line.runs.size();
  while (first > 0 && line.aligns[first - 1] == align) --first;
  const TextRun& last = line.runs.back();
  const double space = m_paper.width - Settings().marginRight - (last.x + last.width);
  if (space <= 0) return;
  const int shift = Twips(align == AlignCenter ? space / 2 : space);
  for (std::size_t i = first; i < line.runs.size(); ++i) line.runs[i].x += shift;
}

void LayoutEngine::DoCommand(int command) {
  switch (command) {
    case StartDocument: {
      if (m_open) EndDocumentNow();
      m_held.clear();
      m_fonts.clear();
      m_metrics.clear();
      m_pending.clear();
      m_failed = false;
      m_cancelled = false;
      m_error = Error{};
      m_missingGlyphs = false;
      m_pageNumber = 0;
      m_shownPage = 1;
      m_paper = m_output->Paper(m_orientation);
      m_open = true;
      m_outputOpen = false;
      if (!Settings().preview && !Settings().layoutOnly) {
        Status begun = m_output->Begin(Settings().documentName, m_orientation);
        if (begun) {
          m_outputOpen = true;
        } else {
          Fail(begun.error());
        }
      }
      StartPage();
      break;
    }
    case NewPage:
      if (!m_open) return;
      FinishPage();
      StartPage();
      break;
    case EndDocument:
      if (m_open) EndDocumentNow();
      break;
    case PrintShownPage:
      PrintHeld(m_shownPage, m_shownPage);
      break;
    case PrintAllPages:
      PrintHeld(1, static_cast<int>(m_held.size()));
      break;
    case CopyShownPage: {
      if (m_shownPage < 1 || m_shownPage > static_cast<int>(m_held.size())) {
        Fail(Error{"cannot copy the page", "", "no page is held"});
        return;
      }
      if (m_copier == nullptr) {
        Fail(Error{"cannot copy the page", "", "no clipboard"});
        return;
      }
      m_failed = false;
      m_cancelled = false;
      Status copied = m_copier->Copy(m_held[m_shownPage - 1], m_fonts, m_paper);
      if (!copied) Fail(copied.error());
      break;
    }
    default:
      break;
  }
}

void LayoutEngine::EndDocumentNow() {
  if (!m_pending.empty()) Paragraph("");
  FinishPage();
  m_open = false;
  if (m_outputOpen) {
    m_outputOpen = false;
    Status ended = m_output->End();
    if (!ended) Fail(ended.error());
  }
}

void LayoutEngine::AbandonDocument() {
  if (!m_open) return;
  m_open = false;
  m_pending.clear();
  m_held.clear();
  m_page = HeldPage{};
  if (m_outputOpen) {
    m_outputOpen = false;
    m_output->Abandon();
  }
}

void LayoutEngine::CancelDocument() {
  if (!m_open) return;
  AbandonDocument();
  m_cancelled = true;
  Fail(Error{"printing cancelled", Settings().documentName, ""});
}

void LayoutEngine::PrintHeld(int first, int last) {
  m_failed = false;
  m_cancelled = false;
  m_error = Error{};
  if (m_held.empty() || first < 1 || last > static_cast<int>(m_held.size()) || first > last) {
    Fail(Error{"cannot print", "", "no page is held"});
    return;
  }
  Status begun = m_output->Begin(Settings().documentName, m_orientation);
  if (!begun) {
    Fail(begun.error());
    return;
  }
  for (int i = first; i <= last; ++i) {
    Status painted = m_output->Page(m_held[i - 1], m_fonts);
    if (!painted) {
      m_output->Abandon();
      Fail(painted.error());
      return;
    }
  }
  Status ended = m_output->End();
  if (!ended) Fail(ended.error());
}

void LayoutEngine::Fail(Error error) {
  if (!m_failed) m_error = std::move(error);
  m_failed = true;
}

void LayoutEngine::StartPage() {
  ++m_pageNumber;
  m_page = HeldPage{};
  m_page.number = m_pageNumber;
  m_pageHasBody = false;
  const EngineSettings& s = Settings();
  m_y = s.marginTop;
  const double height = MetricsOf(HeaderFont()).lineSpacing;
  AddHeaderOrFooter(s.header, std::max(0.0, (s.marginTop - height) / 2), m_fittedHeader);
  AddHeaderOrFooter(s.footer, m_paper.height - s.marginBottom + std::max(0.0, (s.marginBottom - height) / 2),
                    m_fittedFooter);
}

void LayoutEngine::AddHeaderOrFooter(const std::string& text, double top, FittedFields& fitted) {
  if (text.empty()) return;
  const EngineSettings& s = Settings();
  const FontIndex font = HeaderFont();
  const FontSpec spec = m_fonts[font];
  const LineMetrics& metrics = MetricsOf(font);
  const std::string number = std::to_string(m_pageNumber);
  std::array<std::string, 3> texts;
  std::array<bool, 3> numbered{};
  std::string_view rest = text;
  for (std::size_t field = 0; field < 3; ++field) {
    const std::size_t bar = field < 2 ? rest.find('|') : std::string_view::npos;
    const std::string_view part = rest.substr(0, bar);
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '%' && i + 1 < part.size() && part[i + 1] == 'd') {
        texts[field] += number;
        numbered[field] = true;
        ++i;
      } else if (part[i] != '\t') {
        texts[field] += part[i];
      }
    }
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  // The same header on every page is fitted once.
  const double left = s.marginLeft;
  const double right = m_paper.width - s.marginRight;
  if (fitted.texts != texts || fitted.left != left || fitted.right != right || fitted.font != spec) {
    fitted.texts = texts;
    fitted.left = left;
    fitted.right = right;
    fitted.font = spec;
    fitted.fields = FitHeaderFields(texts, numbered, left, right,
                                    [this, &spec](std::string_view t) { return m_measurer.Advance(spec, t); });
  }
  for (const HeaderField& field : fitted.fields) {
    if (field.text.empty()) continue;
    TextRun run;
    run.x = Twips(field.x);
    run.top = Twips(top);
    run.baseline = Twips(top + metrics.ascent);
    run.width = Twips(field.width);
    run.font = font;
    run.text = field.text;
    CheckCoverage(run);
    m_page.runs.push_back(std::move(run));
  }
}

void LayoutEngine::CheckCoverage(const TextRun& run) {
  if (m_missingGlyphs || IsAscii(run.text)) return;
  m_missingGlyphs = !m_measurer.Covers(m_fonts[run.font], run.text);
}

void LayoutEngine::FinishPage() {
  if (!m_open) {  // cancelled while the page was being built
    m_page = HeldPage{};
    return;
  }
  if (Settings().layoutOnly) {
    m_page = HeldPage{};
    return;  // only counted: nobody watches its pages
  }
  if (Settings().preview) {
    m_held.push_back(std::move(m_page));
  } else if (m_outputOpen) {
    Status painted = m_output->Page(m_page, m_fonts);
    if (!painted) {
      m_outputOpen = false;
      m_output->Abandon();
      Fail(painted.error());
    }
  }
  m_page = HeldPage{};
  if (m_observer) m_observer(m_pageNumber);
}

void LayoutEngine::Text(std::string_view utf8) {
  if (!m_open) return;
  m_pending.push_back(Piece{BodyFont(), Settings().textAlign, std::string(utf8)});
}

void LayoutEngine::Paragraph(std::string_view utf8) {
  if (!m_open) return;
  const EngineSettings& s = Settings();
  m_pending.push_back(Piece{BodyFont(), s.textAlign, std::string(utf8)});
  std::vector<Line> lines = LayOut(m_pending);
  m_pending.clear();
  const double bottom = m_paper.height - s.marginBottom;
  const int right = m_paper.width - s.marginRight;
  // The paragraph's part on each page it covers gets its own wrap mark.
  const bool marked = s.wrapMark && lines.size() > 1;
  double partTop = -1;
  const auto markPart = [&] {
    if (marked && partTop >= 0) Polyline(s.wrapMark(right, Twips(partTop), Twips(m_y)));
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    if (m_pageHasBody && m_y + line.height > bottom + FitSlack) {
      // A blank line never starts a page: a listing would end on a page of
      // nothing but its header and footer.
      if (line.runs.empty()) continue;
      markPart();
      FinishPage();
      StartPage();
      partTop = -1;
    }
    if (partTop < 0) partTop = m_y;
    const int top = Twips(m_y);
    const int baseline = Twips(m_y + line.ascent);
    if (i == 0 && !s.marginLabel.empty()) AddMarginLabel(baseline);
    if (s.linkTarget != 0) {
      m_page.links.push_back(LinkArea{s.marginLeft, top, right - s.marginLeft, Twips(line.height), s.linkTarget});
    }
    for (TextRun& run : line.runs) {
      run.top = top;
      run.baseline = baseline;
      CheckCoverage(run);
      m_page.runs.push_back(std::move(run));
    }
    m_y += line.height;
    m_pageHasBody = true;
  }
  markPart();
}

void LayoutEngine::AddMarginLabel(int baseline) {
  const EngineSettings& s = Settings();
  const FontIndex font = FontFor(s.fontName, s.marginLabelSize, false, false);
  const FontSpec& spec = m_fonts[font];
  TextRun run;
  const double width = m_measurer.Advance(spec, s.marginLabel);
  const double gap = m_measurer.Advance(spec, "  ");
  run.x = Twips(std::max(0.0, s.marginLeft - gap - width));
  run.width = Twips(width);
  run.baseline = baseline;
  run.top = Twips(baseline - MetricsOf(font).ascent);
  run.font = font;
  run.text = s.marginLabel;
  CheckCoverage(run);
  m_page.runs.push_back(std::move(run));
}

void LayoutEngine::Polyline(std::string_view points) {
  if (!m_open) return;
  PolylineItem item{ParsePolylinePoints(points)};
  if (item.points.size() >= 4) m_page.polylines.push_back(std::move(item));
}

void LayoutEngine::MeasureText(std::string_view utf8) {
  const FontIndex font = BodyFont();
  m_textWidth = Twips(m_measurer.Advance(m_fonts[font], utf8));
  m_textHeight = Twips(MetricsOf(font).lineSpacing);
}

void LayoutEngine::MeasureParagraph(std::string_view utf8) {
  std::vector<Piece> pieces = m_pending;
  pieces.push_back(Piece{BodyFont(), Settings().textAlign, std::string(utf8)});
  const std::vector<Line> lines = LayOut(pieces);
  const double top = m_open ? m_y : Settings().marginTop;
  double height = 0;
  for (const Line& line : lines) height += line.height;
  m_paraTop = Twips(top);
  m_paraBottom = Twips(top + height);
  m_paraRight = m_paper.width - Settings().marginRight;
}

void LayoutEngine::SetPageOrientation(int orientation) {
  m_orientation = orientation == 0 ? Orientation::Portrait : Orientation::Landscape;
  if (!m_open) m_paper = m_output->Paper(m_orientation);
}

void LayoutEngine::SetShownPage(int page) {
  const int count = static_cast<int>(m_held.size());
  m_shownPage = std::clamp(page, 1, std::max(1, count));
}

std::vector<int> ParsePolylinePoints(std::string_view text) {
  const auto isSeparator = [](char c) { return c == ',' || c == ' ' || c == '\t'; };
  std::vector<int> points;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isSeparator(c)) {
      ++i;
      continue;
    }
    bool negative = false;
    if (c == '-' || c == '+') {
      negative = c == '-';
      ++i;
    }
    double value = 0;
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) {
      value = value * 10 + (text[i] - '0');
      digits = true;
      ++i;
    }
    if (i < text.size() && text[i] == '.') {
      ++i;
      double scale = 0.1;
      while (i < text.size() && IsDigit(text[i])) {
        value += (text[i] - '0') * scale;
        scale /= 10;
        digits = true;
        ++i;
      }
    }
    if (!digits) {
      // Not a number: skip the character so parsing always moves on.
      if (i < text.size() && !isSeparator(text[i])) ++i;
      continue;
    }
    value = std::min(value, 1e9);
    points.push_back(Twips(negative ? -value : value));
  }
  if (points.size() % 2 != 0) points.pop_back();
  return points;
}

}  // namespace lw
