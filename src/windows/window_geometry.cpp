#include "windows/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "common/center_form.h"

namespace lw {

namespace {

int Dpi(const QWidget* widget) {
  const int dpi = widget != nullptr ? widget->logicalDpiX() : 96;
  return dpi > 0 ? dpi : 96;
}

}  // namespace

int Twips(const QWidget* widget, int twips) { return static_cast<int>(static_cast<long long>(twips) * Dpi(widget) / 1440); }

QRect PixelRect(const QWidget* widget, int left, int top, int width, int height) {
  return QRect(Twips(widget, left), Twips(widget, top), Twips(widget, width), Twips(widget, height));
}

void PlaceOver(QWidget* child, const QWidget* parent) {
  if (child == nullptr || parent == nullptr) return;
  const double toTwips = 1440.0 / Dpi(parent);
  const auto twips = [toTwips](int px) { return static_cast<long>(px * toTwips + 0.5); };
  const QScreen* screen = parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QRect outer = parent->frameGeometry();
  const QSize size = child->frameGeometry().size();
  const lw::TwipsRect childRect{0, 0, twips(size.width()), twips(size.height())};
  const lw::TwipsRect parentRect{twips(outer.left() - area.left()), twips(outer.top() - area.top()), twips(outer.width()),
                             twips(outer.height())};
  const TwipsPoint at = CenterForm(childRect, parentRect, twips(area.width()), twips(area.height()));
  child->move(area.left() + static_cast<int>(at.left / toTwips), area.top() + static_cast<int>(at.top / toTwips));
}

}  // namespace lw
