// The print preview window driven through its controls and keys, over an
// engine that holds a three-page document (Letter paper).

#include "windows/preview_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "components/layout_engine.h"
#include "support/fake_print_parts.h"
#include "support/recording_messages.h"
#include "support/shell.h"
#include "support/temp_dir.h"
#include "windows/preview_layout.h"

namespace lw {
namespace {

TEST(PreviewLayout, FullPageFitsTheViewAndZoomsAreMultiplesOfIt) {
  // Letter in an 800 x 900 pixel view with a margin of 8: its height decides.
  EXPECT_DOUBLE_EQ(FullPageScale(12240, 15840, 800, 900, 8), 15840.0 / 884);
  EXPECT_DOUBLE_EQ(FullPageScale(15840, 12240, 800, 900, 8), 15840.0 / 784);  // landscape: its width
  EXPECT_DOUBLE_EQ(FullPageScale(0, 15840, 800, 900, 8), 1);                   // no paper
  EXPECT_GT(FullPageScale(12240, 15840, 10, 10, 8), 0);                        // a view smaller than its margins
  struct Case {
    double zoom;
    PreviewPlacement expected;
  };
  const double scale = 15840.0 / 884;
  const std::vector<Case> cases = {
      {1, {58, 8, 683, 884, 800, 900}},  // centred across, the margin above and below
      {0.5, {8, 8, 1366, 1768, 1382, 1784}},
      {0.125, {8, 8, 5464, 7072, 5480, 7088}},  // 8 times the full-page size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    const PreviewPlacement p = PlacePreview(12240, 15840, c.zoom, scale, 800, 900, 8);
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.top, c.expected.top);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
    EXPECT_EQ(p.scrollWidth, c.expected.scrollWidth);
    EXPECT_EQ(p.scrollHeight, c.expected.scrollHeight);
  }
}

// The window of 349 pixels (at 96 dpi), 241 of them the page area, on
// screens of several heights.
TEST(PreviewLayout, PageAreaGrowsWithTheScreenUntilTheWindowTakesNineTenthsOfIt) {
  struct Case {
    int available;
    double scale;
  };
  const std::vector<Case> cases = {
      {1080, 3.5851},  // 1920 x 1080, no panel
      {1032, 3.4058},  // a 48-pixel panel
      {768, 2.4199},
      {387, 1},  // just the window's twips size
      {300, 1},  // too small: the twips size all the same
      {0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    const double scale = PreviewScale(c.available, 349, 241);
    EXPECT_NEAR(scale, c.scale, 1e-4);
    if (scale > 1) {
      EXPECT_LE(108 + 241 * scale, c.available * 0.9 + 1e-9);
    }
  }
  EXPECT_DOUBLE_EQ(PreviewScale(1080, 349, 0), 1);
  // On a 1080-line screen, with or without a panel, a full page is at least
  // 700 pixels high (the page area less the focus ring, frame and margins).
  for (int available : {1080, 1032}) {
    const int area = static_cast<int>(241 * PreviewScale(available, 349, 241)) - 2 * (2 + 2);
    const PreviewPlacement p = PlacePreview(12240, 15840, 1, FullPageScale(12240, 15840, area, area, 8), area, area, 8);
    EXPECT_GE(p.height, 700) << available;
  }
}

// CountingCopier: a clipboard that notes the pages copied to it.
class CountingCopier : public PageCopier {
 public:
  Status Copy(const HeldPage& page, const std::vector<FontSpec>&, PaperSize) override {
    copied.push_back(page.number);
    return {};
  }
  std::vector<int> copied;
};

class PreviewWindowTest : public ::testing::Test {
 protected:
  PreviewWindowTest() : engine(measurer, output, &copier) {
    engine.Settings().preview = true;
    engine.Settings().documentName = "orders.bas";
    engine.StartDoc();
    for (int i = 0; i < 69 * 2 + 1; ++i) engine.Paragraph("line " + std::to_string(i));
    engine.EndDoc();
  }

  template <typename T>
  T* Find(PreviewWindow& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // Activate shows the window and makes it the active one, as access keys
  // and the focus need.
  static bool Activate(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
  }

  int Printed() const {
    int pages = 0;
    for (const std::string& event : output.events) pages += event.starts_with("page ") ? 1 : 0;
    return pages;
  }

  test::FakeMeasurer measurer;
  test::RecordingOutput output;
  testing::RecordingMessages messages;
  CountingCopier copier;
  LayoutEngine engine;
};

TEST_F(PreviewWindowTest, OpensOnPageOneAtFullPageAndPagesWithTheSelector) {
  PreviewWindow window(engine, nullptr, messages);
  window.show();
  EXPECT_EQ(window.windowTitle(), "Print Preview");
  auto* scroll = Find<QScrollBar>(window, "scroll");
  auto* label = Find<QLabel>(window, "page_lbl");
  EXPECT_EQ(scroll->minimum(), 1);
  EXPECT_EQ(scroll->maximum(), 3);
  EXPECT_EQ(label->text(), "Page 1 of 3");
  EXPECT_EQ(window.zoom(), 1);

  auto* page = Find<QWidget>(window, "vsp");
  const QSize full = page->size();
  auto* view = Find<QScrollArea>(window, "vsViewPort1")->viewport();
  EXPECT_TRUE(view->rect().contains(QRect(page->mapTo(view, QPoint(0, 0)), full)));  // the whole page in sight
  EXPECT_NEAR(full.height(), engine.PaperHeight() / window.scale(), 1);
  Find<QPushButton>(window, "zoom_btn_3")->click();
  EXPECT_EQ(window.zoom(), 0.125);
  EXPECT_NEAR(page->width(), full.width() * 8, 8);
  scroll->setValue(2);
  EXPECT_EQ(label->text(), "Page 2 of 3");
  EXPECT_EQ(engine.ShownPage(), 2);
  EXPECT_EQ(window.zoom(), 0.125);  // paging keeps the zoom
  Find<QPushButton>(window, "zoom_btn_1")->click();
  EXPECT_EQ(engine.ShownPage(), 2);  // zooming keeps the page
}

TEST_F(PreviewWindowTest, CopiesBoxTakesOneOrTwoDigitsAndPrintsThatManyCopies) {
  PreviewWindow window(engine, nullptr, messages);
  window.show();
  auto* copies = Find<QLineEdit>(window, "Text1");
  EXPECT_EQ(copies->text(), "1");
  copies->clear();
  QTest::keyClicks(copies, "a1-b2c3");
  EXPECT_EQ(copies->text(), "12");
  QTest::keyClick(copies, Qt::Key_Backspace);
  EXPECT_EQ(copies->text(), "1");

  copies->clear();  // empty: one copy, and the box reads 1 again
  Find<QScrollBar>(window, "scroll")->setValue(3);
  Find<QPushButton>(window, "btn_2")->click();
  EXPECT_EQ(output.events, (std::vector<std::string>{"begin orders.bas", "page 3", "end"}));
  EXPECT_EQ(copies->text(), "1");

  output.events.clear();
  copies->setText("2");
  Find<QPushButton>(window, "btn_0")->click();
  EXPECT_EQ(Printed(), 6);
  EXPECT_TRUE(window.isVisible());
}

// A print that fails leaves the window open on the page and zoom it showed,
// and a print after it works.
TEST_F(PreviewWindowTest, AFailingPrintSaysWhyAndLeavesTheWindowAsItWas) {
  struct Case {
    const char* button;
    bool failBegin;
    int failPage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"btn_0", true, 0, "cannot open the printer"},
      {"btn_2", false, 2, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    output = test::RecordingOutput{};
    output.failBegin = c.failBegin;
    output.failPage = c.failPage;
    messages.failures.clear();
    PreviewWindow window(engine, nullptr, messages);
    window.show();
    Find<QScrollBar>(window, "scroll")->setValue(2);
    Find<QPushButton>(window, "zoom_btn_1")->click();
    auto* page = Find<QWidget>(window, "vsp");
    const QSize zoomed = page->size();
    Find<QLineEdit>(window, "Text1")->setText("3");
    Find<QPushButton>(window, c.button)->click();
    ASSERT_EQ(messages.failures.size(), 1u);
    EXPECT_TRUE(messages.failures[0].starts_with("Printing failed:\n")) << messages.failures[0];
    EXPECT_NE(messages.failures[0].find(c.reason), std::string::npos) << messages.failures[0];
    EXPECT_EQ(std::count(output.events.begin(), output.events.end(), "begin orders.bas"), 1);  // no more copies tried
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(engine.ShownPage(), 2);
    EXPECT_EQ(Find<QLabel>(window, "page_lbl")->text(), "Page 2 of 3");
    EXPECT_EQ(window.zoom(), 0.5);
    EXPECT_EQ(page->size(), zoomed);
    EXPECT_EQ(Find<QLineEdit>(window, "Text1")->text(), "3");

    output = test::RecordingOutput{};
    Find<QPushButton>(window, c.button)->click();
    EXPECT_EQ(messages.failures.size(), 1u);
    EXPECT_EQ(std::count(output.events.begin(), output.events.end(), "end"), 3);
  }
}

TEST_F(PreviewWindowTest, ClosingRestoresTheOrientationInForceWhenItOpened) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    engine.SetPageOrientation(orientation);
    PreviewWindow window(engine, nullptr, messages);
    window.show();
    engine.SetPageOrientation(1 - orientation);
    // Esc closes, also from the copies box.
    QTest::keyClick(Find<QLineEdit>(window, "Text1"), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(engine.PageOrientation(), orientation);
  }
}

// The window opens large enough to read a page on the usual screens, fits
// smaller ones, and never opens below its twips size.
TEST_F(PreviewWindowTest, OpensToSuitTheScreen) {
  PreviewWindow window(engine, nullptr, messages);
  const QSize least = window.minimumSize();
  const QSize opening = window.OpeningSize(QSize(1920, 1080));
  EXPECT_LE(opening.height(), 1080 * 9 / 10);
  EXPECT_GT(opening.width(), least.width());
  window.resize(opening);
  window.show();
  EXPECT_GE(Find<QWidget>(window, "vsp")->height(), 700);

  const QSize small = window.OpeningSize(QSize(1024, 600));
  EXPECT_LE(small.height(), 600 * 9 / 10);
  EXPECT_LT(small.height(), opening.height());
  EXPECT_GT(small.height(), least.height());
  EXPECT_EQ(window.OpeningSize(QSize(320, 240)), least);
  EXPECT_EQ(window.OpeningSize(QSize(400, 1080)).width(), 380);  // a narrow screen: 95 % of it

  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  PreviewWindow fresh(engine, nullptr, messages);
  EXPECT_EQ(fresh.size(), fresh.OpeningSize(screen->availableGeometry().size()));
  EXPECT_TRUE(fresh.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

// The page follows the window's size at every zoom: at full page it fits the
// view, the other zooms draw it 2, 4 and 8 times as large.
TEST_F(PreviewWindowTest, ThePageFollowsTheWindowsSizeAtEveryZoom) {
  PreviewWindow window(engine, nullptr, messages);
  window.show();
  auto* page = Find<QWidget>(window, "vsp");
  const std::vector<QSize> sizes = {window.minimumSize(), QSize(700, 900), QSize(1400, 900), QSize(500, 900)};
  std::vector<QSize> full;
  for (const QSize& size : sizes) {
    window.resize(size);
    full.push_back(page->size());
  }
  EXPECT_LT(full[0].width(), full[1].width());
  EXPECT_LT(full[0].height(), full[1].height());
  EXPECT_EQ(full[2], full[1]);                  // only wider: the height decides
  EXPECT_LT(full[3].width(), full[1].width());  // narrower: the width decides
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    Find<QPushButton>(window, ("zoom_btn_" + std::to_string(i)).c_str())->click();
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      window.resize(sizes[k]);
      EXPECT_NEAR(page->width(), full[k].width() << i, 1 << i);
      EXPECT_NEAR(page->height(), full[k].height() << i, 1 << i);
    }
  }
  // Maximised, the full page grows with the window.
  Find<QPushButton>(window, "zoom_btn_0")->click();
  window.resize(window.minimumSize());
  window.showMaximized();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.width() > sizes[1].width(); }));
  EXPECT_GT(page->height(), full[0].height());
}

