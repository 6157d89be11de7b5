// The progress window driven through its sink calls and its controls, over a
// scripted message service and a project directory with real leftovers of a
// formatting run.

#include "windows/progress_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTest>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/message_service.h"
#include "format/format_run.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

// Failures show QStrings as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace lw {
namespace {

using lw::testing::TempDir;

// ScriptedMessages answers every question with answer and keeps what was asked.
class ScriptedMessages : public MessageService {
 public:
  void Refuse(std::string_view text) override { refused.emplace_back(text); }
  Answer Ask(std::string_view text, std::string_view caption, Answer preferred) override {
    asked.emplace_back(text, caption);
    preferredAnswers.push_back(preferred);
    return answer;
  }

  Answer answer = Answer::Cancel;
  std::vector<std::pair<std::string, std::string>> asked;
  std::vector<Answer> preferredAnswers;
  std::vector<std::string> refused;
};

// What a run leaves in the project directory: sources, a temporary file and
// backups (extension letter case as the sources have it).
const std::vector<std::string> Sources = {"mainfrm.frm", "Module1.BAS"};
const std::vector<std::string> Leftovers = {"mainfrm.@$@", "mainfrm.fr!", "Module1.BA!"};
const std::vector<ProjectEntry> Members = {"form=mainfrm.frm", "module1.bas"};

class ProgressWindowTest : public ::testing::Test {
 protected:
  ProgressWindowTest() {
    main.setObjectName(QStringLiteral("main_form"));
    main.resize(640, 480);
    main.show();
    for (const std::string& name : Sources) dir.Write(name, "Sub A()\r\nEnd Sub\r\n");
    for (const std::string& name : Leftovers) dir.Write(name, "old text\r\n");
  }

  // Make creates the window over the main window, as "&Format" does.
  ProgressWindow* Make(const std::string& projectDir, std::vector<ProjectEntry> entries = {}) {
    window = new ProgressWindow(projectDir, messages, &main, std::move(entries));
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
  }
  ProgressWindow* MakeFinished(const std::string& projectDir, std::vector<ProjectEntry> entries = {}) {
    Make(projectDir, std::move(entries));
    window->Open("Format Progress");
    window->Append("Processing mainfrm.frm");
    window->Append("Renaming mainfrm.frm");
    window->Append("Processing Completed!");
    window->Finish();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return window;
  }

  QListWidget* List() const { return window->findChild<QListWidget*>(QStringLiteral("List1")); }
  QPushButton* Delete() const { return window->findChild<QPushButton*>(QStringLiteral("del_btn")); }
  QPushButton* Close() const { return window->findChild<QPushButton*>(QStringLiteral("close_btn")); }

  QStringList Lines() const {
    QStringList lines;
    for (int i = 0; i < List()->count(); ++i) lines.append(List()->item(i)->text());
    return lines;
  }
  bool LeftoversThere() const {
    for (const std::string& name : Leftovers) {
      if (!dir.Exists(name)) return false;
    }
    return true;
  }

  ~ProgressWindowTest() override { delete window.data(); }

  TempDir dir;
  ScriptedMessages messages;
  QWidget main;
  QPointer<ProgressWindow> window;
};

TEST_F(ProgressWindowTest, AppendedLinesShowWithTheLastSelected) {
  Make(dir.path());
  window->Open("Format Progress");
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Format Progress"));
  EXPECT_EQ(window->objectName(), QStringLiteral("prog_frm"));
  EXPECT_EQ(window->property("helpTopic").toInt(), 4343);

  QStringList expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "form" + std::to_string(i) + ".frm";
    window->Append("Processing " + name);
    expected.append(QString::fromStdString("Processing " + name));
    ASSERT_EQ(List()->currentRow(), List()->count() - 1);
  }
  window->Append("Processing caf\xe9.frm");  // a Windows-1252 name
  expected.append(QStringLiteral("Processing caf\u00e9.frm"));
  EXPECT_EQ(Lines(), expected);
  ASSERT_EQ(List()->selectedItems().size(), 1);
  EXPECT_EQ(List()->selectedItems().front(), List()->item(List()->count() - 1));
  // Scrolled to the end: the last line lies inside the visible part.
  EXPECT_TRUE(List()->viewport()->rect().contains(List()->visualItemRect(List()->item(List()->count() - 1))));
  EXPECT_FALSE(Delete()->isEnabled());
  EXPECT_FALSE(Close()->isEnabled());

