#include "components/page_painter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QRawFont>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <QTextBoundaryFinder>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "platform/character_cells.h"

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
  explicit GlyphPainter(const QFont& font) : m_fixedPitch(QFontInfo(font).fixedPitch()) {
    if (m_fixedPitch) m_raw = QRawFont::fromFont(font);
  }

  bool FixedPitch() const { return m_fixedPitch; }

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
  bool m_fixedPitch;
  QRawFont m_raw;
};

// MostWidened: how much wider than its own a glyph is drawn to fill its
// cells: a CJK glyph of one em fills the two cells (1.2 em) of Courier New,
// and a text extractor then reads the characters as one word.
constexpr double MostWidened = 1.25;

// FallbackOnly: font with the fallback that ListingFont adds as its own
// family; none when it has no fallback.
std::optional<QFont> FallbackOnly(const QFont& font) {
  if (font.families().size() < 2) return std::nullopt;
  QFont fallback = font;
  fallback.setFamilies({font.families()[1]});
  return fallback;
}

// CellPainter: the text of a fixed-pitch font kept to its cells. Runs of
// characters the font's own advances place (FromAdvances) are drawn as one;
// every other grapheme gets its cells (CharacterCells of each of its
// characters), its glyph scaled across to fill them (MostWidened at most).
// A grapheme the font itself lacks is drawn in the code page's fallback as
// a font of its own: Qt keeps the fallbacks it found for a family, so a
// Chinese listing after a Japanese one would take the Japanese font.
class CellPainter {
 public:
  CellPainter(const QFont& font, GlyphPainter& glyphs)
      : m_metrics(font), m_own(QRawFont::fromFont(font)), m_fallback(FallbackOnly(font)),
        m_cell(CellWidth(m_metrics)), m_glyphs(glyphs) {
    if (m_fallback) {
      m_fallbackMetrics.emplace(*m_fallback);
      m_fallbackOwn = QRawFont::fromFont(*m_fallback);
    }
  }

  void Draw(QPainter& painter, QPointF origin, const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    double x = origin.x();
    qsizetype plain = 0;  // the start of the run of plain characters before start
    double plainX = x;
    for (qsizetype start = 0; start < text.size();) {
      graphemes.setPosition(start);
      qsizetype end = graphemes.toNextBoundary();
      if (end <= start) end = text.size();
      if (end - start == 1 && FromAdvances(text[start].unicode())) {
        x += m_metrics.horizontalAdvance(text[start]);
        start = end;
        continue;
      }
      DrawPlain(painter, QPointF(plainX, origin.y()), text.mid(plain, start - plain));
      const QString grapheme = text.mid(start, end - start);
      double room = 0;
      for (char32_t c : grapheme.toUcs4()) {
        room += FromAdvances(c) ? m_metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)))
                                : CharacterCells(c) * m_cell;
      }
      const char32_t first = grapheme.toUcs4().front();
      const bool fallback = m_fallback && !m_own.supportsCharacter(first) && m_fallbackOwn.supportsCharacter(first);
      const double natural = (fallback ? *m_fallbackMetrics : m_metrics).horizontalAdvance(grapheme);
      painter.save();
      if (fallback) painter.setFont(*m_fallback);
      if (natural <= 0 || room <= 0 || std::abs(room - natural) < 0.5) {
        painter.drawText(QPointF(x, origin.y()), grapheme);
      } else {
        // Widened a little at most (a narrow glyph of a proportional font
        // keeps its shape, centred); narrowed as much as it takes.
        const double scale = std::min(room / natural, MostWidened);
        painter.translate(x + (room - natural * scale) / 2, origin.y());
        painter.scale(scale, 1);
        painter.drawText(QPointF(0, 0), grapheme);
      }
      painter.restore();
      x += room;
      plain = end;
      plainX = x;
      start = end;
    }
    DrawPlain(painter, QPointF(plainX, origin.y()), text.mid(plain));
  }

 private:
  void DrawPlain(QPainter& painter, QPointF origin, const QString& text) {
    if (!text.isEmpty() && !m_glyphs.Draw(painter, origin, text)) painter.drawText(origin, text);
  }

  QFontMetricsF m_metrics;
  QRawFont m_own;  // the face of the font's first family alone
  std::optional<QFont> m_fallback;
  std::optional<QFontMetricsF> m_fallbackMetrics;
  QRawFont m_fallbackOwn;
  double m_cell;
  GlyphPainter& m_glyphs;
};

