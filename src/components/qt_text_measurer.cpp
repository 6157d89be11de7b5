#include "components/qt_text_measurer.h"

#include <QFontInfo>
#include <QString>
#include <QTextBoundaryFinder>

#include "common/text.h"
#include "components/page_painter.h"
#include "platform/character_cells.h"

namespace lw {
namespace {

// NextCodePoint decodes the UTF-8 character at text[i], moving i past it;
// a malformed one gives a value the table never holds. ASCII, nearly all of
// a listing, is taken here without a call.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  char32_t c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    ++i;
  } else if (!DecodeUtf8(text, i, c)) {
    c = 0x10FFFF;
  }
  return c;
}

// Drawn: a character that shows as a glyph; controls and format characters
// (zero-width ones, the byte-order mark) draw nothing in any font.
bool Drawn(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category != QChar::Other_Control && category != QChar::Other_Format;
}

// ShapedPiece: the most UTF-16 units shaped in one call. Qt sums advances in
// 26.6 fixed point, which overflows past 2^25 units: some 300,000 characters
// of a 10-point font, sooner in a larger one.
constexpr qsizetype ShapedPiece = 4096;

// Shaped: the advance of utf8 as Qt shapes it; a longer text is shaped in
// pieces that end between graphemes (a mark stays with its base), and their
// advances are added up.
double Shaped(const QFontMetricsF& metrics, std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  if (text.size() <= ShapedPiece) return metrics.horizontalAdvance(text);
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  double width = 0;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = text.size();
    if (end - start > ShapedPiece) {
      graphemes.setPosition(start + ShapedPiece);
      end = graphemes.isAtBoundary() ? start + ShapedPiece : graphemes.toPreviousBoundary();
      if (end <= start) {  // one grapheme longer than a piece: cut it, but not a surrogate pair
        end = start + ShapedPiece;
        if (text[end].isLowSurrogate()) --end;
      }
    }
    width += metrics.horizontalAdvance(text.mid(start, end - start));
    start = end;
  }
  return width;
}

}  // namespace

QtTextMeasurer::Entry& QtTextMeasurer::EntryFor(const FontSpec& font) {
  if (m_last < m_entries.size() && m_entries[m_last].spec == font) return m_entries[m_last];
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].spec == font) {
      m_last = i;
      return m_entries[i];
    }
  }
  const QFont qfont = ListingFont(font);
  Entry entry{font, QFontMetricsF(qfont), QFontInfo(qfont).fixedPitch(), 0, {}, QRawFont(), false, {}};
  if (entry.fixedPitch) {
    entry.advances.assign(TableSize, -1);
    entry.cell = CellWidth(entry.metrics);
  }
  m_entries.push_back(std::move(entry));
  m_last = m_entries.size() - 1;
  return m_entries.back();
}

double QtTextMeasurer::Advance(const FontSpec& font, std::string_view utf8) {
  if (utf8.empty()) return 0;
  Entry& entry = EntryFor(font);
  if (!entry.fixedPitch) return Shaped(entry.metrics, utf8);
  // In cells, as the painter places them (components/page_painter.h).
  double width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, i);
    if (!FromAdvances(c)) {
      // A malformed sequence is drawn as U+FFFD, as QString::fromUtf8 reads it.
      width += CharacterCells(c == 0x10FFFF ? 0xFFFD : c) * entry.cell;
      continue;
    }
    double& advance = entry.advances[c];
    if (advance < 0) advance = entry.metrics.horizontalAdvance(QString(QChar(static_cast<char16_t>(c))));
    width += advance;
  }
  return width;
}

LineMetrics QtTextMeasurer::Metrics(const FontSpec& font) {
  const QFontMetricsF& metrics = EntryFor(font).metrics;
  return LineMetrics{metrics.ascent(), metrics.lineSpacing()};
}

bool QtTextMeasurer::Covers(const FontSpec& font, std::string_view utf8) {
  Entry* entry = nullptr;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    // A malformed sequence is drawn as U+FFFD, as QString::fromUtf8 reads it.
    if (!DecodeUtf8(utf8, i, c)) c = 0xFFFD;
    if (c < 0x80) continue;
    if (entry == nullptr) {
      entry = &EntryFor(font);
      if (!entry->rawMade) {
        entry->raw = QRawFont::fromFont(ListingFont(font));
        entry->rawMade = true;
      }
    }
    auto known = entry->covered.find(c);
    if (known == entry->covered.end()) {
      const bool has = !Drawn(c) || (entry->raw.isValid() && entry->raw.supportsCharacter(static_cast<uint>(c)));
      known = entry->covered.emplace(c, has).first;
    }
    if (!known->second) return false;
  }
  return true;
}

}  // namespace lw
