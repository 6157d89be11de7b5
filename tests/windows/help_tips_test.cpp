// Tests of the help tips: which text shows for the widget under the pointer,
// when it shows and hides, where it sits, and how it looks. Pointer moves are
// sent to the window as the platform sends them, so the control is found by
// position as in the running program.

#include "windows/help_tips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

namespace lw {
namespace {

// Must stay wider than the 80-pixel button in the placement test; at the left and right edges a
// narrower tip would fit centred, and nothing would be tested.
const QString LongTip = QStringLiteral("Double-click or drag MAK/VBP name to \"Forms and Modules\" box");

// The tip text travels as the dynamic property "tip". Setting "" still creates the property, so a
// widget with an empty tip differs from one with no tip at all.
void SetTip(QWidget* widget, const QString& tip) { widget->setProperty("tip", tip); }

// Form: a window with controls of every kind the tips have to handle.
struct Form {
  // Declared first, because members are initialised in order and the controls below take
  // window.get() as their parent. The window owns them: resetting it deletes every control, and
  // the raw pointers then dangle.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QPushButton* button = new QPushButton("Select &All", window.get());
  QPushButton* quoted = new QPushButton("P&rint", window.get());
  QPushButton* disabled = new QPushButton("Pre&view", window.get());
  QPushButton* empty = new QPushButton("Empty", window.get());
  QListWidget* list = new QListWidget(window.get());
  QComboBox* combo = new QComboBox(window.get());
  QLabel* label = new QLabel("Time:", window.get());
  QFrame* frame = new QFrame(window.get());
  QLabel* untipped = new QLabel("inner", frame);

