// Print and Preview of many files from the main window: one printing window
// for the whole command, what it shows as the command goes, Cancel, and the
// closing notes that count the files and name them in their details.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "common/text.h"
#include "windows/help_tips.h"
#include "mainfrm/help_key.h"
#include "mainfrm/main_form.h"
#include "project/command_refusals.h"
#include "support/main_form_rig.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::OnModal;
using testing::TempDir;

constexpr int Files = 8;

// ShownWindows counts the printing windows that are shown.
class ShownWindows : public QObject {
 public:
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == u"printing_window") ++count;
    return false;
  }
  int count = 0;
};

// Progress: what the printing window showed each time its bar moved: the
// bar, the name of the listing in progress and the pages line.
struct Progress {
  QString title;
  int maximum = 0;
  std::vector<std::string> steps;  // "done name pages"
};

class PrintCommandTest : public ::testing::Test {
 protected:
  PrintCommandTest() : rig(dir.path()) {
    // MOD1.BAS .. MOD8.BAS; MOD3.BAS runs to several pages.
    std::string project;
    for (int i = 1; i <= Files; ++i) {
      const std::string name = "MOD" + std::to_string(i) + ".BAS";
      project += name + "\r\n";
      std::string text = "Attribute VB_Name = \"Mod" + std::to_string(i) + "\"\r\n";
      for (int line = 0; line < (i == 3 ? 300 : 5); ++line) text += "x = " + std::to_string(line) + "\r\n";
      dir.Write(name, text);
    }
    dir.Write("MANY.MAK", project);
  }

  std::unique_ptr<MainForm> Open() {
    auto form = std::make_unique<MainForm>(rig.services);
    form->show();
    EXPECT_TRUE(form->OpenPath(QString::fromStdString(dir.path() + "/MANY.MAK")));
    auto* list = form->findChild<QListWidget*>("List1");
    EXPECT_EQ(list->count(), Files);
    list->selectAll();
    return form;
  }

  // Follow records what the printing window shows, from when it opens;
  // act(window, done) runs at each move of its bar.
  void Follow(QObject* context, Progress& progress,
              std::function<void(QWidget*, int)> act = [](QWidget*, int) {}) {
    OnModal(context, [&progress, act](QWidget* window) {
      auto* bar = window->findChild<QProgressBar*>("files_bar");
      auto* name = window->findChild<QLabel*>("name_lbl");
      auto* pages = window->findChild<QLabel*>("pages_lbl");
      ASSERT_TRUE(bar && name && pages);
      progress.title = window->windowTitle();
      progress.maximum = bar->maximum();
      QObject::connect(bar, &QProgressBar::valueChanged, window, [=, &progress](int done) {
        progress.steps.push_back(std::to_string(done) + " " + name->text().toStdString() + " " +
                                 pages->text().toStdString());
        act(window, done);
      });
    });
  }

  // PagesOf: the pages each document sent to the printer, in order.
  std::vector<int> PagesOf() const {
    std::vector<int> pages;
    for (const std::string& event : rig.output.events) {
      if (event.starts_with("begin ")) pages.push_back(0);
      if (event.starts_with("page ")) ++pages.back();
    }
    return pages;
  }

  TempDir dir;
  testing::MainFormRig rig;
};

TEST_F(PrintCommandTest, OneWindowFollowsAPrintOfManyFiles) {
  auto form = Open();
  ShownWindows shown;
  Progress progress;
  Follow(form.get(), progress);
  form->findChild<QPushButton*>("print_btn_0")->click();
  EXPECT_EQ(shown.count, 1);
  EXPECT_EQ(progress.title, "Printing");
  EXPECT_EQ(progress.maximum, Files);
  // At each move of the bar: the listing just done, and its pages.
  const std::vector<int> pages = PagesOf();
  ASSERT_EQ(pages.size(), static_cast<std::size_t>(Files));
  EXPECT_GT(pages[2], 2);
  std::vector<std::string> expected;
  for (int done = 1; done <= Files; ++done) {
    expected.push_back(std::to_string(done) + " MOD" + std::to_string(done) + ".BAS Page " +
                       std::to_string(pages[done - 1]));
  }
  EXPECT_EQ(progress.steps, expected);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // closed at the end
  EXPECT_TRUE(form->findChild<QPushButton*>("print_btn_0")->isEnabled());
  EXPECT_TRUE(rig.messages.failures.empty()) << ::testing::PrintToString(rig.messages.failures);
}

