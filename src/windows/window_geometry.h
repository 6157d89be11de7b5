#pragma once

// Window geometry in twips (1/1440 inch), turned into pixels at the screen's
// logical DPI, so the windows keep their layout at any font scaling.

#include <QList>
#include <QRect>
#include <QSize>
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
// CenterForm, held within the available area (less panels) of the screen parent is on.
void PlaceOver(QWidget* child, const QWidget* parent);

// BesidePlacement: where a window (a help window) of size goes beside asker
// (the frame of the window it was asked from) on screen (an available screen
// area), as a frame rectangle within screen. Pure. In order:
//  1. the first side, of right, left, below and above, with room for size
//     (a size larger than the screen is first made to fit it): to the right
//     and left the tops are level, below and above the left edges are; the
//     window is moved along that edge as far as it must to stay on screen;
//  2. else the side on which the window, narrowed (right, left) or lowered
//     (below, above) to the room there but not below minimum, keeps the most
//     area; the first of them in the order above when two keep the same;
//  3. else (the screen is too small for both) the place on screen where the
//     window, at its size or narrowed or lowered to minimum, covers the
//     least of controls (asker's controls, in the same coordinates as
//     asker: each counted by the share of it covered, so a button wholly
//     covered weighs more than a strip of a large list), then lies least
//     over asker for its size (the covered part of it the smallest): tried
//     against the right, then the left screen edge level with asker, then
//     below or above it, then the corners, and (with controls) at minimum
//     size too and against every control's edges; of two alike, the larger
//     window.
QRect BesidePlacement(const QRect& screen, const QRect& asker, const QSize& size, const QSize& minimum = QSize(),
                      const QList<QRect>& controls = {});
// The same over several screens: on asker's own screen (screens[askerScreen],
// or the one holding most of asker when askerScreen is out of range) when
// it has room there (rules 1 and 2); else on the other screen nearest to
// asker where the window covers none of it; else by rule 3 on asker's own.
QRect BesidePlacement(const QList<QRect>& screens, qsizetype askerScreen, const QRect& asker, const QSize& size,
                      const QSize& minimum = QSize(), const QList<QRect>& controls = {});

}  // namespace lw