// At any size each control is in sight, none covers another, and they keep
// their order; the window cannot be made smaller than its twips size.
TEST_F(PreviewWindowTest, ControlsStayInSightAndInOrderAtAnySize) {
  PreviewWindow window(engine, nullptr, messages);
  window.show();
  const QSize least = window.minimumSize();
  const std::vector<QSize> sizes = {QSize(100, 100), least, QSize(1600, 400), QSize(300, 1000), QSize(1900, 1050)};
  const auto x = [&](const char* name) { return Find<QWidget>(window, name)->geometry().left(); };
  for (const QSize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    window.resize(size);
    EXPECT_GE(window.width(), least.width());
    EXPECT_GE(window.height(), least.height());
    std::vector<QWidget*> shown;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisibleTo(&window)) shown.push_back(child);
    }
    EXPECT_GE(shown.size(), 14u);  // the controls and the size grip
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(window.rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
      for (std::size_t k = i + 1; k < shown.size(); ++k) {
        EXPECT_FALSE(shown[i]->geometry().intersects(shown[k]->geometry()))
            << shown[i]->objectName().toStdString() << " and " << shown[k]->objectName().toStdString();
      }
    }
    EXPECT_LT(x("Label1"), x("zoom_btn_0"));
    for (const char* next : {"zoom_btn_1", "zoom_btn_2", "zoom_btn_3", "scroll"}) {
      EXPECT_LT(x("zoom_btn_0"), x(next));
    }
    EXPECT_LT(x("btn_0"), x("btn_2"));
    EXPECT_LT(x("btn_2"), x("btn_3"));
    EXPECT_LT(x("btn_3"), x("btn_1"));
    EXPECT_LT(x("Label2"), x("Text1"));
    const int viewBottom = Find<QWidget>(window, "vsViewPort1")->geometry().bottom();
    EXPECT_LT(viewBottom, Find<QWidget>(window, "btn_0")->geometry().top());
    EXPECT_LT(Find<QWidget>(window, "page_lbl")->geometry().bottom(), Find<QWidget>(window, "vsViewPort1")->y());
  }
}