// Print with nothing selected and a preview of several files are refused
// before anything is laid out: no window opens, nothing reaches the printer.
TEST_F(PrintCommandTest, RefusesWhatItCannotPrint) {
  struct Case {
    const char* button;
    int selected;  // the first files selected
    std::string_view refusal;
  };
  const std::vector<Case> cases = {
      {"print_btn_0", 0, NothingSelected},
      {"print_btn_1", 0, NothingSelected},
      {"print_btn_1", 2, OnePreviewOnly},
  };
  auto form = Open();
  auto* list = form->findChild<QListWidget*>("List1");
  bool opened = false;  // a window that should not have opened is closed, not waited for
  OnModal(form.get(), [&opened](QWidget* window) {
    opened = true;
    window->close();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.selected));
    list->clearSelection();
    for (int i = 0; i < c.selected; ++i) list->item(i)->setSelected(true);
    rig.messages.refusals.clear();
    ShownWindows shown;
    form->findChild<QPushButton*>(c.button)->click();
    EXPECT_EQ(rig.messages.refusals, std::vector<std::string>{std::string(c.refusal)});
    EXPECT_FALSE(opened);
    EXPECT_EQ(shown.count, 0);
    EXPECT_TRUE(rig.output.events.empty());
  }
}

// Cancel, Esc and the window's close, during the fourth file: the fourth is
// abandoned, no later file starts, and the user's own cancel needs no word.
TEST_F(PrintCommandTest, CancellingInThePrintingWindowStopsTheCommand) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> cancel;
  };
  const Case cases[] = {
      {"Cancel", [](QWidget* w) { w->findChild<QPushButton*>("cancel_btn")->click(); }},
      {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
      {"close", [](QWidget* w) { w->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.output.events.clear();
    rig.messages = {};
    auto form = Open();
    Progress progress;
    Follow(form.get(), progress, [&c](QWidget* window, int done) {
      if (done == 3) c.cancel(window);
    });
    form->findChild<QPushButton*>("print_btn_0")->click();
    const std::vector<int> pages = PagesOf();
    EXPECT_EQ(pages.size(), 4u);
    ASSERT_FALSE(rig.output.events.empty());
    EXPECT_EQ(rig.output.events.back(), "abandon");
    EXPECT_TRUE(rig.messages.failures.empty());
    EXPECT_TRUE(rig.messages.notes.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form->findChild<QPushButton*>("print_btn_0")->isEnabled());
  }
}

// PDF files: one window for the workers' run too, and the closing note
// counts the files in its text and names them in its details.
TEST_F(PrintCommandTest, PdfFilesShowOneWindowAndANoteThatCountsTheFiles) {
  const std::string folder = dir.path() + "/out";
  testing::WriteBytes(rig.services.iniFile, "[Options]\r\nPdfFolder=" + folder + "\r\n");
  auto form = Open();
  ShownWindows shown;
  Progress progress;
  Follow(form.get(), progress);
  form->findChild<QPushButton*>("print_btn_0")->click();
  EXPECT_EQ(shown.count, 1);
  EXPECT_EQ(progress.maximum, Files);
  ASSERT_FALSE(progress.steps.empty());
  EXPECT_TRUE(progress.steps.back().starts_with(std::to_string(Files) + " ")) << progress.steps.back();
  EXPECT_TRUE(rig.messages.failures.empty()) << ::testing::PrintToString(rig.messages.failures);
  std::vector<std::string> names;
  for (int i = 1; i <= Files; ++i) names.push_back("MOD" + std::to_string(i) + ".BAS.pdf");
  EXPECT_EQ(rig.messages.notes, std::vector<std::string>{"Written to " + folder + ": 8 files."});
  EXPECT_EQ(rig.messages.details, std::vector<std::string>{JoinedLines(names)});

  // One file is named in the text.
  rig.messages = {};
  auto* list = form->findChild<QListWidget*>("List1");
  list->clearSelection();
  list->item(1)->setSelected(true);
  form->findChild<QPushButton*>("print_btn_0")->click();
  EXPECT_EQ(rig.messages.notes, std::vector<std::string>{"Written to " + folder + "/MOD2.BAS.pdf."});
  EXPECT_EQ(rig.messages.details, std::vector<std::string>{""});
}

// Many files that fail for one reason: the first few are named, the rest
// counted; many files in a fallback font: counted, and named in the details.
TEST_F(PrintCommandTest, MessagesAboutManyFilesCountThem) {
  rig.output.failBegin = true;
  auto form = Open();
  form->findChild<QPushButton*>("print_btn_0")->click();
  EXPECT_EQ(rig.messages.failures,
            std::vector<std::string>{"Cannot print MOD1.BAS, MOD2.BAS, MOD3.BAS, MOD4.BAS, MOD5.BAS and 3 other "
                                     "files:\nQueue: cannot open the printer: refused"});

  rig.output.failBegin = false;
  rig.messages = {};
  for (int i = 1; i <= Files; ++i) dir.Write("MOD" + std::to_string(i) + ".BAS", "' \xE9t\xE9\r\n");
  rig.measurer.coversOnlyAscii = true;
  form->findChild<QPushButton*>("print_btn_0")->click();
  std::vector<std::string> names;
  for (int i = 1; i <= Files; ++i) names.push_back("MOD" + std::to_string(i) + ".BAS");
  EXPECT_EQ(rig.messages.notes,
            std::vector<std::string>{"The chosen fonts lack characters of 8 files; they print in a fallback font."});
  EXPECT_EQ(rig.messages.details, std::vector<std::string>{JoinedLines(names)});
}

// A preview that is laid out at once shows no printing window.
TEST_F(PrintCommandTest, AQuickPreviewShowsNoPrintingWindow) {
  auto form = Open();
  auto* list = form->findChild<QListWidget*>("List1");
  list->clearSelection();
  list->item(0)->setSelected(true);
  ShownWindows shown;
  QString modal;
  OnModal(form.get(), [&modal](QWidget* window) {
    modal = window->objectName();
    window->close();
  });
  form->findChild<QPushButton*>("print_btn_1")->click();
  EXPECT_EQ(modal, "vsview");
  EXPECT_EQ(shown.count, 0);
}

// The preview's copies box: for a printer it sets the copies; PDF files are
// written once, so it is disabled and its tip says why.
TEST_F(PrintCommandTest, ThePreviewsCopiesAreForPrintersOnly) {
  struct Case {
    const char* name;
    bool pdfFiles;
    bool enabled;
    QString tip;
  };
  const Case cases[] = {
      {"printer", false, true, "Set number of copies to print"},
      {"PDF files", true, false, "PDF files are written once; print a PDF file as many times as you need"},
      {"printer again", false, true, "Set number of copies to print"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(rig.services.iniFile,
                        c.pdfFiles ? "[Options]\r\nPdfFolder=" + dir.path() + "/out\r\n" : "[Options]\r\n");
    auto form = Open();
    auto* list = form->findChild<QListWidget*>("List1");
    list->clearSelection();
    list->item(0)->setSelected(true);
    bool enabled = !c.enabled;
    QString tip;
    OnModal(form.get(), [&](QWidget* preview) {
      if (auto* copies = preview->findChild<QLineEdit*>("Text1")) {
        enabled = copies->isEnabled();
        tip = copies->property(TipProperty).toString();
      }
      preview->close();
    });
    form->findChild<QPushButton*>("print_btn_1")->click();
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(tip.toStdString(), c.tip.toStdString());
  }
}

// F1 in Printer Setup shows Printer Setup's topic, not the main window's.
TEST_F(PrintCommandTest, F1InPrinterSetupShowsItsOwnTopic) {
  testing::WriteBytes(dir.path() + "/kavro.html", "<html><body><a name=\"topic-40\"></a></body></html>");
  HelpKey helpKey(rig.help, rig.messages);
  auto form = Open();
  OnModal(form.get(), [](QWidget* setup) {
    QTest::keyClick(setup->findChild<QWidget*>("printer_list"), Qt::Key_F1);
    setup->findChild<QPushButton*>("cancel_btn")->click();
  });
  form->findChild<QPushButton*>("setup_btn")->click();
  EXPECT_EQ(rig.viewer.shown, std::vector<std::string>{"topic-4373"});
  EXPECT_TRUE(rig.messages.failures.empty()) << ::testing::PrintToString(rig.messages.failures);
}

}  // namespace
}  // namespace lw
