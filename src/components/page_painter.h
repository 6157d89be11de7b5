#pragma once

// Painting held pages, and the fonts they are measured and painted with.
//
// ListingFont is the one place a FontSpec becomes a QFont: its pixel size is
// the point size in twips (20 per point) and hinting is off, so widths do not
// depend on the device. The measurer and the painter both use it; painting
// on a device of any resolution only scales twips to the device's pixels.
// Characters the family lacks are drawn in a font of the FontSpec's code page's
// language where one is installed (FallbackFamily): Chinese in a Chinese
// font, not in whichever font of Han characters the system prefers.
//
// In a fixed-pitch font the text keeps to its cells: each character takes
// CharacterCells cells of the font's width of a blank (two for a CJK
// character, whose glyph is scaled across to fill them), so that the code
// after it stays in its columns. The measurer and
// the painter place characters alike.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QImage>
#include <vector>

#include "components/held_page.h"

class QPainter;
class QPaintDevice;

namespace lw {

QFont ListingFont(const FontSpec& spec);

// FallbackFamily: the installed family that draws the characters of
// codePage's language (932, 936, 949, 950) that a listing's fonts lack: a
// known good one (fixed-pitch first), else any family fontconfig says covers
// the language; empty for other code pages or when none is installed.
QString FallbackFamily(int codePage);

// CellWidth: the width of a cell of a fixed-pitch font, in twips: its blank.
double CellWidth(const QFontMetricsF& metrics);

// FromAdvances: a character that the measurer adds up, and the painter
// places, from a fixed-pitch font's own glyph advances, without shaping:
// printable and below the combining marks. The two agree only on these.
inline constexpr char32_t AdvancesEnd = 0x300;
constexpr bool FromAdvances(char32_t c) { return c >= 0x20 && c < AdvancesEnd; }

// PaintPage draws the items of page on painter, whose coordinates must be
// twips from the paper's top-left corner.
void PaintPage(QPainter& painter, const HeldPage& page, const std::vector<FontSpec>& fonts);

// PaintPageOn scales painter (begun on device, origin at the paper's corner)
// from twips to the device's resolution and draws page.
void PaintPageOn(QPainter& painter, const QPaintDevice& device, const HeldPage& page,
                 const std::vector<FontSpec>& fonts);

// RenderPageImage paints page on white at dotsPerInch (clipboard, tests).
QImage RenderPageImage(const HeldPage& page, const std::vector<FontSpec>& fonts, PaperSize paper, int dotsPerInch);

}  // namespace lw
