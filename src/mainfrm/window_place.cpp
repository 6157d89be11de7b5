#include "mainfrm/window_place.h"

#include <algorithm>
#include <climits>

namespace lw {
namespace {

// DistanceSquared: how far point lies from area (0 inside it).
long long DistanceSquared(const QRect& area, const QPoint& point) {
  const long long dx = point.x() < area.left() ? area.left() - point.x()
                       : point.x() > area.right() ? point.x() - area.right()
                                                  : 0;
  const long long dy = point.y() < area.top() ? area.top() - point.y()
                       : point.y() > area.bottom() ? point.y() - area.bottom()
                                                   : 0;
  return dx * dx + dy * dy;
}

}  // namespace

QRect WindowOnScreen(const QList<QRect>& screens, const QRect& wanted, const QSize& natural, const QSize& minimum,
                     const QMargins& frame) {
  const QRect first = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.front();
  QRect screen = first;
  if (wanted.isValid()) {
    long long nearest = LLONG_MAX;
    for (const QRect& area : screens) {
      const long long distance = DistanceSquared(area, wanted.center());
      if (distance < nearest) {
        nearest = distance;
        screen = area;
      }
    }
  }
  const QSize room(std::max(1, screen.width() - frame.left() - frame.right()),
                   std::max(1, screen.height() - frame.top() - frame.bottom()));
  const QSize size = (wanted.isValid() ? wanted.size() : natural).expandedTo(minimum).boundedTo(room);

  QPoint at;
  if (wanted.isValid()) {
    at = wanted.topLeft();
  } else {
    at = QPoint(screen.left() + (screen.width() - size.width() - frame.left() - frame.right()) / 2 + frame.left(),
                screen.top() + (screen.height() - size.height() - frame.top() - frame.bottom()) / 2 + frame.top());
  }
  // The frame within the screen: the client area's top left between the
  // frame's left and top and the room that leaves.
  const int leftMost = screen.left() + frame.left();
  const int topMost = screen.top() + frame.top();
  at.setX(std::clamp(at.x(), leftMost, leftMost + room.width() - size.width()));
  at.setY(std::clamp(at.y(), topMost, topMost + room.height() - size.height()));
  return QRect(at, size);
}

}  // namespace lw
