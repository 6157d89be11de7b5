#include "components/page_painter.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <cmath>

namespace lw {
namespace {

constexpr double TwipsPerInch = 1440;
constexpr double TwipsPerPoint = 20;
constexpr double RuleWidth = 15;  // polylines: about 3/4 point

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
  qfonts.reserve(fonts.size());
  for (const FontSpec& spec : fonts) qfonts.push_back(ListingFont(spec));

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
    painter.drawText(QPointF(run.x, run.baseline), QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size())));
  }
}

void PaintPageOn(QPainter& painter, const QPaintDevice& device, const HeldPage& page,
                 const std::vector<FontSpec>& fonts) {
  painter.save();
  painter.scale(device.logicalDpiX() / TwipsPerInch, device.logicalDpiY() / TwipsPerInch);
  PaintPage(painter, page, fonts);
  painter.restore();
}

QImage RenderPageImage(const HeldPage& page, const std::vector<FontSpec>& fonts, PaperSize paper, int dotsPerInch) {
  const int width = std::max(1, static_cast<int>(std::lround(paper.width * dotsPerInch / TwipsPerInch)));
  const int height = std::max(1, static_cast<int>(std::lround(paper.height * dotsPerInch / TwipsPerInch)));
  QImage image(width, height, QImage::Format_RGB32);
  const int dotsPerMeter = static_cast<int>(std::lround(dotsPerInch / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(dotsPerInch / TwipsPerInch, dotsPerInch / TwipsPerInch);
  PaintPage(painter, page, fonts);
  return image;
}

}  // namespace lw