  window->Open("Format Progress");  // a fresh log
  EXPECT_EQ(List()->count(), 0);
}

// The run appends the completion line itself before it finishes; a run that
// does not still gets it once.
TEST_F(ProgressWindowTest, FinishEndsWithOneCompletionLine) {
  for (const bool runAppendsIt : {true, false}) {
    SCOPED_TRACE(runAppendsIt);
    Make(dir.path());
    window->Open("Format Progress");
    window->Append("Processing mainfrm.frm");
    if (runAppendsIt) window->Append("Processing Completed!");
    window->Finish();
    EXPECT_EQ(Lines(), QStringList({QStringLiteral("Processing mainfrm.frm"), QStringLiteral("Processing Completed!")}));
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_TRUE(Delete()->isEnabled());
    EXPECT_TRUE(Close()->isEnabled());
    delete window.data();
  }
}

TEST_F(ProgressWindowTest, RunningWindowRefusesToClose) {
  Make(dir.path());
  EXPECT_FALSE(main.isEnabled());
  window->Open("Format Progress");
  window->Append("Processing mainfrm.frm");
  EXPECT_FALSE(window->close());
  QTest::keyClick(List(), Qt::Key_Escape);
  QTest::keyClick(window, Qt::Key_Escape);
  QTest::mouseClick(Close(), Qt::LeftButton);  // disabled
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(main.isEnabled());
  window->Append("Renaming mainfrm.frm");
  EXPECT_EQ(List()->count(), 2);
}

// Every way out of a finished window gives the main window back; so does
// destroying a window that never finished.
TEST_F(ProgressWindowTest, MainWindowIsDisabledWhileTheWindowExists) {
  const std::vector<std::pair<const char*, std::function<void(ProgressWindow&)>>> ways = {
      {"Close button", [this](ProgressWindow&) { QTest::mouseClick(Close(), Qt::LeftButton); }},
      {"Alt+C",
       [this](ProgressWindow& w) {
         QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);  // clicks after the button's press animation
         EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }));
       }},
      {"Esc", [this](ProgressWindow&) { QTest::keyClick(List(), Qt::Key_Escape); }},
      {"window close", [](ProgressWindow& w) { w.close(); }},
      {"destroyed", [](ProgressWindow& w) { delete &w; }},
  };
  for (const auto& [name, end] : ways) {
    SCOPED_TRACE(name);
    MakeFinished(dir.path());
    EXPECT_FALSE(main.isEnabled());
    end(*window);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());  // closing deletes it (WA_DeleteOnClose)
    EXPECT_TRUE(main.isEnabled());
  }

  // Without WA_DeleteOnClose: closed first, destroyed later. The main window
  // is given back once, at the close: by the time of the destruction a newer
  // window may have disabled it again.
  {
    ProgressWindow kept(dir.path(), messages, &main);
    EXPECT_FALSE(main.isEnabled());
    kept.Open("Format Progress");
    kept.Finish();
    EXPECT_TRUE(kept.close());
    EXPECT_TRUE(main.isEnabled());
    main.setEnabled(false);  // a newer window's doing
  }
  EXPECT_FALSE(main.isEnabled());
  main.setEnabled(true);
  {
    ProgressWindow unopened(dir.path(), messages, &main);
    EXPECT_FALSE(main.isEnabled());
  }
  EXPECT_TRUE(main.isEnabled());

  // A main window that goes first, and none at all.
  auto* shortLived = new QWidget;
  window = new ProgressWindow(dir.path(), messages, shortLived);
  delete shortLived;
  window->Open("Format Progress");
  delete window.data();
  ProgressWindow alone(dir.path(), messages, nullptr);
  alone.Open("Format Progress");
  alone.Finish();
  EXPECT_TRUE(alone.close());
}

