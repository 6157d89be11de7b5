#include "windows/window_geometry.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>

#include "common/center_form.h"

namespace lw {

namespace {

int Dpi(const QWidget* widget) {
  const int dpi = widget != nullptr ? widget->logicalDpiX() : 96;
  return dpi > 0 ? dpi : 96;
}

// Overlap: the area of a that b covers.
long long Overlap(const QRect& a, const QRect& b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// Fitted: size bounded to the screen, minimum bounded to that.
QSize Fitted(const QSize& size, const QRect& screen) { return size.boundedTo(screen.size()).expandedTo(QSize(1, 1)); }

// OnSideWithRoom: rules 1 and 2 of BesidePlacement; an invalid rectangle when
// no side has room even for minimum.
QRect OnSideWithRoom(const QRect& screen, const QRect& asker, const QSize& size, const QSize& minimum) {
  const QSize fitted = Fitted(size, screen);
  const QSize least = minimum.isValid() ? minimum.boundedTo(fitted) : fitted;
  const int screenRight = screen.x() + screen.width();  // exclusive
  const int screenBottom = screen.y() + screen.height();
  const int askerRight = asker.x() + asker.width();
  const int askerBottom = asker.y() + asker.height();
  const auto levelTop = [&](int height) { return std::clamp(asker.y(), screen.y(), screenBottom - height); };
  const auto levelLeft = [&](int width) { return std::clamp(asker.x(), screen.x(), screenRight - width); };
  // The room on each side, and the window there at a given width or height.
  const int rightRoom = screenRight - std::max(askerRight, screen.x());
  const int leftRoom = std::min(asker.x(), screenRight) - screen.x();
  const int belowRoom = screenBottom - std::max(askerBottom, screen.y());
  const int aboveRoom = std::min(asker.y(), screenBottom) - screen.y();
  struct Side {
    int room;
    bool across;  // the room is a width (right, left), not a height
    std::function<QRect(int)> at;
  };
  const Side sides[] = {
      {rightRoom, true,
       [&](int w) { return QRect(std::max(askerRight, screen.x()), levelTop(fitted.height()), w, fitted.height()); }},
      {leftRoom, true,
       [&](int w) { return QRect(std::min(asker.x(), screenRight) - w, levelTop(fitted.height()), w, fitted.height()); }},
      {belowRoom, false,
       [&](int h) { return QRect(levelLeft(fitted.width()), std::max(askerBottom, screen.y()), fitted.width(), h); }},
      {aboveRoom, false,
       [&](int h) { return QRect(levelLeft(fitted.width()), std::min(asker.y(), screenBottom) - h, fitted.width(), h); }},
  };
  for (const Side& side : sides) {
    if (side.room >= (side.across ? fitted.width() : fitted.height())) return side.at(side.across ? fitted.width() : fitted.height());
  }
  QRect best;
  long long bestArea = 0;
  for (const Side& side : sides) {
    if (side.room < (side.across ? least.width() : least.height()) || side.room <= 0) continue;
    const QRect placed = side.at(side.room);
    const long long area = static_cast<long long>(placed.width()) * placed.height();
    if (area > bestArea) {
      best = placed;
      bestArea = area;
    }
  }
  return best;
}

// ControlsCovered: how much of the controls window covers, each control
// counted by the share of it covered (a button wholly covered counts 1, a
// tenth of the page view 0.1).
double ControlsCovered(const QRect& window, const QList<QRect>& controls) {
  double covered = 0;
  for (const QRect& control : controls) {
    if (control.isEmpty()) continue;
    covered += static_cast<double>(Overlap(control, window)) / (static_cast<long long>(control.width()) * control.height());
  }
  return covered;
}

// LeastOverlap: rule 3 of BesidePlacement: at the fitted size, narrowed to
// minimum or lowered to it, the place that covers the least of asker's
// controls, then the least of asker for its size; of two alike, the larger
// window, then the first tried. With controls, the window is also tried at
// its least size and against each control's edges, where it may find a
// gap between them.
QRect LeastOverlap(const QRect& screen, const QRect& asker, const QSize& size, const QSize& minimum,
                   const QList<QRect>& controls) {
  const QSize fitted = Fitted(size, screen);
  const QSize least = minimum.isValid() ? minimum.boundedTo(fitted) : fitted;
  constexpr double SameCover = 1e-6;  // shares of controls closer than this are alike
  QRect best;
  double bestControls = 0;
  long long bestCover = -1;
  long long bestArea = 0;
  const auto consider = [&](const QRect& placed) {
    const double coveredControls = ControlsCovered(placed, controls);
    const long long cover = Overlap(asker, placed);
    const long long area = static_cast<long long>(placed.width()) * placed.height();
    // cover / area against bestCover / bestArea, without division
    const long long mine = cover * bestArea;
    const long long theirs = bestCover * area;
    const bool fewerControls = coveredControls < bestControls - SameCover;
    const bool sameControls = !fewerControls && coveredControls <= bestControls + SameCover;
    if (bestCover < 0 || fewerControls || (sameControls && (mine < theirs || (mine == theirs && area > bestArea)))) {
      best = placed;
      bestControls = coveredControls;
      bestCover = cover;
      bestArea = area;
    }
  };
  QList<QSize> sizes = {fitted, QSize(least.width(), fitted.height()), QSize(fitted.width(), least.height())};
  if (!controls.isEmpty()) sizes.append(least);
  for (const QSize& tried : sizes) {
    const int rightEdge = screen.x() + screen.width() - tried.width();
    const int bottomEdge = screen.y() + screen.height() - tried.height();
    const int levelTop = std::clamp(asker.y(), screen.y(), bottomEdge);
    const int levelLeft = std::clamp(asker.x(), screen.x(), rightEdge);
    const QPoint tries[] = {{rightEdge, levelTop},   {screen.x(), levelTop},   {levelLeft, bottomEdge},
                            {levelLeft, screen.y()}, {rightEdge, bottomEdge}, {screen.x(), bottomEdge},
                            {rightEdge, screen.y()}, {screen.x(), screen.y()}};
    for (const QPoint& at : tries) consider(QRect(at, tried));
    if (controls.isEmpty()) continue;
    // Against the controls' edges: just right of or left of each, just
    // below or above each, and at the screen's edges.
    QList<int> xs = {screen.x(), rightEdge};
    QList<int> ys = {screen.y(), bottomEdge};
    for (const QRect& control : controls) {
      xs << control.x() + control.width() << control.x() - tried.width();
      ys << control.y() + control.height() << control.y() - tried.height();
    }
    for (int x : xs) {
      for (int y : ys) {
        consider(QRect(QPoint(std::clamp(x, screen.x(), rightEdge), std::clamp(y, screen.y(), bottomEdge)), tried));
      }
    }
  }
  return best;
}

long long Distance2(const QRect& a, const QRect& b) {
  const long long dx = std::max({0, b.x() - (a.x() + a.width()), a.x() - (b.x() + b.width())});
  const long long dy = std::max({0, b.y() - (a.y() + a.height()), a.y() - (b.y() + b.height())});
  return dx * dx + dy * dy;
}

}  // namespace

QRect BesidePlacement(const QRect& screen, const QRect& asker, const QSize& size, const QSize& minimum,
                      const QList<QRect>& controls) {
  const QRect beside = OnSideWithRoom(screen, asker, size, minimum);
  return beside.isValid() ? beside : LeastOverlap(screen, asker, size, minimum, controls);
}

QRect BesidePlacement(const QList<QRect>& screens, qsizetype askerScreen, const QRect& asker, const QSize& size,
                      const QSize& minimum, const QList<QRect>& controls) {
  if (screens.isEmpty()) return QRect(asker.topLeft(), size);
  if (askerScreen < 0 || askerScreen >= screens.size()) {
    askerScreen = 0;
    for (qsizetype i = 1; i < screens.size(); ++i) {
      if (Overlap(asker, screens[i]) > Overlap(asker, screens[askerScreen])) askerScreen = i;
    }
  }
  const QRect own = screens[askerScreen];
  if (const QRect beside = OnSideWithRoom(own, asker, size, minimum); beside.isValid()) return beside;
  QRect best;
  long long bestDistance = -1;
  for (qsizetype i = 0; i < screens.size(); ++i) {
    if (i == askerScreen) continue;
    const QRect placed = BesidePlacement(screens[i], asker, size, minimum);
    if (placed.intersects(asker)) continue;
    const long long distance = Distance2(asker, placed);
    if (bestDistance < 0 || distance < bestDistance) {
      best = placed;
      bestDistance = distance;
    }
  }
  return best.isValid() ? best : LeastOverlap(own, asker, size, minimum, controls);
}

int Twips(const QWidget* widget, int twips) { return static_cast<int>(static_cast<long long>(twips) * Dpi(widget) / 1440); }

QRect PixelRect(const QWidget* widget, int left, int top, int width, int height) {
  return QRect(Twips(widget, left), Twips(widget, top), Twips(widget, width), Twips(widget, height));
}

void TwipsLayout::Place(QWidget* widget, int left, int top, int width, int height) {
  m_spots.push_back(Spot{widget, QRect(left, top, width, height)});
}

void TwipsLayout::Apply() {
  double scale = 1;
  for (const Spot& spot : m_spots) {
    const int available = Twips(m_window, spot.twips.width());
    if (available <= 0) continue;
    int needed = 0;
    if (const auto* button = qobject_cast<const QPushButton*>(spot.widget); button != nullptr) {
      // The caption and a little room, not the style's minimum button width.
      QString caption = button->text();
      caption.remove(QLatin1Char('&'));
      needed = button->fontMetrics().horizontalAdvance(caption) + 8;
    } else if (qobject_cast<const QAbstractButton*>(spot.widget) != nullptr) {
      needed = spot.widget->sizeHint().width();  // check box, option button: box and caption
    } else if (const auto* label = qobject_cast<const QLabel*>(spot.widget);
               label != nullptr && !label->text().isEmpty() && !label->wordWrap()) {
      needed = label->sizeHint().width();
    }
    scale = std::max(scale, static_cast<double>(needed) / available);
  }
  m_scale = std::min(scale, 2.0);
  for (const Spot& spot : m_spots) {
    spot.widget->setGeometry(Px(spot.twips.left()), Px(spot.twips.top()), Px(spot.twips.width()),
                             Px(spot.twips.height()));
  }
}

int TwipsLayout::Px(int twips) const { return static_cast<int>(std::lround(Twips(m_window, twips) * m_scale)); }

void PlaceOver(QWidget* child, const QWidget* parent) {
  if (child == nullptr || parent == nullptr) return;
  const double toTwips = 1440.0 / Dpi(parent);
  const auto twips = [toTwips](int px) { return static_cast<long>(px * toTwips + 0.5); };
  const QScreen* screen = parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect outer = parent->frameGeometry();
  const QSize size = child->frameGeometry().size();
  const lw::TwipsRect childRect{0, 0, twips(size.width()), twips(size.height())};
  const lw::TwipsRect parentRect{twips(outer.left() - area.left()), twips(outer.top() - area.top()), twips(outer.width()),
                             twips(outer.height())};
  const TwipsPoint at = CenterForm(childRect, parentRect, twips(area.width()), twips(area.height()));
  child->move(area.left() + static_cast<int>(at.left / toTwips), area.top() + static_cast<int>(at.top / toTwips));
}

}  // namespace lw
