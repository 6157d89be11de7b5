#include "components/layout_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "common/text.h"
#include "components/header_fields.h"
#include "components/line_builder.h"

namespace lw {
namespace {

int Twips(double value) { return static_cast<int>(std::lround(value)); }

// EdgeRoom: what a header or footer taller than its margin keeps from the
// paper's edge (inside what printers can print on); HeaderGap: the most
// room between such a header or footer and the body.
constexpr double EdgeRoom = 360;
constexpr double HeaderGap = 200;

}  // namespace

LayoutEngine::LayoutEngine(TextMeasurer& measurer, PageOutput& output, PageCopier* copier)
    : m_measurer(measurer), m_output(&output), m_copier(copier) {
  m_paper = m_output->Paper(m_orientation);
}

FontIndex LayoutEngine::FontFor(const std::string& family, double pointSize, bool bold, bool italic) {
  for (std::size_t i = 0; i < m_fonts.size(); ++i) {
    const FontSpec& font = m_fonts[i];
    if (font.bold == bold && font.italic == italic && font.pointSize == pointSize && font.family == family &&
        font.codePage == Settings().codePage) {
      return static_cast<FontIndex>(i);
    }
  }
  m_fonts.push_back(FontSpec{family, pointSize, bold, italic, Settings().codePage});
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

std::vector<PrintedLine> LayoutEngine::LayOut(const std::vector<ParagraphPiece>& pieces) {
  const EngineSettings& s = Settings();
  const double left = s.marginLeft + s.indentLeft;
  const double right = m_paper.width - s.marginRight;
  // The font of the last piece is in the table before the builder measures.
  const FontIndex lastFont = pieces.empty() ? BodyFont() : pieces.back().font;
  LineBuilder builder(m_measurer, m_fonts, m_metrics, LineSpan{static_cast<double>(s.marginLeft), left, left + s.indentFirst, right});
  for (const ParagraphPiece& piece : pieces) builder.Add(piece);
  std::vector<PrintedLine> lines = builder.Finish(lastFont);
  for (PrintedLine& line : lines) AlignLine(line);
  return lines;
}

void LayoutEngine::AlignLine(PrintedLine& line) const {
  if (line.runs.empty() || line.aligns.back() == TextAlign::Left) return;
  const TextAlign align = line.aligns.back();
  std::size_t first = line.runs.size();
  while (first > 0 && line.aligns[first - 1] == align) --first;
  const TextRun& last = line.runs.back();
  const double space = m_paper.width - Settings().marginRight - (last.x + last.width);
  if (space <= 0) return;
  const int shift = Twips(align == TextAlign::Center ? space / 2 : space);
  for (std::size_t i = first; i < line.runs.size(); ++i) line.runs[i].x += shift;
}

void LayoutEngine::StartDoc() {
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
}

void LayoutEngine::NewPage() {
  if (!m_open) return;
  FinishPage();
  StartPage();
}

Status LayoutEngine::EndDoc() {
  if (m_open) EndDocumentNow();
  return Outcome();
}

Status LayoutEngine::PrintPages(PageRange pages) {
  if (pages == PageRange::ShownPage) {
    PrintHeld(m_shownPage, m_shownPage);
  } else {
    PrintHeld(1, static_cast<int>(m_held.size()));
  }
  return Outcome();
}

Status LayoutEngine::CopyShownPage() {
  if (m_shownPage < 1 || m_shownPage > static_cast<int>(m_held.size())) {
    Fail(Error{"cannot copy the page", "", "no page is held"});
    return Outcome();
  }
  if (m_copier == nullptr) {
    Fail(Error{"cannot copy the page", "", "no clipboard"});
    return Outcome();
  }
  m_failed = false;
  m_cancelled = false;
  Status copied = m_copier->Copy(m_held[m_shownPage - 1], m_fonts, m_paper);
  if (!copied) Fail(copied.error());
  return Outcome();
}

Status LayoutEngine::Outcome() const { return m_failed ? Status(m_error) : Status(); }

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
  const double height = MetricsOf(HeaderFont()).lineSpacing;
  const double gap = std::min(height / 2, HeaderGap);
  const double paper = m_paper.height;
  // Header and footer are centred in their margins; taller than those, they
  // keep EdgeRoom from the paper's edge and push the body's edge away.
  double headerTop = 0;
  double footerTop = 0;
  const HeaderLines* header = nullptr;
  const HeaderLines* footer = nullptr;
  for (HeaderSpread spread : {HeaderSpread::Stacked, HeaderSpread::TwoLines, HeaderSpread::OneLine}) {
    header = FitFields(s.header, spread, m_fittedHeader);
    footer = FitFields(s.footer, spread, m_fittedFooter);
    const double headerHeight = header != nullptr ? header->lines * height : 0;
    const double footerHeight = footer != nullptr ? footer->lines * height : 0;
    headerTop = std::max((s.marginTop - headerHeight) / 2, std::min(EdgeRoom, s.marginTop / 2.0));
    footerTop = paper - s.marginBottom + (s.marginBottom - footerHeight) / 2;
    footerTop = std::min(footerTop, paper - std::min(EdgeRoom, s.marginBottom / 2.0) - footerHeight);
    m_bodyTop = header != nullptr ? std::max<double>(s.marginTop, headerTop + headerHeight + gap) : s.marginTop;
    m_bodyBottom = Twips(footer != nullptr ? std::min(paper - s.marginBottom, footerTop - gap) : paper - s.marginBottom);
    // More lines are worth it only while the body keeps half the page.
    if (spread == HeaderSpread::OneLine || m_bodyBottom - m_bodyTop >= paper / 2) break;
  }
  m_y = m_bodyTop;
  if (header != nullptr) AddFields(*header, headerTop);
  if (footer != nullptr) AddFields(*footer, footerTop);
}

const HeaderLines* LayoutEngine::FitFields(const std::string& text, HeaderSpread spread, FittedFields& fitted) {
  if (text.empty()) return nullptr;
  const EngineSettings& s = Settings();
  const FontSpec spec = m_fonts[HeaderFont()];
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
  if (fitted.texts != texts || fitted.left != left || fitted.right != right || fitted.font != spec ||
      fitted.spread != spread) {
    fitted.texts = texts;
    fitted.left = left;
    fitted.right = right;
    fitted.font = spec;
    fitted.spread = spread;
    fitted.fitted = FitHeaderLines(texts, numbered, left, right,
                                   [this, &spec](std::string_view t) { return m_measurer.Advance(spec, t); }, spread);
  }
  return &fitted.fitted;
}

void LayoutEngine::AddFields(const HeaderLines& lines, double top) {
  const FontIndex font = HeaderFont();
  const LineMetrics& metrics = MetricsOf(font);
  for (const HeaderField& field : lines.fields) {
    if (field.text.empty()) continue;
    const double lineTop = top + field.line * metrics.lineSpacing;
    TextRun run;
    run.x = Twips(field.x);
    run.top = Twips(lineTop);
    run.baseline = Twips(lineTop + metrics.ascent);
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
  m_pending.push_back(ParagraphPiece{BodyFont(), Settings().textAlign, std::string(utf8), Settings().keepTogether});
}

void LayoutEngine::Paragraph(std::string_view utf8) {
  if (!m_open) return;
  const EngineSettings& s = Settings();
  m_pending.push_back(ParagraphPiece{BodyFont(), s.textAlign, std::string(utf8), s.keepTogether});
  std::vector<PrintedLine> lines = LayOut(m_pending);
  m_pending.clear();
  const double bottom = m_bodyBottom;
  const int right = m_paper.width - s.marginRight;
  // The paragraph's part on each page it covers gets its own wrap mark.
  const bool marked = s.wrapMark && lines.size() > 1;
  double partTop = -1;
  const auto markPart = [&] {
    if (marked && partTop >= 0) Polyline(s.wrapMark(right, Twips(partTop), Twips(m_y)));
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PrintedLine& line = lines[i];
    if (m_pageHasBody && m_y + line.height > bottom + LayoutSlack) {
      // A blank line never starts a page (a listing would end on a page of
      // nothing but its header and footer), unless it is labelled: a
      // numbered listing keeps every number.
      if (line.runs.empty() && (i != 0 || s.marginLabel.empty())) continue;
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
      m_page.links.push_back(LinkArea{s.marginLeft, top, right - s.marginLeft, Twips(line.height), s.linkTarget,
                                          s.linkTargetTop});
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

void LayoutEngine::Polyline(std::vector<int> points) {
  if (!m_open) return;
  if (points.size() % 2 != 0) points.pop_back();
  if (points.size() >= 4) m_page.polylines.push_back(PolylineItem{std::move(points)});
}

void LayoutEngine::Link(LinkArea area) {
  if (m_open) m_page.links.push_back(area);
}

void LayoutEngine::MeasureText(std::string_view utf8) {
  const FontIndex font = BodyFont();
  m_textWidth = Twips(m_measurer.Advance(m_fonts[font], utf8));
  m_textHeight = Twips(MetricsOf(font).lineSpacing);
}

void LayoutEngine::MeasureParagraph(std::string_view utf8) {
  std::vector<ParagraphPiece> pieces = m_pending;
  pieces.push_back(ParagraphPiece{BodyFont(), Settings().textAlign, std::string(utf8), Settings().keepTogether});
  const std::vector<PrintedLine> lines = LayOut(pieces);
  const double top = m_open ? m_y : Settings().marginTop;
  double height = 0;
  for (const PrintedLine& line : lines) height += line.height;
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

}  // namespace lw