// Help, another window or a message box taking the focus for a while leaves
// the page and zoom as they were; a new preview starts on page 1 at full page.
TEST_F(PreviewWindowTest, PageAndZoomStayUntilTheWindowCloses) {
  PreviewWindow window(engine, nullptr, messages);
  ASSERT_TRUE(Activate(window));
  Find<QScrollBar>(window, "scroll")->setValue(2);
  Find<QPushButton>(window, "zoom_btn_2")->click();
  auto* page = Find<QWidget>(window, "vsp");
  const QSize zoomed = page->size();
  const auto unchanged = [&] {
    EXPECT_EQ(engine.ShownPage(), 2);
    EXPECT_EQ(Find<QScrollBar>(window, "scroll")->value(), 2);
    EXPECT_EQ(Find<QLabel>(window, "page_lbl")->text(), "Page 2 of 3");
    EXPECT_EQ(window.zoom(), 0.25);
    EXPECT_EQ(page->size(), zoomed);
  };

  QWidget help;
  ASSERT_TRUE(Activate(help));
  EXPECT_FALSE(window.isActiveWindow());
  ASSERT_TRUE(Activate(window));
  unchanged();

  QTimer::singleShot(0, &window, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  QMessageBox::information(&window, QStringLiteral("Linewright"), QStringLiteral("A note"));
  ASSERT_TRUE(Activate(window));
  unchanged();

  window.hide();  // as when minimised
  ASSERT_TRUE(Activate(window));
  unchanged();

  PreviewWindow next(engine, nullptr, messages);
  next.show();
  EXPECT_EQ(engine.ShownPage(), 1);
  EXPECT_EQ(Find<QScrollBar>(next, "scroll")->value(), 1);
  EXPECT_EQ(Find<QLabel>(next, "page_lbl")->text(), "Page 1 of 3");
  EXPECT_EQ(next.zoom(), 1);
}

// Each button and the copies box's label has one access key, and no two
// share one.
TEST_F(PreviewWindowTest, EveryControlHasAnAccessKeyOfItsOwn) {
  PreviewWindow window(engine, nullptr, messages);
  const auto keys = [](const QString& text) {
    std::vector<QChar> found;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != QLatin1Char('&')) continue;
      if (text[i + 1] != QLatin1Char('&')) found.push_back(text[i + 1].toUpper());
      ++i;  // "&&" is a plain "&"
    }
    return found;
  };
  std::map<QChar, QString> owners;
  const auto own = [&](const QObject* control, const QString& text) {
    const std::vector<QChar> found = keys(text);
    EXPECT_EQ(found.size(), 1u) << control->objectName().toStdString() << ": " << text.toStdString();
    for (QChar key : found) {
      const auto [at, added] = owners.emplace(key, control->objectName());
      EXPECT_TRUE(added) << "Alt+" << QString(key).toStdString() << ": " << at->second.toStdString() << " and "
                         << control->objectName().toStdString();
    }
  };
  const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
  EXPECT_EQ(buttons.size(), 8);
  for (const QAbstractButton* button : buttons) own(button, button->text());
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->buddy() != nullptr) {
      own(label, label->text());
    } else {
      EXPECT_TRUE(keys(label->text()).empty()) << label->objectName().toStdString();
    }
  }
}

