#include "components/page_painter.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QRawFont>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <cmath>

namespace lw {
namespace {

constexpr double TwipsPerPoint = 20;
constexpr double Inch = TwipsPerInch;  // in twips
constexpr double RuleWidth = 15;  // polylines: about 3/4 point

// Glyphs: a run of a fixed-pitch font, without characters that need
// shaping or another font, laid out from the font's own glyph advances (the
// widths the measurer adds up). Shaping each run again when painting would
// cost most of the time of writing a PDF. Empty when the run needs shaping.
class GlyphPainter {
 public:
  explicit GlyphPainter(const QFont& font) {
    if (QFontInfo(font).fixedPitch()) m_raw = QRawFont::fromFont(font);
  }

  bool Draw(QPainter& painter, QPointF origin, const QString& text) {
    if (!m_raw.isValid()) return false;
    for (QChar c : text) {
      if (!FromAdvances(c.unicode())) return false;
    }
    QList<quint32> glyphs = m_raw.glyphIndexesForString(text);
    for (quint32 glyph : glyphs) {
      if (glyph == 0) return false;  // not in this font: let Qt find one
    }
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(advances.size());
    QPointF at(0, 0);
    for (const QPointF& advance : advances) {
      positions.push_back(at);
      at += advance;
    }
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(origin, run);
    return true;
  }

 private:
  QRawFont m_raw;
};

}  // namespace

QFont ListingFont(const FontSpec& spec) {
  QFont font(QString::fromStdString(spec.family));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.pointSize * TwipsPerPoint))));
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

void PaintPage(QPainter& painter, const HeldPage& page, const std::vector<FontSpec>& fonts) {
  std::vector<QFont> qfonts;
  std::vector<GlyphPainter> glyphs;
  qfonts.reserve(fonts.size());
  glyphs.reserve(fonts.size());
  for (const FontSpec& spec : fonts) {
    qfonts.push_back(ListingFont(spec));
    glyphs.emplace_back(qfonts.back());
  }

  painter.setPen(QPen(Qt::black, RuleWidth));
  for (const PolylineItem& line : page.polylines) {
    QPolygonF points;
    for (std::size_t i = 0; i + 1 < line.points.size(); i += 2) points << QPointF(line.points[i], line.points[i + 1]);
    painter.drawPolyline(points);
  }
  int current = -1;
  for (const TextRun& run : page.runs) {
    if (run.font >= qfonts.size()) continue;
    if (run.font != current) {
      painter.setFont(qfonts[run.font]);
      current = run.font;
    }
    const QString text = QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size()));
    const QPointF origin(run.x, run.baseline);
    if (!glyphs[run.font].Draw(painter, origin, text)) painter.drawText(origin, text);
  }
}

void PaintPageOn(QPainter& painter, const QPaintDevice& device, const HeldPage& page,
                 const std::vector<FontSpec>& fonts) {
  painter.save();
  painter.scale(device.logicalDpiX() / Inch, device.logicalDpiY() / Inch);
  PaintPage(painter, page, fonts);
  painter.restore();
}

QImage RenderPageImage(const HeldPage& page, const std::vector<FontSpec>& fonts, PaperSize paper, int dotsPerInch) {
  const int width = std::max(1, static_cast<int>(std::lround(paper.width * dotsPerInch / Inch)));
  const int height = std::max(1, static_cast<int>(std::lround(paper.height * dotsPerInch / Inch)));
  QImage image(width, height, QImage::Format_RGB32);
  const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(dotsPerInch / Inch, dotsPerInch / Inch);
  PaintPage(painter, page, fonts);
  return image;
}

}  // namespace lw
