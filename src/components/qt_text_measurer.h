#pragma once

// QtTextMeasurer: TextMeasurer with Qt's metrics of the real fonts
// (ListingFont), so what the layout measures is what the painter draws.
// Needs a QGuiApplication.

#include <QFontMetricsF>
#include <vector>

#include "components/text_measurer.h"

namespace lw {

class QtTextMeasurer : public TextMeasurer {
 public:
  double Advance(const FontSpec& font, std::string_view utf8) override;
  LineMetrics Metrics(const FontSpec& font) override;

 private:
  const QFontMetricsF& MetricsFor(const FontSpec& font);

  struct Entry {
    FontSpec spec;
    QFontMetricsF metrics;
  };
  std::vector<Entry> m_entries;
  std::size_t m_last = 0;
};

}  // namespace lw
