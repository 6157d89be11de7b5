#pragma once

// Window geometry in twips (1/1440 inch), turned into pixels at the screen's
// logical DPI, so the windows keep their layout at any font scaling.

#include <QRect>
#include <vector>

class QWidget;

namespace lw {

// TwipsLayout places the controls of a window at fixed twips positions, and
// grows the whole layout evenly when the system font is larger than the one
// the positions were made for: the scale is the smallest (at least 1, at
// most 2) at which every caption fits its control. Controls keep their
// places relative to each other.
class TwipsLayout {
 public:
  explicit TwipsLayout(QWidget* window) : m_window(window) {}
  // Place: widget at left, top, width, height twips in its parent.
  void Place(QWidget* widget, int left, int top, int width, int height);
  // Apply computes the scale and sets every geometry; call after the
  // captions are set.
  void Apply();
  // Px: twips as pixels at the applied scale.
  int Px(int twips) const;

 private:
  struct Spot {
    QWidget* widget;
    QRect twips;
  };
  QWidget* m_window;
  std::vector<Spot> m_spots;
  double m_scale = 1;
};

// Twips: a length in twips as pixels of widget's screen (rounded down).
int Twips(const QWidget* widget, int twips);
// PixelRect: left, top, width, height in twips as a pixel rectangle.
QRect PixelRect(const QWidget* widget, int left, int top, int width, int height);

// PlaceOver moves child (not yet shown, its size set) over parent by
// CenterForm, held within the screen that parent is on.
void PlaceOver(QWidget* child, const QWidget* parent);

}  // namespace lw