// NeedsCells: text has a character the font's own advances do not place.
bool NeedsCells(const QString& text) {
  for (QChar c : text) {
    if (!FromAdvances(c.unicode())) return true;
  }
  return false;
}

// Fallbacks: the families FallbackFamily chooses from, best first, and the
// writing system of the code page's language.
struct Fallbacks {
  int codePage;
  QFontDatabase::WritingSystem system;
  std::array<const char*, 5> families;
};
constexpr std::array<Fallbacks, 4> FallbackTable = {{
    {932, QFontDatabase::Japanese,
     {"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "TakaoGothic", "VL Gothic"}},
    {936, QFontDatabase::SimplifiedChinese,
     {"WenQuanYi Micro Hei Mono", "Noto Sans Mono CJK SC", "WenQuanYi Zen Hei Mono", "Noto Sans CJK SC",
      "WenQuanYi Micro Hei"}},
    {949, QFontDatabase::Korean,
     {"NanumGothicCoding", "Noto Sans Mono CJK KR", "NanumGothic", "Noto Sans CJK KR", "UnDotum"}},
    {950, QFontDatabase::TraditionalChinese,
     {"Noto Sans Mono CJK TC", "AR PL UMing TW", "Noto Sans CJK TC", "Droid Sans Fallback",
      "WenQuanYi Micro Hei Mono"}},
}};

QString ChooseFallback(const Fallbacks& fallbacks) {
  const QStringList covering = QFontDatabase::families(fallbacks.system);
  for (const char* family : fallbacks.families) {
    if (covering.contains(QString::fromLatin1(family), Qt::CaseInsensitive)) return QString::fromLatin1(family);
  }
  for (const QString& family : covering) {
    if (QFontDatabase::isFixedPitch(family)) return family;
  }
  return covering.isEmpty() ? QString() : covering.front();
}

}  // namespace

QString FallbackFamily(int codePage) {
  // Chosen once: the fonts installed do not change while the program runs.
  static const std::map<int, QString> chosen = [] {
    std::map<int, QString> families;
    for (const Fallbacks& fallbacks : FallbackTable) families[fallbacks.codePage] = ChooseFallback(fallbacks);
    return families;
  }();
  const auto found = chosen.find(codePage);
  return found == chosen.end() ? QString() : found->second;
}

double CellWidth(const QFontMetricsF& metrics) { return metrics.horizontalAdvance(QChar(u' ')); }

QFont ListingFont(const FontSpec& spec) {
  QFont font(QString::fromStdString(spec.family));
  if (const QString fallback = FallbackFamily(spec.codePage); !fallback.isEmpty()) {
    // The family as fontconfig matched it ("Courier New" may be drawn by
    // Liberation Mono): a list of families takes only installed ones.
    font.setFamilies({QFontInfo(font).family(), fallback});
  }
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.pointSize * TwipsPerPoint))));
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

void PaintPage(QPainter& painter, const HeldPage& page, const std::vector<FontSpec>& fonts) {
  std::vector<QFont> qfonts;
  std::vector<GlyphPainter> glyphs;
  std::vector<std::optional<CellPainter>> cells;  // for fixed-pitch fonts, made when first needed
  qfonts.reserve(fonts.size());
  glyphs.reserve(fonts.size());
  for (const FontSpec& spec : fonts) {
    qfonts.push_back(ListingFont(spec));
    glyphs.emplace_back(qfonts.back());
  }
  cells.resize(fonts.size());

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
    if (glyphs[run.font].FixedPitch() && NeedsCells(text)) {
      std::optional<CellPainter>& cell = cells[run.font];
      if (!cell) cell.emplace(qfonts[run.font], glyphs[run.font]);
      cell->Draw(painter, origin, text);
    } else if (!glyphs[run.font].Draw(painter, origin, text)) {
      painter.drawText(origin, text);
    }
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