TEST_F(ProgressWindowTest, DeleteBakOnlyOnYes) {
  for (const Answer answer : {Answer::No, Answer::Cancel}) {
    SCOPED_TRACE(static_cast<int>(answer));
    MakeFinished(dir.path());
    const QStringList before = Lines();
    messages.answer = answer;
    messages.asked.clear();
    QTest::mouseClick(Delete(), Qt::LeftButton);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].first, "Are you sure you want to delete backups?");
    EXPECT_EQ(messages.asked[0].second, "Delete BAK Files");
    EXPECT_EQ(Lines(), before);
    EXPECT_TRUE(Delete()->isEnabled());
    EXPECT_TRUE(Close()->isEnabled());
    EXPECT_TRUE(LeftoversThere());
    delete window.data();
  }

  MakeFinished(dir.path(), Members);
  const QStringList log = Lines();
  messages.answer = Answer::Yes;
  messages.asked.clear();
  QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);  // clicks after the button's press animation
  EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.asked.empty(); }));
  // The run's log stays; the count goes below it.
  EXPECT_EQ(Lines(), log + QStringList{QStringLiteral("Backups deleted: 3")});
  for (const std::string& name : Leftovers) EXPECT_FALSE(dir.Exists(name)) << name;
  for (const std::string& name : Sources) EXPECT_TRUE(dir.Exists(name)) << name;
  EXPECT_FALSE(Delete()->isEnabled());
  EXPECT_TRUE(Close()->isEnabled());
  EXPECT_TRUE(messages.refused.empty());
}

// A source that a stopped run left under its backup name only is put back
// before the backups go: it may be the one copy of that text.
TEST_F(ProgressWindowTest, DeleteBakPutsBackAMissingSourceFirst) {
  dir.Write("Module2.ba!", "the only copy\r\n");
  MakeFinished(dir.path(), {"form=mainfrm.frm", "module1.bas", "module=module2; module2.bas"});
  const QStringList log = Lines();
  messages.answer = Answer::Yes;
  QTest::mouseClick(Delete(), Qt::LeftButton);
  const QStringList added = {QStringLiteral("Restored module2.bas from Module2.ba!"),
                             QStringLiteral("Backups deleted: 3")};
  EXPECT_EQ(Lines(), log + added);
  EXPECT_EQ(dir.Read("Module2.bas"), "the only copy\r\n");
  for (const std::string& name : Leftovers) EXPECT_FALSE(dir.Exists(name)) << name;
}

// UnprivilegedFiles: for its lifetime file permissions bind the test as they
// bind any user (as root the effective user becomes an unprivileged one).
class UnprivilegedFiles {
 public:
  UnprivilegedFiles() : m_wasRoot(::geteuid() == 0) {
    m_ok = !m_wasRoot || ::seteuid(lw::testing::UnprivilegedId) == 0;
  }
  ~UnprivilegedFiles() {
    if (m_wasRoot && m_ok && ::seteuid(0) != 0) std::abort();  // the rest of the tests need root back
  }
  UnprivilegedFiles(const UnprivilegedFiles&) = delete;
  UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;
  bool ok() const { return m_ok; }

 private:
  bool m_wasRoot;
  bool m_ok = false;
};

