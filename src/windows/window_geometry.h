#pragma once

// Window geometry in twips (1/1440 inch), turned into pixels at the screen's
// logical DPI, so the windows keep their layout at any font scaling.

#include <QRect>

class QWidget;

namespace lw {

// Twips: a length in twips as pixels of widget's screen (rounded down).
int Twips(const QWidget* widget, int twips);
// PixelRect: left, top, width, height in twips as a pixel rectangle.
QRect PixelRect(const QWidget* widget, int left, int top, int width, int height);

// PlaceOver moves child (not yet shown, its size set) over parent by
// CenterForm, held within the screen that parent is on.
void PlaceOver(QWidget* child, const QWidget* parent);

}  // namespace lw