TEST_F(PreviewWindowTest, AltAndALetterDoWhatTheCaptionSays) {
  using Events = std::vector<std::string>;
  struct Case {
    Qt::Key key;
    const char* what;
    std::function<bool(PreviewWindow&)> done;
  };
  const std::vector<Case> cases = {
      {Qt::Key_P, "prints all pages", [&](PreviewWindow&) { return Printed() == 3 && copier.copied.empty(); }},
      {Qt::Key_G, "prints the page on show",
       [&](PreviewWindow&) { return output.events == Events{"begin orders.bas", "page 2", "end"}; }},
      {Qt::Key_O, "copies the page on show",
       [&](PreviewWindow&) { return copier.copied == std::vector<int>{2} && output.events.empty(); }},
      {Qt::Key_F, "zooms to full page", [](PreviewWindow& w) { return w.zoom() == 1; }},
      {Qt::Key_2, "magnifies 2 times", [](PreviewWindow& w) { return w.zoom() == 0.5; }},
      {Qt::Key_4, "magnifies 4 times", [](PreviewWindow& w) { return w.zoom() == 0.25; }},
      {Qt::Key_8, "magnifies 8 times", [](PreviewWindow& w) { return w.zoom() == 0.125; }},
      {Qt::Key_N, "goes to the copies box",
       [](PreviewWindow& w) { return QApplication::focusWidget() == w.findChild<QWidget*>(QStringLiteral("Text1")); }},
      {Qt::Key_C, "closes", [](PreviewWindow& w) { return !w.isVisible(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    output = test::RecordingOutput{};
    copier.copied.clear();
    PreviewWindow window(engine, nullptr, messages);
    ASSERT_TRUE(Activate(window));
    Find<QScrollBar>(window, "scroll")->setValue(2);
    // Somewhere else than where the key goes: 2x, or 4x for Alt+2.
    Find<QPushButton>(window, c.key == Qt::Key_2 ? "zoom_btn_2" : "zoom_btn_1")->click();
    if (c.key == Qt::Key_F || c.key == Qt::Key_2) {
      ASSERT_FALSE(c.done(window));
    }
    QTest::keyClick(&window, c.key, Qt::AltModifier);  // buttons click after their press animation
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.done(window); }));
    EXPECT_TRUE(messages.failures.empty());
  }
}