// A deletion that fails says why instead of reporting success, and leaves
// "&Delete BAK" for another try.
TEST_F(ProgressWindowTest, FailedDeletionShowsTheReason) {
  struct Case {
    const char* name;
    std::string projectDir;
    std::vector<ProjectEntry> entries;
    QStringList lines;
  };
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  dir.Write("ro/kept.bas", "Sub A()\r\nEnd Sub\r\n");
  dir.Write("ro/kept.@$@", "old text\r\n");
  dir.Write("ro/kept.ba!", "old text\r\n");
  dir.Write("closed/shut.bas", "Sub A()\r\nEnd Sub\r\n");
  dir.Write("closed/shut.ba!", "old text\r\n");
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
  ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
  const std::vector<Case> cases = {
      {"a folder that cannot be opened", dir.path(), {"closed\\shut.bas"},
       {QStringLiteral("Cannot delete the backups of closed\\shut.bas: Permission denied"),
        QStringLiteral("Backups deleted: 0"), QStringLiteral("Backups that could not be deleted: 1")}},
      {"read-only directory", dir / "ro", {"kept.bas"},
       {QStringLiteral("Cannot delete kept.@$@: Permission denied"),
        QStringLiteral("Cannot delete kept.ba!: Permission denied"), QStringLiteral("Backups deleted: 0"),
        QStringLiteral("Backups that could not be deleted: 2")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFinished(c.projectDir, c.entries);
    const QStringList log = Lines();
    messages.answer = Answer::Yes;
    {
      const UnprivilegedFiles unprivileged;
      ASSERT_TRUE(unprivileged.ok()) << "cannot drop root's rights";
      QTest::mouseClick(Delete(), Qt::LeftButton);
    }
    EXPECT_EQ(Lines(), log + c.lines);
    EXPECT_TRUE(Delete()->isEnabled());
    EXPECT_TRUE(Close()->isEnabled());
    delete window.data();
  }
  EXPECT_TRUE(dir.Exists("ro/kept.@$@"));
  EXPECT_TRUE(dir.Exists("ro/kept.ba!"));
  ::chmod((dir / "closed").c_str(), 0755);
  EXPECT_TRUE(dir.Exists("closed/shut.ba!"));
}

TEST_F(ProgressWindowTest, ControlsFitTheWindowAndTabInOrder) {
  MakeFinished(dir.path());
  const char* order[] = {"List1", "del_btn", "close_btn"};
  std::vector<QWidget*> widgets;
  for (const char* name : order) {
    auto* widget = window->findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_TRUE(window->rect().contains(widget->geometry())) << name << " clipped";
    widgets.push_back(widget);
  }
  EXPECT_EQ(Delete()->property("tip").toString(), QStringLiteral("Delete temporary backup files"));
  EXPECT_EQ(Close()->property("tip").toString(), QStringLiteral("Return to main window"));
  EXPECT_LE(widgets[0]->geometry().bottom(), widgets[1]->geometry().top());

  widgets[0]->setFocus();
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widgets[i]) << order[i];
  }
}

// Enter, Enter after a run closes the log and keeps every backup, wherever
// the focus is: "Close" is the default and has the focus first, and the
// question of "Delete BAK" prefers No.
TEST_F(ProgressWindowTest, EnterNeverDeletesTheBackups) {
  MakeFinished(dir.path());
  EXPECT_EQ(QApplication::focusWidget(), Close());
  EXPECT_TRUE(Close()->isDefault());
  EXPECT_FALSE(Delete()->isDefault());

  for (const char* focus : {"close_btn", "del_btn", "List1"}) {
    SCOPED_TRACE(focus);
    if (!window) MakeFinished(dir.path());
    window->findChild<QWidget*>(QString::fromUtf8(focus))->setFocus();
    messages.answer = Answer::Yes;  // were it asked, the backups would go
    messages.asked.clear();
    for (int press = 0; press < 2; ++press) {
      QWidget* focused = QApplication::focusWidget();
      QTest::keyClick(focused != nullptr ? focused : &main, Qt::Key_Return);
    }
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); })) << "Enter did not close the log";
    EXPECT_TRUE(LeftoversThere());
  }

  MakeFinished(dir.path());
  messages.answer = Answer::No;
  QTest::mouseClick(Delete(), Qt::LeftButton);
  ASSERT_EQ(messages.preferredAnswers.size(), 1u);
  EXPECT_EQ(messages.preferredAnswers[0], Answer::No);
  EXPECT_TRUE(LeftoversThere());
}

