#include "components/qt_text_measurer.h"

#include <QString>

#include "components/page_painter.h"

namespace lw {

const QFontMetricsF& QtTextMeasurer::MetricsFor(const FontSpec& font) {
  if (m_last < m_entries.size() && m_entries[m_last].spec == font) return m_entries[m_last].metrics;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].spec == font) {
      m_last = i;
      return m_entries[i].metrics;
    }
  }
  m_entries.push_back(Entry{font, QFontMetricsF(ListingFont(font))});
  m_last = m_entries.size() - 1;
  return m_entries.back().metrics;
}

double QtTextMeasurer::Advance(const FontSpec& font, std::string_view utf8) {
  if (utf8.empty()) return 0;
  return MetricsFor(font).horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

LineMetrics QtTextMeasurer::Metrics(const FontSpec& font) {
  const QFontMetricsF& metrics = MetricsFor(font);
  return LineMetrics{metrics.ascent(), metrics.lineSpacing()};
}

}  // namespace lw
