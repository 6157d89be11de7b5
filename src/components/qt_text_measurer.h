#pragma once

// QtTextMeasurer: TextMeasurer with Qt's metrics of the real fonts
// (ListingFont), so what the layout measures is what the painter draws.
// Needs a QGuiApplication.
//
// Design note: shaping every measured piece is most of the time a listing
// takes. In a fixed-pitch font (the code fonts) text keeps to its cells
// (components/page_painter.h): its width is the sum of its characters'
// widths, those of FromAdvances from a per-font table, the others' their
// CharacterCells in cells; text of other fonts is shaped. A text of
// more than a few thousand characters is shaped in pieces whose advances are
// added up: Qt's own sum overflows on one wider than some 300,000 characters.
//
// Covers looks at the font that fontconfig matched for the family asked for
// (not at the fallback fonts Qt draws missing characters with) and keeps the
// answer per font and character: a listing asks about the same few thousand
// characters again and again.

#include <QFontMetricsF>
#include <QRawFont>
#include <unordered_map>
#include <vector>

#include "components/page_painter.h"
#include "components/text_measurer.h"

namespace lw {

class QtTextMeasurer : public TextMeasurer {
 public:
  double Advance(const FontSpec& font, std::string_view utf8) override;
  LineMetrics Metrics(const FontSpec& font) override;
  bool Covers(const FontSpec& font, std::string_view utf8) override;

 private:
  // The characters FromAdvances takes (Latin scripts, no combining marks) use the table.
  static constexpr char32_t TableSize = AdvancesEnd;

  struct Entry {
    FontSpec spec;
    QFontMetricsF metrics;
    bool fixedPitch = false;
    double cell = 0;               // a fixed-pitch font's cell
    std::vector<double> advances;  // per character below TableSize; < 0: not measured yet
    QRawFont raw;                  // the matched font itself; made when first asked
    bool rawMade = false;
    std::unordered_map<char32_t, bool> covered;
  };
  Entry& EntryFor(const FontSpec& font);
  std::vector<Entry> m_entries;
  std::size_t m_last = 0;
};

}  // namespace lw
