// fuzz_print_layout: the print engine's layout over any text and settings,
// measured by a stand-in where each character is 100 twips wide. The first
// eight bytes set margins, indents, alignment and fonts; the rest is split at
// LF into pieces, each a Text or (every third) a Paragraph, with "\f" a new
// page and "\v" a Polyline through the piece's bytes; the header's middle field is the
// input's first 40 bytes, and every fifth piece is wrap-marked. Aborts when
//  - a character other than a blank or tab is lost or added;
//  - a page's number is not its place, or a body line passes the bottom
//    margin while not the first of its page;
//  - a run holds a tab;
//  - header fields overlap or leave the margins, or the body starts above
//    the header's end;
//  - a wrap mark leaves the body of its page.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "components/layout_engine.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Measurer : public lw::TextMeasurer {
 public:
  double Advance(const lw::FontSpec& font, std::string_view utf8) override {
    double width = 0;
    for (char c : utf8) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += font.bold ? 110 : 100;
    }
    return width;
  }
  lw::LineMetrics Metrics(const lw::FontSpec& font) override { return {160, font.pointSize * 20}; }
};

class Output : public lw::PageOutput {
 public:
  lw::PaperSize Paper(lw::Orientation o) const override {
    return o == lw::Orientation::Portrait ? lw::PaperSize{12240, 15840} : lw::PaperSize{15840, 12240};
  }
  lw::Status Begin(const std::string&, lw::Orientation) override { return {}; }
  lw::Status Page(const lw::HeldPage&, const std::vector<lw::FontSpec>&) override { return {}; }
  lw::Status End() override { return {}; }
  void Abandon() override {}
};

std::string Kept(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\f' && c != '\v') out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  Measurer measurer;
  Output output;
  lw::LayoutEngine engine(measurer, output);
  lw::EngineSettings& s = engine.Settings();
  s.preview = true;
  s.marginTop = data[0] * 40;
  s.marginBottom = data[1] * 40;
  s.marginLeft = data[2] * 30;
  s.marginRight = data[3] * 30;
  s.indentLeft = (data[4] % 64) * 100;
  s.indentFirst = (static_cast<int>(data[5] % 64) - 32) * 100;
  s.fontSize = 4 + data[6] % 30;
  engine.SetPageOrientation(data[7] & 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  std::string middle(text.substr(0, 40));
  for (char& c : middle) {
    if (c == '|' || c == '\t' || c == '%') c = '_';
  }
  s.header = "%d left\\folder\\x.bas|" + middle + "|title %d";
  constexpr int MarkOffset = 7;  // wrap marks stand just right of the lines' end
  const auto mark = [](int right, int top, int bottom) {
    const int x = right + MarkOffset;
    return std::vector<int>{x, top, x, bottom, x, bottom};
  };

  std::string given;
  engine.StartDoc();
  std::size_t start = 0;
  int piece = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    s.textAlign = static_cast<lw::TextAlign>(piece % 3);
    s.fontBold = (piece & 4) != 0;
    s.keepTogether = piece % 4 == 1 ? part.size() / 2 : 0;
    s.wrapMark = piece % 5 == 0 ? std::function<std::vector<int>(int, int, int)>(mark) : nullptr;
    if (part.find('\f') != std::string_view::npos) engine.NewPage();
    if (part.find('\v') != std::string_view::npos) engine.Polyline(std::vector<int>(part.begin(), part.end()));
    engine.MeasureParagraph(part);
    Check(engine.ParaBottom() >= engine.ParaTop());
    if (piece % 3 == 2) {
      engine.Paragraph(part);
    } else {
      engine.Text(part);
    }
    given += Kept(part);
    ++piece;
    start = end + 1;
  }
  engine.EndDoc();

  std::string printed;
  const auto& pages = engine.HeldPages();
  Check(static_cast<int>(pages.size()) == engine.CurrentPage());
  const int bottom = engine.PaperHeight() - s.marginBottom;
  const int right = engine.PaperWidth() - s.marginRight;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    Check(pages[p].number == static_cast<int>(p) + 1);
    // Each line of the header (its runs of one top) comes left to right,
    // apart; the body starts below the last.
    std::vector<std::pair<int, int>> headerEnds;  // top, end of its last run
    int headerBottom = 0;
    for (const lw::TextRun& run : pages[p].runs) {
      if (engine.Fonts().at(run.font).family != s.headerFontName || run.top >= engine.PaperHeight() / 2) continue;
      Check(run.x >= s.marginLeft - 1 && run.x + run.width <= right + 1);
      auto line = std::find_if(headerEnds.begin(), headerEnds.end(), [&run](const auto& e) { return e.first == run.top; });
      if (line == headerEnds.end()) line = headerEnds.insert(headerEnds.end(), {run.top, -1});
      Check(run.x >= line->second);
      line->second = run.x + run.width;
      headerBottom = std::max(headerBottom, run.top + static_cast<int>(s.headerFontSize * 20));
    }
    for (const lw::PolylineItem& line : pages[p].polylines) {
      const std::vector<int>& points = line.points;
      if (points.size() != 6 || points[0] != right + MarkOffset || points[2] != points[0]) continue;
      Check(points[1] >= s.marginTop - 1 && points[3] >= points[1]);
      Check(points[3] <= std::max(bottom, points[1] + static_cast<int>(s.fontSize * 20)) + 1);
    }
    int firstTop = -1;
    for (const lw::TextRun& run : pages[p].runs) {
      Check(run.text.find('\t') == std::string::npos);
      if (engine.Fonts().at(run.font).family == s.headerFontName) continue;  // header or footer
      if (firstTop < 0) firstTop = run.top;
      Check(run.top >= headerBottom - 1);
      Check(run.top == firstTop || run.top + static_cast<int>(s.fontSize * 20) <= bottom + 1);
      printed += Kept(run.text);
    }
  }
  Check(printed == given);
  return 0;
}
