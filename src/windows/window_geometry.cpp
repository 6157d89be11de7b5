#include "windows/window_geometry.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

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
