// The print preview window driven through its controls, over an engine that
// holds a three-page document (Letter paper).

#include "windows/preview_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "components/layout_engine.h"
#include "support/fake_print_parts.h"
#include "support/recording_messages.h"
#include "windows/preview_layout.h"

namespace lw {
namespace {

TEST(PreviewLayout, FullPageIsReducedToFitAndZoomsKeepTheScale) {
  // Letter in the 3615-twip viewport: ratio 4.38, scale 5.
  EXPECT_EQ(FullPageScale(12240, 15840, false, 3615, 3615), 5);
  EXPECT_EQ(FullPageScale(15840, 12240, true, 3615, 3615), 5);  // landscape: by the width
  EXPECT_EQ(FullPageScale(100, 100, false, 3615, 3615), 1);     // never below 1
  struct Case {
    double zoom;
    PreviewPlacement expected;
  };
  const std::vector<Case> cases = {
      {1, {583, 223, 2448, 3168, 2748, 3468}},  // centred: smaller than the viewport
      {0.5, {120, 120, 4896, 6336, 5196, 6636}},
      {0.125, {120, 120, 19584, 25344, 19884, 25644}},  // 8 times the full-page size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    const PreviewPlacement p = PlacePreview(12240, 15840, c.zoom, 5, 3615, 3615);
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.top, c.expected.top);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
    EXPECT_EQ(p.scrollWidth, c.expected.scrollWidth);
    EXPECT_EQ(p.scrollHeight, c.expected.scrollHeight);
  }
}

class PreviewWindowTest : public ::testing::Test {
 protected:
  PreviewWindowTest() : engine(measurer, output) {
    engine.Settings().preview = true;
    engine.Settings().documentName = "orders.bas";
    engine.DoCommand(StartDocument);
    for (int i = 0; i < 69 * 2 + 1; ++i) engine.Paragraph("line " + std::to_string(i));
    engine.DoCommand(EndDocument);
  }

  template <typename T>
  T* Find(PreviewWindow& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  int Printed() const {
    int pages = 0;
    for (const std::string& event : output.events) pages += event.starts_with("page ") ? 1 : 0;
    return pages;
  }

  test::FakeMeasurer measurer;
  test::RecordingOutput output;
  testing::RecordingMessages messages;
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
  EXPECT_EQ(window.scale(), 5);

  auto* page = Find<QWidget>(window, "vsp");
  const QSize full = page->size();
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

TEST_F(PreviewWindowTest, AFailingPrintSaysWhyAndCloses) {
  output.failBegin = true;
  PreviewWindow window(engine, nullptr, messages);
  window.show();
  Find<QLineEdit>(window, "Text1")->setText("3");
  Find<QPushButton>(window, "btn_0")->click();
  ASSERT_EQ(messages.failures.size(), 1u);
  EXPECT_NE(messages.failures[0].find("cannot open the printer"), std::string::npos) << messages.failures[0];
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(output.events.size(), 1u);  // the remaining copies are not tried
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

}  // namespace
}  // namespace lw