// The log takes the focus; Left and Right scroll it sideways and Ctrl+C
// copies the selected lines.
TEST_F(ProgressWindowTest, LogIsUsableByKeyboard) {
  Make(dir.path());
  window->Open("Format Progress");
  window->Append("Processing mainfrm.frm");
  window->Append("Skipped " + std::string(300, 'x') + ".frm: cannot locate source file: No such file or directory");
  window->Finish();
  window->resize(300, window->height());  // narrower than the long line
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(List()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  List()->setFocus();
  QScrollBar* bar = List()->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  QTest::keyClick(List(), Qt::Key_Right);
  EXPECT_GT(bar->value(), 0);
  QTest::keyClick(List(), Qt::Key_Left);
  EXPECT_EQ(bar->value(), 0);

  QTest::keyClick(List(), Qt::Key_Home);
  EXPECT_EQ(List()->currentRow(), 0);
  QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Lines()[0] + QLatin1Char('\n') + Lines()[1]);
  QTest::keyClick(List(), Qt::Key_End);
  EXPECT_EQ(List()->currentRow(), List()->count() - 1);
}

// Luminance and contrast ratio as WCAG 2 defines them.
double Luminance(const QColor& colour) {
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool ButtonsShowBelowTheLog(const QWidget& window, const QWidget& list, const QWidget& del, const QWidget& close) {
  for (const QWidget* button : {&del, &close}) {
    if (!button->isVisible() || !window.rect().contains(button->geometry())) return false;
    if (button->geometry().top() < list.geometry().bottom()) return false;
    if (button->width() < button->minimumSizeHint().width()) return false;
  }
  return !del.geometry().intersects(close.geometry());
}

// The window opens at the old size, and widens for longer lines as they
// come, so that the longest one shows without scrolling.
TEST_F(ProgressWindowTest, WidensToTheLongestLine) {
  Make(dir.path());
  window->Open("Format Progress");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QSize first = window->size();
  EXPECT_EQ(first, QSize(window->logicalDpiX() * 3135 / 1440, window->logicalDpiY() * 3375 / 1440));

  window->Append("Processing a.frm");
  EXPECT_EQ(window->size(), first) << "a short line fits as it is";

  const std::string longLine = "Skipped orders_with_a_rather_long_name_for_a_module.bas: not a text file";
  window->Append(longLine);
  const int widened = window->width();
  EXPECT_GT(widened, first.width());
  EXPECT_EQ(window->height(), first.height());
  QApplication::processEvents();
  EXPECT_FALSE(List()->horizontalScrollBar()->isVisible());
  EXPECT_LE(List()->visualItemRect(List()->item(1)).right(), List()->viewport()->rect().right());
  const QFontMetrics metrics(List()->font());
  EXPECT_GE(List()->viewport()->width(), metrics.horizontalAdvance(QString::fromStdString(longLine)));

  window->Append("Processing b.frm");  // shorter: the window keeps its width
  EXPECT_EQ(window->width(), widened);
  window->Append(longLine + " and then some more");
  EXPECT_GT(window->width(), widened);
  window->Finish();
  EXPECT_TRUE(ButtonsShowBelowTheLog(*window, *List(), *Delete(), *Close()));
}

// A window manager that maps the window late answers with the width it was
// first asked for: the log takes its fitted width back and still widens.
// Only a width the window never gave itself is the user's, and stays.
TEST_F(ProgressWindowTest, ALateAnswerOfTheWindowManagerIsNoUsersWidth) {
  Make(dir.path());
  window->Open("Format Progress");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QSize first = window->size();
  window->Append("Skipped orders_with_a_rather_long_name_for_a_module.bas: not a text file");
  const int widened = window->width();
  ASSERT_GT(widened, first.width());
  window->resize(first);  // the late answer to the first request
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->width() == widened; }));
  window->Append("Skipped orders_with_a_rather_long_name_for_a_module.bas: not a text file, and a longer reason");
  EXPECT_GT(window->width(), widened);

  const int chosen = window->width() - 37;  // the user narrows it
  window->resize(chosen, window->height());
  QApplication::processEvents();
  window->Append("Skipped " + std::string(200, 'x') + ".bas: not a text file");
  QApplication::processEvents();
  EXPECT_EQ(window->width(), chosen);
}

