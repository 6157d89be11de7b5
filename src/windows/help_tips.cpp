/*
 * Turns application-wide pointer, key and window events into one delayed tip window. Pointer
 * events arrive at eventFilter, which has the tip's control looked up by position and handed to
 * Track; Track starts a single-shot timer, and ShowTip fills and places the window when it fires.
 * Shared state is the tracked control, the last pointer position and the dismissed flag. Hide
 * keeps the control and sets the flag, so the tip stays away until another control is tracked,
 * while Forget clears both, so entering the same control again starts a new delay.
 */
#include "windows/help_tips.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace lw {
namespace {

// Pixels between the control (or the pointer's hot spot) and the tip.
constexpr int Gap = 2;
// Room left below the pointer's hot spot for the pointer's picture.
constexpr int PointerHeight = 20;
constexpr int StepMs = 100;

// TipOwner: widget or the nearest of its parents within its window that
// carries a "tip" property, or nullptr.
QWidget* TipOwner(QWidget* widget) {
  // The property is tested before isWindow, so a window's own tip counts, but the walk never goes
  // on to the parent of a dialog.
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    // Only presence is tested: a child with an empty tip ends the search and so blocks its
    // parent's tip.
    if (w->property(TipProperty).isValid()) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

QString TipOf(const QWidget* control) { return control->property(TipProperty).toString(); }

Qt::Alignment LabelAlignment(TipSettings::TextAlign align) {
  switch (align) {
    case TipSettings::TextAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case TipSettings::TextAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case TipSettings::TextAlign::Center:
    case TipSettings::TextAlign::SingleLine: break;
  }
  return Qt::AlignCenter;
}

// BelongsTo: watched is control or one of the widgets containing it.
bool BelongsTo(const QObject* watched, const QWidget* control) {
  // The filter also sees objects that are not widgets, such as QWindow; the cast gives nullptr for
  // them.
  const auto* widget = qobject_cast<const QWidget*>(watched);
  return widget != nullptr && control != nullptr && (widget == control || widget->isAncestorOf(control));
}

}  // namespace

HelpTips::HelpTips(QObject* parent) : HelpTips(TipSettings{}, parent) {}

HelpTips::HelpTips(const TipSettings& settings, QObject* parent) : QObject(parent), m_settings(settings) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &HelpTips::ShowTip);
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
}

HelpTips::~HelpTips() {
  // The filter comes off first, so events sent while the tip window is destroyed no longer reach
  // eventFilter.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
  disconnect(m_controlGone);
  m_window.reset();
}

void HelpTips::setSettings(const TipSettings& settings) {
  m_settings = settings;
  // The control and a running timer are left alone: a waiting tip keeps its old delay but is
  // checked and drawn with the new settings.
  HideWindow();
}

void HelpTips::PointerAt(const QPoint& globalPos) {
  QWidget* under = QApplication::widgetAt(globalPos);
  // The tip window is not a control; the pointer on it has left the control.
  if (under != nullptr && m_window != nullptr && under->window() == m_window.get()) under = nullptr;
  Track(TipOwner(under), globalPos);
}

void HelpTips::PointerRestsOn(QWidget* widget) {
  if (widget == nullptr) {
    Track(nullptr, m_pointer);
    return;
  }
  Track(TipOwner(widget), widget->mapToGlobal(widget->rect().center()));
}

void HelpTips::Hide() {
  m_timer.stop();
  m_dismissed = true;
  HideWindow();
}

bool HelpTips::tipShown() const { return m_window != nullptr && m_window->isVisible(); }

QString HelpTips::shownText() const { return tipShown() ? m_window->text() : QString(); }

QRect HelpTips::tipGeometry() const { return tipShown() ? m_window->frameGeometry() : QRect(); }

bool HelpTips::eventFilter(QObject* watched, QEvent* event) {
  if (m_window != nullptr && (watched == m_window.get() || watched == m_window->windowHandle())) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* move = static_cast<QMouseEvent*>(event);
      PointerAt(move->globalPosition().toPoint());
      // Must follow PointerAt, which may have started the delay for a new control and cleared
      // m_dismissed; in the other order a drag onto another control would bring up its tip.
      if (move->buttons() != Qt::NoButton) Hide();  // a drag shows no tips
      break;
    }
    case QEvent::Enter:
      PointerAt(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
      break;
    case QEvent::Leave:
      // Moving into a child of the control sends no Leave to the control;
      // moving anywhere else does, as does leaving the control's window.
      if (m_control != nullptr && (watched == m_control.data() || watched == m_control->window() ||
                                   watched == m_control->window()->windowHandle())) {
        Forget();
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ApplicationDeactivate:
      Hide();
      break;
    case QEvent::WindowDeactivate:
      if (BelongsTo(watched, m_control)) Hide();
      break;
    case QEvent::Hide:
      if (BelongsTo(watched, m_control)) Forget();
      break;
    default:
      break;
  }
  // Events are only observed, so the key press or click that hides a tip still reaches its target.
  return false;
}

