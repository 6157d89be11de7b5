// Where the main window opens and how it grows: the pure placement rule over
// a table of screens and scales, and the window itself on two offscreen
// screens (1366x768 and 1920x1080 to its right; see the main below).

#include "mainfrm/window_place.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "mainfrm/main_form.h"
#include "support/main_form_rig.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::Find;
using testing::ReadBytes;
using testing::TempDir;

// The available areas of the screens of the table, in device-independent
// pixels: 1920x1080, 1366x768 and 1280x1024 at scale 1, and 1366x768 at 1.5
// and 2, each less a 30-pixel panel at the bottom.
struct Screen {
  const char* name;
  QRect area;
};
const Screen Screens[] = {
    {"1920x1080", QRect(0, 0, 1920, 1050)},    {"1366x768", QRect(0, 0, 1366, 738)},
    {"1280x1024", QRect(0, 0, 1280, 994)},     {"1366x768 at 1.5", QRect(0, 0, 910, 492)},
    {"1366x768 at 2", QRect(0, 0, 683, 369)},
};
const QSize Natural(720, 575);
const QMargins Frame(4, 24, 4, 4);

QRect Framed(const QRect& client) { return client.marginsAdded(Frame); }

TEST(WindowOnScreen, AWindowWithoutAPlaceIsCentredAndWhole) {
  for (const Screen& screen : Screens) {
    SCOPED_TRACE(screen.name);
    const QRect placed = WindowOnScreen({screen.area}, QRect(), Natural, QSize(), Frame);
    EXPECT_TRUE(screen.area.contains(Framed(placed))) << "title bar or edge off the screen";
    const bool fits = Natural.width() + 8 <= screen.area.width() && Natural.height() + 28 <= screen.area.height();
    if (fits) {
      EXPECT_EQ(placed.size(), Natural);
      EXPECT_LE(std::abs(Framed(placed).center().x() - screen.area.center().x()), 1);
    } else {
      // Cut to the screen; the controls scroll.
      EXPECT_EQ(placed.size(), Natural.boundedTo(screen.area.size().shrunkBy(Frame)));
    }
  }
}

TEST(WindowOnScreen, AKeptPlaceIsUsedAsFarAsTheScreenAllows) {
  const QList<QRect> two = {QRect(0, 0, 1366, 738), QRect(1366, 0, 1920, 1050)};
  struct Case {
    const char* name;
    QRect wanted;
    QRect expected;
  };
  const Case cases[] = {
      {"on the first screen", QRect(100, 80, 800, 600), QRect(100, 80, 800, 600)},
      {"on the second screen", QRect(1500, 200, 1000, 700), QRect(1500, 200, 1000, 700)},
      {"title bar above the screen", QRect(100, -10, 800, 600), QRect(100, 24, 800, 600)},
      {"past the right edge of the second", QRect(3000, 100, 800, 600), QRect(2482, 100, 800, 600)},
      {"larger than its screen", QRect(0, 0, 1400, 900), QRect(4, 24, 1358, 710)},
      {"a screen gone: to the nearest one", QRect(5000, 2000, 800, 600), QRect(2482, 446, 800, 600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = WindowOnScreen(two, c.wanted, Natural, Natural, Frame);
    EXPECT_EQ(placed, c.expected);
  }
}

class MainWindowPlaceTest : public ::testing::Test {
 protected:
  MainWindowPlaceTest() : rig(dir.path()) {}
  std::unique_ptr<MainForm> Open() {
    auto form = std::make_unique<MainForm>(rig.services);
    form->show();
    return form;
  }

  TempDir dir;
  testing::MainFormRig rig;
};

// The entries' list takes the extra room of a larger window, the option
// frames keep their size, and every control stays inside the window.
TEST_F(MainWindowPlaceTest, TheListsTakeTheRoomTheOptionFramesKeepTheirSize) {
  auto form = Open();
  const QSize natural = form->size();
  QWidget* content = Find<QWidget>(*form, "content");
  struct Tracked {
    const char* name;
    QSize growth;  // of the extra width and height
  };
  const Tracked tracked[] = {
      {"List1", {200, 120}}, {"Frame1_0", {200, 120}}, {"dirList", {0, 120}},
      {"Frame2", {0, 0}},    {"Frame3", {0, 0}},       {"Frame1_1", {0, 0}},
  };
  std::vector<QSize> before;
  for (const Tracked& t : tracked) before.push_back(Find<QWidget>(*form, t.name)->size());
  const QPoint codePageBefore = Find<QWidget>(*form, "code_page_cbo")->pos();
  form->resize(natural + QSize(200, 120));
  QCoreApplication::processEvents();
  for (std::size_t i = 0; i < std::size(tracked); ++i) {
    SCOPED_TRACE(tracked[i].name);
    EXPECT_EQ(Find<QWidget>(*form, tracked[i].name)->size(), before[i] + tracked[i].growth);
  }
  EXPECT_EQ(Find<QWidget>(*form, "code_page_cbo")->pos(), codePageBefore + QPoint(0, 120));
  for (QWidget* control : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(content->rect().contains(control->geometry())) << control->objectName().toStdString();
  }
}

// Its place and size are kept in the options file and come back, on the
// screen it was on; a kept place off every screen comes back whole on one.
TEST_F(MainWindowPlaceTest, ThePlaceAndSizeComeBack) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  const QRect second = screens[1]->availableGeometry();
  {
    auto form = Open();
    form->setGeometry(QRect(second.topLeft() + QPoint(100, 80), form->size() + QSize(100, 40)));
    const QRect place = form->geometry();
    form->close();
    const std::string ini = ReadBytes(rig.services.iniFile);
    EXPECT_NE(ini.find("WindowPlace=" + std::to_string(place.x()) + "," + std::to_string(place.y()) + "," +
                       std::to_string(place.width()) + "," + std::to_string(place.height()) + "\r\n"),
              std::string::npos)
        << ini;
    auto again = Open();
    EXPECT_EQ(again->geometry(), place);
    EXPECT_EQ(again->screen(), screens[1]);
  }
  testing::WriteBytes(rig.services.iniFile, "[Options]\r\nWindowPlace=9000,-500,5000,5000\r\n");
  auto form = Open();
  const QRect area = form->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(form->geometry())) << "off the screen";
}

}  // namespace
}  // namespace lw

// Two offscreen screens side by side, as the placement tests above expect.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A file of this process's own: ctest runs each test as a process, side by
  // side, and one must not read the file another is writing.
  const std::string config =
      std::string(::testing::TempDir()) + "/lw_two_screens." + std::to_string(::getpid()) + ".json";
  std::ofstream(config) << R"({"screens": [)"
                        << R"({"name": "left", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},)"
                        << R"({"name": "right", "x": 1366, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})";
  const std::string platform = "offscreen:configfile=" + config;
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  QApplication app(argc, argv);
  std::remove(config.c_str());  // read once, as the application starts
  return RUN_ALL_TESTS();
}
