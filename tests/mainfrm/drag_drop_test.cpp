// A real drag with the mouse, on an X server (Xvfb): from the file list onto
// the "Forms and Modules" list, and onto a place that takes no drop. The
// pointer is driven by xdotool, so the drag runs through the window system's
// own drag loop with the drag cursors, as a user's does. Run by
// run_under_xvfb.sh, which skips it where no X server can be made.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <functional>

#include "mainfrm/directory_list.h"
#include "mainfrm/file_list.h"
#include "mainfrm/main_form.h"
#include "support/main_form_rig.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// Drag moves the pointer to from, presses, moves through a middle point to
// to and releases there, while this process keeps handling its events.
bool Drag(QPoint from, QPoint to) {
  const QPoint middle = (from + to) / 2;
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"),
                {"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.2", "mousedown", "1",
                 "sleep", "0.1", "mousemove", QString::number(middle.x()), QString::number(middle.y()), "sleep",
                 "0.1", "mousemove", QString::number(to.x()), QString::number(to.y()), "sleep", "0.2", "mouseup",
                 "1"});
  const bool finished = WaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000);
  WaitFor([] { return false; }, 200);  // let the drop arrive
  return finished && xdotool.exitCode() == 0;
}

class DragDropTest : public ::testing::Test {
 protected:
  DragDropTest() : rig(dir.path()) {
    fs::copy(LW_EXAMPLES_DIR "/vb4", dir.path() + "/vb4", fs::copy_options::recursive);
  }

  testing::TempDir dir;
  testing::MainFormRig rig;
};

TEST_F(DragDropTest, DraggingTheProjectOntoTheListLoadsItAndElsewhereDoesNothing) {
  MainForm form(rig.services);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  ASSERT_TRUE(form.OpenPath(QString::fromStdString(dir.path() + "/vb4")));
  auto* files = form.findChild<FileList*>("filList");
  auto* list = form.findChild<QListWidget*>("List1");
  auto* title = form.findChild<QLineEdit*>("Text1");
  ASSERT_TRUE(files != nullptr && list != nullptr && title != nullptr);
  ASSERT_TRUE(files->selectFile("OrderDesk.vbp"));
  const QRect item = files->visualItemRect(files->currentItem());
  const QPoint from = files->viewport()->mapToGlobal(item.center());

  // Onto the title box, which takes no drop: nothing is loaded.
  ASSERT_TRUE(Drag(from, title->mapToGlobal(title->rect().center())));
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(rig.messages.refusals.empty());

  // Onto the list: the project loads.
  ASSERT_TRUE(Drag(from, list->viewport()->mapToGlobal(list->viewport()->rect().center())));
  EXPECT_TRUE(WaitFor([&] { return list->count() == 3; }, 5000)) << list->count();
  EXPECT_TRUE(rig.messages.refusals.empty());
}

}  // namespace
}  // namespace lw

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