void HelpTips::Track(QWidget* control, const QPoint& globalPos) {
  m_pointer = globalPos;
  // Moves within one control neither restart the delay nor undo a dismissal; only m_pointer, set
  // above, follows them.
  if (control == m_control) return;
  HideWindow();
  m_timer.stop();
  // Otherwise the destruction of the previous control would later forget the new one.
  disconnect(m_controlGone);
  m_control = control;
  m_dismissed = false;
  if (control == nullptr || !Qualifies(control)) return;
  m_controlGone = connect(control, &QObject::destroyed, this, &HelpTips::Forget);
  // A delay of 15 gives 1500 ms; negative values count as 0.
  m_timer.start(std::max(0, m_settings.delay) * StepMs);
}

void HelpTips::ShowTip() {
  QWidget* control = m_control;
  // Checked again because the tip text, the settings or the control's visibility may have changed
  // during the delay.
  if (control == nullptr || m_dismissed || !Qualifies(control) || !control->isVisible()) return;
  if (m_window == nullptr) {
    m_window = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                     Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    m_window->setObjectName("help_tip");
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_window->setTextFormat(Qt::PlainText);
    m_window->setWordWrap(false);
  }
  QFont font = QApplication::font();
  if (!m_settings.fontFamily.isEmpty()) font.setFamily(m_settings.fontFamily);
  font.setPointSizeF(m_settings.fontPointSize);
  m_window->setFont(font);
  m_window->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border: 1px solid black;"
                                         " padding: 1px 3px; }")
                              .arg(m_settings.backColor.name(), m_settings.foreColor.name()));
  m_window->setAlignment(LabelAlignment(m_settings.textAlign));
  m_window->setText(TipOf(control));
  // Needs the font, style and text set above, and must precede Placement, which works from the
  // resulting size.
  m_window->adjustSize();
  m_window->move(Placement(control, m_window->size()).topLeft());
  m_window->show();  // a tool tip window stays on top of the others
}

void HelpTips::HideWindow() {
  if (m_window != nullptr) m_window->hide();
}

void HelpTips::Forget() {
  m_timer.stop();
  disconnect(m_controlGone);
  m_control = nullptr;
  m_dismissed = false;
  HideWindow();
}

bool HelpTips::Qualifies(const QWidget* control) const {
  if (!m_settings.active || TipOf(control).isEmpty()) return false;
  if (m_settings.parentOnly) {
    const auto* home = qobject_cast<const QWidget*>(parent());
    // With parentOnly set and a parent that is not a widget, no control qualifies.
    return home != nullptr && home->window() == control->window();
  }
  return true;
}

QRect HelpTips::Placement(const QWidget* control, const QSize& size) const {
  const QRect box(control->mapToGlobal(QPoint(0, 0)), control->size());
  QPoint at;
  int above = 0;  // the top edge the tip goes above when there is no room below
  if (m_settings.alignment == TipSettings::Alignment::CenterUnderControl) {
    // QRect::bottom() is the last row inside, hence the + 1. A control at (100, 50) sized 80 x 20
    // with a 120 x 16 tip gives x = 100 - 20 = 80 and y = 69 + 1 + 2 = 72.
    at = QPoint(box.left() + (box.width() - size.width()) / 2, box.bottom() + 1 + Gap);
    above = box.top();
  } else {
    at = QPoint(m_pointer.x(), m_pointer.y() + PointerHeight);
    above = m_pointer.y();
  }
  const QScreen* screen = control->screen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    if (at.x() + size.width() > area.right() + 1) at.setX(area.right() + 1 - size.width());
    // Done after the right edge, so a tip wider than the screen keeps its left end visible.
    if (at.x() < area.left()) at.setX(area.left());
    // In the example above the tip would move to y = 50 - 2 - 16 = 32.
    if (at.y() + size.height() > area.bottom() + 1) at.setY(above - Gap - size.height());
    if (at.y() < area.top()) at.setY(area.top());
  }
  return QRect(at, size);
}

}  // namespace lw