TEST_F(PreviewWindowTest, TheSelectorFollowsThePageViewInTheTabOrder) {
  PreviewWindow window(engine, nullptr, messages);
  ASSERT_TRUE(Activate(window));
  auto* view = Find<QWidget>(window, "vsViewPort1");
  auto* scroll = Find<QWidget>(window, "scroll");
  // The next control after the page view's own parts that Tab can reach.
  QWidget* next = view->nextInFocusChain();
  while (next != view && (view->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus))) {
    next = next->nextInFocusChain();
  }
  EXPECT_EQ(next, scroll);

  // Tab goes round every control, and Shift+Tab back.
  const std::vector<std::string> order = {"zoom_btn_0", "zoom_btn_1", "zoom_btn_2", "zoom_btn_3",
                                          "btn_0",      "btn_2",      "btn_3",      "btn_1",
                                          "vsViewPort1", "scroll",    "Text1",      "zoom_btn_0"};
  EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(window, "zoom_btn_0"));  // where it opens
  for (std::size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), order[i]);
  }
  scroll->setFocus();
  QTest::keyClick(scroll, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(PreviewWindowTest, PagingKeysTurnPagesFromThePageViewTheSelectorAndTheButtons) {
  struct Case {
    const char* control;
    Qt::Key key;
    int from;
    int to;
  };
  const std::vector<Case> cases = {
      {"vsViewPort1", Qt::Key_PageDown, 1, 2}, {"vsViewPort1", Qt::Key_PageDown, 3, 3},
      {"vsViewPort1", Qt::Key_PageUp, 2, 1},   {"vsViewPort1", Qt::Key_PageUp, 1, 1},
      {"vsViewPort1", Qt::Key_Home, 3, 1},     {"vsViewPort1", Qt::Key_End, 1, 3},
      {"scroll", Qt::Key_PageDown, 1, 2},      {"scroll", Qt::Key_PageUp, 3, 2},
      {"scroll", Qt::Key_Home, 2, 1},          {"scroll", Qt::Key_End, 2, 3},
      {"scroll", Qt::Key_Right, 1, 2},         {"scroll", Qt::Key_Left, 2, 1},
      {"scroll", Qt::Key_Down, 2, 3},          {"scroll", Qt::Key_Up, 2, 1},
      {"zoom_btn_0", Qt::Key_PageDown, 1, 2},  {"btn_1", Qt::Key_End, 1, 3},  // the buttons leave them unused
      {"Text1", Qt::Key_PageUp, 3, 2},         {"Text1", Qt::Key_Home, 3, 3},  // the copies box keeps Home
  };
  PreviewWindow window(engine, nullptr, messages);
  ASSERT_TRUE(Activate(window));
  Find<QPushButton>(window, "zoom_btn_1")->click();
  auto* scroll = Find<QScrollBar>(window, "scroll");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + QKeySequence(c.key).toString().toStdString());
    scroll->setValue(c.from);
    auto* control = Find<QWidget>(window, c.control);
    control->setFocus();
    QTest::keyClick(control, c.key);
    EXPECT_EQ(scroll->value(), c.to);
    EXPECT_EQ(engine.ShownPage(), c.to);
    EXPECT_EQ(Find<QLabel>(window, "page_lbl")->text(), QStringLiteral("Page %1 of 3").arg(c.to));
    EXPECT_EQ(window.zoom(), 0.5);
  }
  // The arrow keys scroll a zoomed page in the page view.
  auto* view = Find<QScrollArea>(window, "vsViewPort1");
  view->setFocus();
  const int page = engine.ShownPage();
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_GT(view->verticalScrollBar()->value(), 0);
  EXPECT_EQ(engine.ShownPage(), page);
}

