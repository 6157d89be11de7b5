#pragma once

// Painting held pages, and the fonts they are measured and painted with.
//
// ListingFont is the one place a FontSpec becomes a QFont: its pixel size is
// the point size in twips (20 per point) and hinting is off, so widths do not
// depend on the device. The measurer and the painter both use it; painting
// on a device of any resolution only scales twips to the device's pixels.

#include <QFont>
#include <QImage>
#include <vector>

#include "components/held_page.h"

class QPainter;
class QPaintDevice;

namespace lw {

QFont ListingFont(const FontSpec& spec);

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
