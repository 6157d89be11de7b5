#pragma once

// HelpTips: shows each control's tip text in a small pop-up window after the
// pointer has rested on the control for a while, centred just under it.
//
// A control's tip is its dynamic property "tip" (QString). The widget under
// the pointer and then its parents, up to and including its window, are
// searched for the first one that has the property: that widget is the
// control, so the parts of a control (a list's viewport, a combo box's
// pieces) show the control's tip. An empty tip shows nothing; any other text
// is shown unchanged. Disabled controls show their tips too: the control is
// found by position, from the pointer events of the windows, not from the
// events that reach the control.
//
// One instance serves every window of the program. It installs itself as an
// application-wide event filter (installing it once more is harmless) and
// needs a QApplication. It holds only guarded pointers to controls, so a
// control may be destroyed at any time.
//
// Design note: QToolTip places its tips at the pointer and cannot centre
// them under a control, hence a window of our own.

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

class QEvent;
class QLabel;
class QWidget;

namespace lw {

// TipSettings: how tips look and when they appear. The defaults are the
// settings every window of the program uses.
struct TipSettings {
  // Alignment: where a tip goes; in both cases it is kept on the screen.
  enum class Alignment {
    UnderPointer,        // just below the pointer
    CenterUnderControl,  // centred horizontally, just below the control
  };
  // TextAlign: how the text sits in the tip window.
  enum class TextAlign { Left, Right, Center, SingleLine };

  bool active = true;  // false: no tips are shown
  int delay = 15;      // steps of 100 ms the pointer must rest; 0: at once
  Alignment alignment = Alignment::CenterUnderControl;
  TextAlign textAlign = TextAlign::SingleLine;  // one centred line
  QColor backColor = QColor(255, 255, 128);      // light yellow
  QColor foreColor = QColor(0, 0, 0);
  QString fontFamily;            // empty: the application's default UI font
  double fontPointSize = 8.25;
  // parentOnly: only controls of the window that owns the HelpTips object
  // (its parent, when that is a widget) qualify.
  bool parentOnly = false;
};

// TipProperty: the dynamic property that holds a control's tip text.
inline constexpr const char* TipProperty = "tip";

// SetTip gives widget its tip text (UTF-8).
inline void SetTip(QWidget* widget, const char* tip) { widget->setProperty(TipProperty, QString::fromUtf8(tip)); }

class HelpTips : public QObject {
 public:
  explicit HelpTips(QObject* parent = nullptr);
  HelpTips(const TipSettings& settings, QObject* parent = nullptr);
  ~HelpTips() override;

  const TipSettings& settings() const { return m_settings; }
  // setSettings: takes effect with the next tip; a tip on show is hidden.
  void setSettings(const TipSettings& settings);

  // PointerAt: the pointer is at globalPos (screen pixels). The control
  // there becomes the one the next tip is for; moving onto another control
  // hides the tip and starts the delay again, moving within the same
  // control changes nothing. The event filter calls this for every pointer
  // move and enter; tests may call it directly.
  void PointerAt(const QPoint& globalPos);
  // PointerRestsOn: as PointerAt at the centre of widget, without looking
  // for the widget by position.
  void PointerRestsOn(QWidget* widget);
  // Hide: hides a tip on show and cancels a waiting one; the tip stays away
  // until the pointer moves onto another control.
  void Hide();

  // tipShown: a tip window is on show.
  bool tipShown() const;
  // shownText: the text on show; empty when none is.
  QString shownText() const;
  // tipGeometry: the tip window's frame in screen pixels; empty when none
  // is on show.
  QRect tipGeometry() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Track(QWidget* control, const QPoint& globalPos);
  void ShowTip();
  void HideWindow();
  void Forget();
  bool Qualifies(const QWidget* control) const;
  QRect Placement(const QWidget* control, const QSize& size) const;

  TipSettings m_settings;
  QTimer m_timer;
  QPointer<QWidget> m_control;           // the control under the pointer, if any
  QMetaObject::Connection m_controlGone;  // hides the tip when m_control is destroyed
  QPoint m_pointer;                       // last pointer position, screen pixels
  bool m_dismissed = false;               // hidden by the user: wait for another control
  std::unique_ptr<QLabel> m_window;       // the tip window, made on first use
};

}  // namespace lw