TEST_F(PreviewWindowTest, ThePageViewAndTheSelectorShowTheirFocus) {
  PreviewWindow window(engine, nullptr, messages);
  ASSERT_TRUE(Activate(window));
  auto* elsewhere = Find<QWidget>(window, "zoom_btn_0");
  for (const char* name : {"vsViewPort1", "scroll"}) {
    SCOPED_TRACE(name);
    auto* control = Find<QWidget>(window, name);
    elsewhere->setFocus();
    const QImage without = control->grab().toImage();
    control->setFocus();
    ASSERT_TRUE(control->hasFocus());
    EXPECT_NE(control->grab().toImage(), without);
    elsewhere->setFocus();
    EXPECT_EQ(control->grab().toImage(), without);
  }
}

// The zoom buttons say what they do: the full page, and the full page
// magnified 2, 4 and 8 times.
TEST_F(PreviewWindowTest, ZoomButtonsSayHowManyTimesTheyMagnify) {
  PreviewWindow window(engine, nullptr, messages);
  const char* captions[4] = {"&Full", "&2x", "&4x", "&8x"};
  const double zooms[4] = {1, 0.5, 0.25, 0.125};
  for (int i = 3; i >= 0; --i) {
    SCOPED_TRACE(i);
    auto* button = Find<QPushButton>(window, ("zoom_btn_" + std::to_string(i)).c_str());
    EXPECT_EQ(button->text(), QString::fromUtf8(captions[i]));
    EXPECT_FALSE(button->toolTip().contains(u"1/")) << button->toolTip().toStdString();
    button->click();
    EXPECT_EQ(window.zoom(), zooms[i]);
  }
}