// The window grows no wider than the screen's available area: longer lines
// scroll sideways.
TEST_F(ProgressWindowTest, GrowsNoWiderThanTheScreen) {
  Make(dir.path());
  window->Open("Format Progress");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QRect area = window->screen()->availableGeometry();
  window->Append("Skipped " + std::string(1000, 'x') + ".bas: not a text file");
  EXPECT_LE(window->frameGeometry().width(), area.width());
  EXPECT_GT(window->width(), area.width() / 2);
  EXPECT_TRUE(area.contains(window->frameGeometry())) << "kept on the screen";
  QApplication::processEvents();
  EXPECT_TRUE(List()->horizontalScrollBar()->isVisible());
  EXPECT_GT(List()->horizontalScrollBar()->maximum(), 0);
}

// The user may resize the window, and it keeps the size the user gave it;
// the buttons stay usable at any size, and a narrower log scrolls sideways.
TEST_F(ProgressWindowTest, ResizableWithTheButtonsAlwaysShown) {
  MakeFinished(dir.path());
  EXPECT_TRUE(window->isSizeGripEnabled());
  ASSERT_NE(window->findChild<QSizeGrip*>(), nullptr);
  EXPECT_LT(window->minimumWidth(), window->maximumWidth());
  EXPECT_LT(window->minimumHeight(), window->maximumHeight());

  window->Append("Skipped orders_with_a_rather_long_name_for_a_module.bas: not a text file");
  const int fitted = window->width();
  window->resize(600, 500);  // as the size grip does
  QApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(600, 500));
  EXPECT_TRUE(ButtonsShowBelowTheLog(*window, *List(), *Delete(), *Close()));
  EXPECT_GT(List()->height(), 400) << "the log takes the room";

  window->resize(1, 1);  // as small as it goes
  QApplication::processEvents();
  EXPECT_LT(window->width(), fitted);
  EXPECT_TRUE(ButtonsShowBelowTheLog(*window, *List(), *Delete(), *Close()));
  EXPECT_GT(List()->height(), 0);
  EXPECT_TRUE(List()->horizontalScrollBar()->isVisible()) << "the long line scrolls";
  EXPECT_GT(List()->horizontalScrollBar()->maximum(), 0);

  const QSize chosen(250, 260);
  window->resize(chosen);
  window->Append("Skipped " + std::string(200, 'y') + ".bas: not a text file");
  EXPECT_EQ(window->size(), chosen) << "the user's size is kept";

  // The buttons still work at the user's size.
  QTest::mouseClick(Close(), Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST(LogLineKind, ByTheTextOfTheLine) {
  const std::vector<std::pair<std::string, LogLineKind>> cases = {
      {std::string(NestingErrorLine), LogLineKind::NestingError},
      {NestingErrorText("report.bas", 21), LogLineKind::NestingError},
      {"Skipped orders.bas: not a text file", LogLineKind::Failure},
      {"Skipped gone.bas: cannot locate source file: No such file or directory", LogLineKind::Failure},
      {"Cannot delete kept.@$@: Permission denied", LogLineKind::Failure},
      {"Cannot delete kept.ba!: Permission denied", LogLineKind::Failure},
      {"Backups that could not be deleted: 2", LogLineKind::Failure},
      {"Backups deleted: 3", LogLineKind::Summary},
      {"Cannot restore module2.bas: several leftovers match it with letter case ignored", LogLineKind::Failure},
      {"Cannot sync the folder of a.bas: Input/output error", LogLineKind::Failure},
      {"Kept a.@$@: a.bas is missing, and the temporary file may be incomplete", LogLineKind::Failure},
      {"Files formatted: 3", LogLineKind::Summary},
      {"Files with nesting errors: 1", LogLineKind::Summary},
      {"Files skipped: 0", LogLineKind::Summary},
      {"Processing orders.bas", LogLineKind::Plain},
      {"Renaming orders.bas", LogLineKind::Plain},
      {"Restored module2.bas from Module2.ba!", LogLineKind::Plain},
      {"Processing Completed!", LogLineKind::Plain},
      {"Processing Skipped.bas", LogLineKind::Plain},
      {"skipped a.bas", LogLineKind::Plain},
  };
  for (const auto& [line, kind] : cases) {
    EXPECT_EQ(KindOfLogLine(QString::fromStdString(line)), kind) << line;
  }
}

// Nesting errors and failures stand out by an icon and a readable colour,
// the summary by bold type; the text stays as the run wrote it.
TEST_F(ProgressWindowTest, MarksTheLinesThatNeedTheUsersEye) {
  Make(dir.path());
  window->Open("Format Progress");
  const std::vector<std::string> lines = {"Processing orders.bas",
                                          "Skipped orders.bas: not a text file",
                                          "Processing report.bas",
                                          std::string(NestingErrorLine),
                                          "Renaming report.bas",
                                          "Kept a.@$@: a.bas is missing, and the temporary file may be incomplete",
                                          "Cannot delete kept.@$@: Permission denied",
                                          "Processing Completed!",
                                          "Files formatted: 1",
                                          "Files with nesting errors: 1",
                                          "Files skipped: 1"};
  // The main window appends the summary once the run has finished.
  for (const std::string& line : lines) {
    window->Append(line);
    if (line == CompletedLine) window->Finish();
  }
  ASSERT_EQ(List()->count(), static_cast<int>(lines.size()));
  const QColor base = List()->palette().color(QPalette::Base);
  const QColor warning = List()->item(3)->foreground().color();
  const QColor failure = List()->item(1)->foreground().color();
  for (int row = 0; row < List()->count(); ++row) {
    const QListWidgetItem* item = List()->item(row);
    const std::string& line = lines[static_cast<std::size_t>(row)];
    SCOPED_TRACE(line);
    EXPECT_EQ(item->text(), QString::fromStdString(line)) << "text unchanged";
    const LogLineKind kind = KindOfLogLine(item->text());
    const bool marked = kind == LogLineKind::NestingError || kind == LogLineKind::Failure;
    EXPECT_EQ(!item->icon().isNull(), marked);
    EXPECT_EQ(item->data(Qt::ForegroundRole).isValid(), marked);
    if (marked) {
      EXPECT_GE(Contrast(item->foreground().color(), base), 4.5) << "readable";
      EXPECT_NE(item->foreground().color(), List()->palette().color(QPalette::Text));
    }
    EXPECT_EQ(item->font().bold(), kind == LogLineKind::Summary);
  }
  EXPECT_NE(warning, failure) << "a nesting error and a failure look different";
  // The icons are the style's warning and critical ones.
  const auto sameIcon = [this](const QIcon& icon, QStyle::StandardPixmap which) {
    const QImage a = icon.pixmap(16).toImage();
    const QImage b = window->style()->standardIcon(which, nullptr, List()).pixmap(16).toImage();
    return a == b;
  };
  EXPECT_TRUE(sameIcon(List()->item(3)->icon(), QStyle::SP_MessageBoxWarning));
  EXPECT_TRUE(sameIcon(List()->item(1)->icon(), QStyle::SP_MessageBoxCritical));
  // Every line as high as the others, their texts starting at one place.
  const int height = List()->visualItemRect(List()->item(0)).height();
  for (int row = 0; row < List()->count(); ++row) EXPECT_EQ(List()->visualItemRect(List()->item(row)).height(), height);
}

// On a dark list the marks are light colours, readable all the same.
TEST_F(ProgressWindowTest, MarkColoursAreReadableOnADarkList) {
  Make(dir.path());
  QPalette dark = window->palette();
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
  window->setPalette(dark);
  window->Open("Format Progress");
  window->Append(std::string(NestingErrorLine));
  window->Append("Skipped orders.bas: not a text file");
  for (int row = 0; row < 2; ++row) {
    EXPECT_GE(Contrast(List()->item(row)->foreground().color(), dark.color(QPalette::Base)), 4.5) << row;
  }
}

}  // namespace
}  // namespace lw