  Form() {
    // The top-level controls do not overlap, so the centre of each belongs to that control alone
    // and a lookup by position has one answer.
    window->setGeometry(100, 100, 400, 300);
    button->setGeometry(10, 10, 100, 25);
    quoted->setGeometry(120, 10, 100, 25);
    disabled->setGeometry(230, 10, 100, 25);
    empty->setGeometry(10, 50, 100, 25);
    list->setGeometry(10, 90, 150, 100);
    combo->setGeometry(200, 90, 80, 25);
    label->setGeometry(10, 210, 100, 20);
    frame->setGeometry(200, 150, 150, 100);
    untipped->setGeometry(10, 10, 100, 50);

    SetTip(button, "Select all files");
    SetTip(quoted, "  Perform the \"pretty print\" without preview ");
    SetTip(disabled, "Preview printed listings");
    disabled->setEnabled(false);
    SetTip(empty, "");
    SetTip(list, "Select files for printing or formatting");
    list->addItems({"form=mainfrm.frm", "module=module1; module1.bas"});
    SetTip(combo, "Select font size");
    // Creates the line edit inside the combo box; without it lineEdit() returns null and the combo
    // editor case would have no target.
    combo->setEditable(true);
    SetTip(frame, "The frame's tip");
    SetTip(untipped, "");  // its own empty tip wins over the frame's
    window->show();
    // MoveTo needs the native window behind windowHandle(), which exists once the window has been
    // shown. EXPECT is used since the ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // MoveTo: the platform reports the pointer at the centre of widget. Qt
  // drops a move to where the pointer already is, so it comes from nearby.
  void MoveTo(QWidget* widget) const {
    QWindow* handle = window->windowHandle();
    // Goes through global coordinates because the widget may be nested, like a list's viewport,
    // while the event needs a position in the window. For button, a 100 x 25 control at 10, 10,
    // the centre is 59, 22, so the moves go to 60, 23 and then 59, 22.
    const QPoint centre = handle->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
    QTest::mouseMove(handle, centre + QPoint(1, 1));
    QTest::mouseMove(handle, centre);
  }
};

TipSettings AtOnce() {
  TipSettings settings;
  settings.delay = 0;
  return settings;
}

bool WaitForTip(const HelpTips& tips) {
  // Runs the event loop while waiting and returns as soon as the tip shows; the 5000 ms are spent
  // in full only on a failure.
  return QTest::qWaitFor([&] { return tips.tipShown(); }, 5000);
}

// Lets a zero delay run out (it would show the tip on the first pass of
// the event loop).
void LetDelayPass() { QTest::qWait(50); }

QRect GlobalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

TEST(HelpTips, ShowsTheTipOnlyAfterTheDelay) {
  Form form;
  TipSettings settings;
  settings.delay = 1;
  HelpTips tips(settings);
  // Names the control directly, without a lookup by position. No events are processed before the
  // next check, so a tip seen there would have been shown without any delay.
  tips.PointerRestsOn(form.button);
  EXPECT_FALSE(tips.tipShown()) << "before the delay";
  ASSERT_TRUE(WaitForTip(tips));
  EXPECT_EQ(tips.shownText(), "Select all files");

  // Moving within the control keeps the tip.
  const QRect shownAt = tips.tipGeometry();
  // The point 3, 3 is still inside the button. Comparing the geometry also catches a tip that is
  // hidden and shown again at a new place.
  tips.PointerAt(form.button->mapToGlobal(QPoint(3, 3)));
  EXPECT_TRUE(tips.tipShown());
  EXPECT_EQ(tips.tipGeometry(), shownAt);

  // Moving onto another control hides the tip at once and waits again.
  form.MoveTo(form.list);
  EXPECT_FALSE(tips.tipShown());
  ASSERT_TRUE(WaitForTip(tips));
  EXPECT_EQ(tips.shownText(), "Select files for printing or formatting");
}

TEST(HelpTips, TextOfTheControlUnderThePointer) {
  struct Case {
    const char* name;
    // A function rather than a pointer, because the table is built before the form whose widgets
    // it picks.
    std::function<QWidget*(Form&)> target;
    QString expected;  // empty: no tip
  };
  const Case cases[] = {
      {"button", [](Form& f) { return f.button; }, "Select all files"},
      {"text shown unchanged", [](Form& f) { return f.quoted; }, "  Perform the \"pretty print\" without preview "},
      // Disabled widgets get few events of their own; the window's do.
      {"disabled button", [](Form& f) { return f.disabled; }, "Preview printed listings"},
      {"list's viewport shows the list's tip", [](Form& f) { return f.list->viewport(); },
       "Select files for printing or formatting"},
      {"combo box's editor shows the combo's tip", [](Form& f) { return f.combo->lineEdit(); }, "Select font size"},
      {"empty tip", [](Form& f) { return f.empty; }, ""},
      {"no tip anywhere up to the window", [](Form& f) { return f.label; }, ""},
      {"own empty tip hides the parent's", [](Form& f) { return f.untipped; }, ""},
  };
  Form form;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so a tip or a pending delay of the previous case cannot be taken for this
    // one's, though the form is shared.
    HelpTips tips(AtOnce());
    QWidget* target = c.target(form);
    // Checks the precondition of the lookup: if another window covered the target, the case would
    // fail or pass for the wrong reason.
    ASSERT_EQ(QApplication::widgetAt(target->mapToGlobal(target->rect().center())), target);
    form.MoveTo(target);
    if (c.expected.isEmpty()) {
      LetDelayPass();
      EXPECT_FALSE(tips.tipShown());
    } else {
      ASSERT_TRUE(WaitForTip(tips));
      EXPECT_EQ(tips.shownText(), c.expected);
    }
  }
}

TEST(HelpTips, SettingsThatShowNothing) {
  Form form;
  // Has no parent, so it is its own top-level window and the form's button lies outside it.
  QWidget elsewhere;
  struct Case {
    const char* name;
    std::function<void(TipSettings&)> tweak;
    QObject* owner;
  };
  const Case cases[] = {
      {"inactive", [](TipSettings& s) { s.active = false; }, nullptr},
      {"control of another window than the owner's", [](TipSettings& s) { s.parentOnly = true; }, &elsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TipSettings settings = AtOnce();
    c.tweak(settings);
    HelpTips tips(settings, c.owner);
    // The pointer is already on this button from the second case on; the detour inside MoveTo is
    // what makes the move arrive again.
    form.MoveTo(form.button);
    LetDelayPass();
    EXPECT_FALSE(tips.tipShown());
  }
  // The owner's own window qualifies.
  TipSettings settings = AtOnce();
  settings.parentOnly = true;
  // The counterpart of the case above: if parentOnly suppressed every tip, that case would still
  // pass, but this one would fail.
  HelpTips tips(settings, form.window.get());
  form.MoveTo(form.button);
  EXPECT_TRUE(WaitForTip(tips));
}

TEST(HelpTips, PlacedUnderTheControlAndKeptOnTheScreen) {
  enum class Across { Centred, AtLeftEdge, AtRightEdge, AtPointer };
  enum class Upright { Below, Above, BelowPointer };
  struct Case {
    const char* name;
    // Gives the window's top left corner; the button lies 10 pixels inside it. QRect::right() is
    // the last column inside, hence the + 1: in an area from 0 to 1919 the window starts at 1820
    // and the button covers 1830 to 1909. At the left edge, the - 10 puts the button itself on the
    // first column.
    std::function<QPoint(const QRect& area)> windowAt;  // for a 100 x 45 window
    TipSettings::Alignment alignment;
    Across across;
    Upright upright;
  };
  const auto centred = TipSettings::Alignment::CenterUnderControl;
  const Case cases[] = {
      {"middle of the screen", [](const QRect& a) { return a.center(); }, centred, Across::Centred, Upright::Below},
      {"at the right edge", [](const QRect& a) { return QPoint(a.right() + 1 - 100, a.center().y()); }, centred,
       Across::AtRightEdge, Upright::Below},
      {"at the left edge", [](const QRect& a) { return QPoint(a.left() - 10, a.center().y()); }, centred,
       Across::AtLeftEdge, Upright::Below},
      {"at the bottom edge", [](const QRect& a) { return QPoint(a.center().x(), a.bottom() + 1 - 45); }, centred,
       Across::Centred, Upright::Above},
      {"bottom right corner", [](const QRect& a) { return QPoint(a.right() + 1 - 100, a.bottom() + 1 - 45); },
       centred, Across::AtRightEdge, Upright::Above},
      {"under the pointer", [](const QRect& a) { return a.center(); }, TipSettings::Alignment::UnderPointer,
       Across::AtPointer, Upright::BelowPointer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* button = new QPushButton("Files", &window);
    button->setGeometry(10, 10, 80, 25);
    SetTip(button, LongTip);
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    window.setGeometry(QRect(c.windowAt(area), QSize(100, 45)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    TipSettings settings = AtOnce();
    settings.alignment = c.alignment;
    HelpTips tips(settings);
    // In global coordinates, as PointerAt takes them, and away from the button's centre, so
    // alignment to the pointer and to the control give different results.
    const QPoint pointer = button->mapToGlobal(QPoint(20, 12));
    tips.PointerAt(pointer);
    ASSERT_TRUE(WaitForTip(tips));
    const QRect tip = tips.tipGeometry();
    const QRect control = GlobalRect(button);
    ASSERT_GT(tip.width(), control.width()) << "the long tip is wider than the control";
    EXPECT_TRUE(area.contains(tip)) << "tip " << tip.x() << "," << tip.y() << " " << tip.width() << "x"
                                    << tip.height();
    switch (c.across) {
      // Off by one is allowed, since center() rounds to whole pixels when a width is even.
      case Across::Centred: EXPECT_NEAR(tip.center().x(), control.center().x(), 1); break;
      case Across::AtLeftEdge: EXPECT_EQ(tip.left(), area.left()); break;
      case Across::AtRightEdge: EXPECT_EQ(tip.right(), area.right()); break;
      case Across::AtPointer: EXPECT_EQ(tip.left(), pointer.x()); break;
    }
    switch (c.upright) {
      case Upright::Below:
        // bottom() is the control's last row, so with a bottom of 124 the tip may start at 125 to
        // 128: clear of the control, yet close to it.
        EXPECT_GT(tip.top(), control.bottom());
        EXPECT_LE(tip.top(), control.bottom() + 4);
        break;
      case Upright::Above:
        // The mirror image: for a control starting at row 100, the tip's last row is 96 to 99.
        EXPECT_LT(tip.bottom(), control.top());
        EXPECT_GE(tip.bottom(), control.top() - 4);
        break;
      case Upright::BelowPointer: EXPECT_GT(tip.top(), pointer.y() + 10); break;
    }
  }
}

TEST(HelpTips, HidesAndStaysAway) {
  struct Case {
    const char* name;
    std::function<void(Form&)> act;
  };
  const Case cases[] = {
      {"left button pressed on the control",
       [](Form& f) {
         // Sent to the native window, so Qt finds the button by position. The release that follows
         // keeps the button from staying pressed into later cases.
         QWindow* w = f.window->windowHandle();
         const QPoint at = w->mapFromGlobal(f.button->mapToGlobal(QPoint(5, 5)));
         QTest::mousePress(w, Qt::LeftButton, {}, at);
         QTest::mouseRelease(w, Qt::LeftButton, {}, at);
       }},
      {"right button pressed in another window",
       [](Form& f) {
         // No widget of the form receives this press, so the tip goes away only if presses
         // elsewhere in the application are noticed too.
         QWidget other;
         QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(f.button->mapToGlobal(QPoint(5, 5))),
                           Qt::RightButton, Qt::RightButton, Qt::NoModifier);
         QApplication::sendEvent(&other, &press);
       }},
      {"key pressed", [](Form& f) { QTest::keyClick(f.window.get(), Qt::Key_A); }},
      {"pointer moved to a widget without a tip", [](Form& f) { f.MoveTo(f.label); }},
      {"pointer left the control",
       [](Form& f) {
         // sendEvent delivers before it returns, so an event on the stack is enough. The pointer
         // itself has not moved off the button.
         QEvent leave(QEvent::Leave);
         QApplication::sendEvent(f.button, &leave);
       }},
      {"pointer left the window",
       [](Form& f) {
         QEvent leave(QEvent::Leave);
         QApplication::sendEvent(f.window->windowHandle(), &leave);
       }},
      {"window deactivated",
       [](Form& f) {
         QEvent deactivate(QEvent::WindowDeactivate);
         QApplication::sendEvent(f.window.get(), &deactivate);
       }},
      {"window hidden", [](Form& f) { f.window->hide(); }},
      {"control destroyed", [](Form& f) { delete f.button; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case because some acts hide the window or delete the button. Declared
    // before tips, so it is destroyed after them.
    Form form;
    HelpTips tips(AtOnce());
    form.MoveTo(form.button);
    ASSERT_TRUE(WaitForTip(tips));
    c.act(form);
    // Checked before waiting, as hiding has to happen at once; the second check catches a delay
    // that the act itself started again.
    EXPECT_FALSE(tips.tipShown());
    LetDelayPass();
    EXPECT_FALSE(tips.tipShown()) << "came back";
  }
}

TEST(HelpTips, ControlDestroyedWhileWaiting) {
  for (const bool wholeWindow : {false, true}) {
    SCOPED_TRACE(wholeWindow ? "window" : "control");
    Form form;
    TipSettings settings;
    // Not zero, so that the tip is still pending when its control is destroyed.
    settings.delay = 1;
    HelpTips tips(settings);
    form.MoveTo(form.button);
    if (wholeWindow) {
      // Deletes the button along with its window; the other branch deletes the button alone, which
      // also takes it off the window's list of children, so it is not freed twice.
      form.window.reset();
    } else {
      delete form.button;
    }
    // Lets a timer that was left running fire, which would then use the destroyed control.
    QTest::qWait(150);  // past the delay
    EXPECT_FALSE(tips.tipShown());
  }
}

TEST(HelpTips, LooksLikeATip) {
  Form form;
  HelpTips tips(AtOnce());
  form.MoveTo(form.button);
  ASSERT_TRUE(WaitForTip(tips));
  // The tips expose only a rectangle, so their window is found as the visible top-level one with
  // exactly that geometry; the form's differs.
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->geometry() == tips.tipGeometry()) window = w;
  }
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isActiveWindow());
  // Showing the tip must not take activation from the window the user works in.
  EXPECT_TRUE(form.window->isActiveWindow());
  EXPECT_DOUBLE_EQ(window->font().pointSizeF(), 8.25);
  EXPECT_EQ(window->font().family(), QApplication::font().family());

  const QImage image = window->grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "border";
  EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::black)) << "border";
  // One pixel in from the corner is background already, so the border is one pixel thick.
  EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 255, 128)) << "background";
  // Some text in the foreground colour, in one line across the middle.
  int dark = 0;
  // Starts and stops two pixels in, so the black border is not counted as text. The background's
  // lightness is about 191, far above the limit of 80.
  for (int x = 2; x < image.width() - 2; ++x) {
    if (image.pixelColor(x, image.height() / 2).lightness() < 80) ++dark;
  }
  EXPECT_GT(dark, 0);
  // Two lines of text would need at least twice the font's height.
  EXPECT_LT(image.height(), 2 * QFontMetrics(window->font()).height()) << "one line";
}

}  // namespace
}  // namespace lw