// Run in a child program by the test below: writes the full page's size in
// device-independent pixels, and the device pixel ratio, to the file named
// by LW_PREVIEW_PAGE_REPORT.
TEST_F(PreviewWindowTest, DISABLED_ReportsTheFullPageSize) {
  const char* report = std::getenv("LW_PREVIEW_PAGE_REPORT");
  ASSERT_NE(report, nullptr);
  PreviewWindow window(engine, nullptr, messages);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QWidget* page = Find<QWidget>(window, "vsp");
  std::ofstream(report) << page->width() << " " << page->height() << " " << page->devicePixelRatioF() << "\n";
}

// At scales 1, 1.5 and 2, on screens as large in device-independent pixels
// (1366 x 768 of them: 1366 x 768, 2049 x 1152 and 2732 x 1536 pixels), the
// preview opens with its full page as large in device-independent pixels,
// that is as large to the eye.
TEST(PreviewScales, TheFullPageIsAsLargeAtEveryScale) {
  testing::TempDir dir;
  std::vector<std::string> pages;
  for (const char* scale : {"1", "1.5", "2"}) {
    SCOPED_TRACE(scale);
    const double factor = std::stod(scale);
    const std::string config = dir / (std::string("screen-") + scale + ".json");
    std::ofstream(config) << R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": )" << std::lround(1366 * factor)
                          << R"(, "height": )" << std::lround(768 * factor)
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const std::string report = dir / (std::string("page-") + scale + ".txt");
    const std::string command = "QT_SCALE_FACTOR=" + std::string(scale) +
                                " LW_PREVIEW_PAGE_REPORT=" + testing::ShellQuoted(report) + " " +
                                testing::ShellQuoted(std::filesystem::read_symlink("/proc/self/exe").string()) +
                                " --gtest_also_run_disabled_tests --gtest_filter=*DISABLED_ReportsTheFullPageSize" +
                                " -platform " + testing::ShellQuoted("offscreen:configfile=" + config);
    const testing::CommandOutcome outcome = testing::RunCommand(command, dir.path());
    ASSERT_EQ(outcome.code, 0) << outcome.out << outcome.err;
    std::istringstream in(testing::ReadBytes(report));
    int width = 0, height = 0;
    double ratio = 0;
    in >> width >> height >> ratio;
    EXPECT_DOUBLE_EQ(ratio, factor);
    EXPECT_GT(height, 500);
    pages.push_back(std::to_string(width) + "x" + std::to_string(height));
  }
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1], pages[0]);
  EXPECT_EQ(pages[2], pages[0]);
}

}  // namespace
}  // namespace lw
