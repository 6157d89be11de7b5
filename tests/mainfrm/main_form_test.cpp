// The main window driven through its controls, over a copy of the example
// projects, a recording message service, a recording help viewer and an
// engine whose printer records what it is sent.

#include "mainfrm/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "components/layout_engine.h"
#include "help/help_access.h"
#include "mainfrm/directory_list.h"
#include "mainfrm/file_list.h"
#include "mainfrm/help_key.h"
#include "mainfrm/project_list.h"
#include "platform/code_page.h"
#include "support/fake_print_parts.h"
#include "support/main_form_rig.h"
#include "support/recording_help_viewer.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"
#include "version.h"
#include "mainfrm/drive_list.h"
#include "windows/font_picker.h"
#include "windows/preview_window.h"
#include "windows/progress_window.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::Find;
using testing::OnModal;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// CoverageMeasurer is the fake measurer whose fonts may lack every
// character beyond ASCII.
class CoverageMeasurer : public test::FakeMeasurer {
 public:
  bool Covers(const FontSpec&, std::string_view utf8) override {
    return !lacksNonAscii || std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
  }
  bool lacksNonAscii = false;
};

// WithoutPlace: an options file's text without its WindowPlace line (where
// the window was, which depends on the screen the test runs on).
std::string WithoutPlace(std::string text) {
  const std::size_t at = text.find("WindowPlace=");
  if (at != std::string::npos) text.erase(at, text.find("\r\n", at) + 2 - at);
  return text;
}

// WaitFor processes events until done() holds, for at most a few seconds.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() : engine(measurer, output), helpKey(help, messages) {
    WriteBytes(Path("kavro.html"), "<html><body><a name=\"topic-40\"></a></body></html>");
    help.HelpInit(&viewer, m_dir.path());
    fs::copy(LW_EXAMPLES_DIR, m_dir.path() + "/examples", fs::copy_options::recursive);
    services.messages = &messages;
    services.help = &help;
    services.engine = &engine;
    services.iniFile = m_dir.path() + "/kavro.ini";
  }

  std::string Path(const std::string& relative) const { return m_dir.path() + "/" + relative; }
  QString Vb4Project() const { return QString::fromStdString(Path("examples/vb4/OrderDesk.vbp")); }

  std::unique_ptr<MainForm> Open() {
    auto form = std::make_unique<MainForm>(services);
    form->show();
    return form;
  }

  static QAction* MenuItem(const MainForm& form, const char* name) {
    return form.menuBar()->findChild<QAction*>(QString::fromUtf8(name));
  }
  static void SelectRows(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int row : rows) list->item(row)->setSelected(true);
  }
  std::vector<std::string> Documents() const {
    std::vector<std::string> names;
    for (const std::string& event : output.events) {
      if (event.starts_with("begin ")) names.push_back(event.substr(6));
    }
    return names;
  }

  TempDir m_dir;
  CoverageMeasurer measurer;
  test::RecordingOutput output;
  LayoutEngine engine;
  testing::RecordingMessages messages;
  testing::RecordingHelpViewer viewer;
  HelpAccess help;
  HelpKey helpKey;
  MainFormServices services;
};

TEST_F(MainFormTest, StartsWithItsControlsAndTheCommandsThatNeedEntriesDisabled) {
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), "Linewright");
  EXPECT_EQ(form->objectName(), "main_form");
  struct Control {
    const char* name;
    const char* caption;
    const char* tip;
    bool enabled;
  };
  const Control controls[] = {
      {"cmdExit", "E&xit", "Quit Linewright", true},
      {"sel_all_btn", "Select &All", "Select all files", false},
      {"clr_all_btn", "Cl&ear All", "Deselect all files", false},
      {"cmdsearch", "&Format", "Create formatted listings", false},
      {"setup_btn", "Printer Se&tup", "Choose printer and settings", true},
      {"print_btn_1", "Pre&view", "Preview printed listings", false},
      {"print_btn_0", "P&rint", "Perform the \"pretty print\" without preview", false},
      {"font_btn_0", "Arial", "Select font for header and footer", true},
      {"font_btn_1", "Courier New", "Select font for code lines", true},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    auto* button = Find<QPushButton>(*form, c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), c.caption);
    EXPECT_EQ(button->property("tip").toString(), c.tip);
    EXPECT_EQ(button->isEnabled(), c.enabled);
  }
  EXPECT_EQ(Find<QWidget>(*form, "filList")->property("tip").toString(),
            "Double-click or drag MAK/VBP name to \"Forms and Modules\" box");
  // The browser starts at the process's current directory, all three lists.
  EXPECT_EQ(Find<DirectoryList>(*form, "dirList")->path(), QDir::cleanPath(QDir::currentPath()));
  EXPECT_EQ(Find<FileList>(*form, "filList")->path(), QDir::cleanPath(QDir::currentPath()));
  EXPECT_EQ(Find<DriveList>(*form, "drvList")->drive(),
            Find<DriveList>(*form, "drvList")->DriveOf(QDir::currentPath()));
  EXPECT_EQ(Find<QListWidget>(*form, "List1")->count(), 0);
  EXPECT_EQ(Find<QListWidget>(*form, "List1")->selectionMode(), QAbstractItemView::ExtendedSelection);

  // A first run without an options file shows the defaults.
  EXPECT_EQ(Find<QComboBox>(*form, "hdr_size_cbo")->currentText(), "10");
  EXPECT_EQ(Find<QComboBox>(*form, "code_size_cbo")->currentText(), "10");
  EXPECT_EQ(Find<QComboBox>(*form, "indent_cbo")->currentText(), "2");
  EXPECT_EQ(Find<QComboBox>(*form, "hdr_size_cbo")->count(), 19);
  EXPECT_EQ(Find<QComboBox>(*form, "indent_cbo")->count(), 21);
  EXPECT_TRUE(Find<QRadioButton>(*form, "time_opt_0")->isChecked());
  for (const char* box : {"form_des_chk", "Bold_chk", "Ital_chk", "Index_chk", "line_num_chk", "page_of_chk"}) {
    EXPECT_FALSE(Find<QCheckBox>(*form, box)->isChecked()) << box;
  }
  EXPECT_EQ(Find<QLineEdit>(*form, "Text1")->text(), "");

  // The menu bar: four commands of their own.
  const std::pair<const char*, const char*> menu[] = {
      {"m_help", "Help (F1)"}, {"M_about", "About"}, {"m_dummy", "    "}, {"m_quit", "E&xit"}};
  for (const auto& [name, caption] : menu) {
    QAction* action = MenuItem(*form, name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->text(), caption);
    EXPECT_EQ(action->menu(), nullptr);
  }

  // Select All and Clear All do nothing on the empty list.
  Find<QPushButton>(*form, "sel_all_btn")->click();
  Find<QPushButton>(*form, "clr_all_btn")->click();
  EXPECT_TRUE(messages.refusals.empty());
}

TEST_F(MainFormTest, KeyboardFocusMovesInTheOrderOfTheForm) {
  auto form = Open();
  const char* order[] = {"drvList",       "dirList",    "filList",     "List1",        "sel_all_btn", "clr_all_btn",
                         "cmdsearch",     "print_btn_1", "print_btn_0", "Text1",       "font_btn_0",  "hdr_size_cbo",
                         "font_btn_1",    "code_size_cbo", "form_des_chk", "Bold_chk", "Ital_chk",    "Index_chk",
                         "line_num_chk",  "page_of_chk", "indent_cbo", "cont_indent_cbo", "comment_col_cbo",
                         "case_indent_chk", "directive_col_chk", "cmdExit",   "setup_btn",   "time_opt_0",
                         "time_opt_1",    "code_page_cbo"};
  std::vector<QWidget*> widgets;
  for (const char* name : order) widgets.push_back(Find<QWidget>(*form, name));
  // Each control's next stop in the focus chain (skipping the parts of
  // compound widgets) is the next control of the list.
  for (std::size_t i = 0; i + 1 < widgets.size(); ++i) {
    QWidget* next = widgets[i]->nextInFocusChain();
    while (next != nullptr && std::find(widgets.begin(), widgets.end(), next) == widgets.end() &&
           next != widgets[i]) {
      next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, widgets[i + 1]) << order[i] << " is followed by "
                                    << (next != nullptr ? next->objectName().toStdString() : "nothing");
  }
}

TEST_F(MainFormTest, OptionsComeFromTheFileAndAreSavedOnEveryWayOfClosing) {
  struct Route {
    const char* name;
    std::function<void(MainForm&)> close;
  };
  const Route routes[] = {
      {"Exit button", [](MainForm& f) { Find<QPushButton>(f, "cmdExit")->click(); }},
      {"Exit menu item", [](MainForm& f) { MenuItem(f, "m_quit")->trigger(); }},
      {"window close", [](MainForm& f) { f.close(); }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    WriteBytes(services.iniFile,
               "[Options]\r\nProjectTitle=Old\r\nHeaderFont=A Very Long Font Family\r\nCodeSize=72\r\n"
               "BoldComments=1\r\nIndent=0\r\nTime=1\r\n");
    viewer.closed = 0;
    auto form = Open();
    EXPECT_EQ(Find<QPushButton>(*form, "font_btn_0")->text(), "A Very Long Fon");
    EXPECT_EQ(Find<QComboBox>(*form, "code_size_cbo")->currentText(), "72");
    EXPECT_EQ(Find<QComboBox>(*form, "indent_cbo")->currentText(), "0");
    EXPECT_TRUE(Find<QRadioButton>(*form, "time_opt_1")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(*form, "Bold_chk")->isChecked());

    // Edit through the controls: a size chosen from its list, typed
    // characters discarded, a box ticked, a title with blanks around it.
    auto* headerSize = Find<QComboBox>(*form, "hdr_size_cbo");
    headerSize->setCurrentIndex(headerSize->findText("12"));
    emit headerSize->activated(headerSize->currentIndex());
    QTest::keyClicks(Find<QComboBox>(*form, "indent_cbo"), "7");
    Find<QCheckBox>(*form, "Ital_chk")->click();
    Find<QCheckBox>(*form, "form_des_chk")->click();
    Find<QCheckBox>(*form, "line_num_chk")->click();
    Find<QRadioButton>(*form, "time_opt_0")->click();
    Find<QLineEdit>(*form, "Text1")->setText("  Order Desk  ");

    route.close(*form);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(viewer.closed, 1);  // the help window goes first
    EXPECT_EQ(WithoutPlace(ReadBytes(services.iniFile)),
              "[Options]\r\nProjectTitle=Order Desk\r\nHeaderFont=A Very Long Font Family\r\nCodeSize=72\r\n"
              "BoldComments=1\r\nIndent=0\r\nTime=0\r\nCodeFont=Courier New\r\nHeaderSize=12\r\nIndex=0\r\n"
              "ItalComments=1\r\nFormDescription=1\r\nLineNumbers=1\r\n");
  }
}

TEST_F(MainFormTest, FormattingOptionsAreEditedAndSavedLikeTheOthers) {
  WriteBytes(services.iniFile, "[Options]\r\nIndentCase=1\r\nCommentColumn=keep\r\nContinuationIndent=7\r\n");
  auto form = Open();
  auto* continuation = Find<QComboBox>(*form, "cont_indent_cbo");
  auto* column = Find<QComboBox>(*form, "comment_col_cbo");
  EXPECT_TRUE(Find<QCheckBox>(*form, "case_indent_chk")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(*form, "directive_col_chk")->isChecked());
  EXPECT_EQ(column->currentText(), "Keep");
  // A value beyond the list is shown as it is, with no item current.
  EXPECT_EQ(continuation->currentText(), "7");
  EXPECT_EQ(continuation->currentIndex(), -1);
  EXPECT_EQ(continuation->count(), 5);
  EXPECT_EQ(column->count(), 2 + 101);  // After code, Keep, 20 to 120
  for (const auto& [name, tip] : {std::pair{"cont_indent_cbo", "Extra levels for the continued lines of a statement; default is 0"},
                                  std::pair{"comment_col_cbo", "Where comments after code start; default is after the code"},
                                  std::pair{"case_indent_chk", "Check to indent Case lines inside their Select"},
                                  std::pair{"directive_col_chk", "Check to start #If, #Else and #End If lines in column 1"}}) {
    EXPECT_EQ(Find<QWidget>(*form, name)->property("tip").toString(), tip) << name;
  }

  // Format refuses the value out of range, naming the file.
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {1});
  form->FormatCommand();
  ASSERT_EQ(messages.failures.size(), 1u);
  EXPECT_EQ(messages.failures[0], services.iniFile + ": ContinuationIndent=7 is outside 0 to 4: choose another value");
  EXPECT_FALSE(form->running());
  EXPECT_FALSE(fs::exists(Path("examples/vb4/Orders.ba!")));

  // By keyboard: the access keys reach the boxes and the check boxes.
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), continuation);
  // A check box's access key clicks it (after a moment, as a click shows).
  QTest::keyClick(form.get(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return !Find<QCheckBox>(*form, "case_indent_chk")->isChecked(); }));
  QTest::keyClick(form.get(), Qt::Key_I, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return Find<QCheckBox>(*form, "directive_col_chk")->isChecked(); }));
  continuation->setCurrentIndex(2);
  emit continuation->activated(2);
  column->setCurrentIndex(column->findText("40"));
  emit column->activated(column->currentIndex());
  form->close();
  EXPECT_EQ(WithoutPlace(ReadBytes(services.iniFile)),
            "[Options]\r\nIndentCase=0\r\nCommentColumn=40\r\nContinuationIndent=2\r\nProjectTitle=\r\n"
            "HeaderFont=Arial\r\nCodeFont=Courier New\r\nHeaderSize=10\r\nCodeSize=10\r\nBoldComments=0\r\n"
            "Index=0\r\nItalComments=0\r\nIndent=2\r\nFormDescription=0\r\nTime=0\r\nDirectivesColumn1=1\r\n");
}

// A project with a project style file: its values are shown, greyed, and
// used; the user's own values are what is saved.
TEST_F(MainFormTest, AProjectStyleFileIsShownUsedAndNeverSaved) {
  fs::create_directory(Path(".git"));  // the copy is a repository: nothing above it counts
  WriteBytes(Path("examples/.linewright.ini"), "[Style]\r\nIndent=4\r\nIndentCase=1\r\n");
  WriteBytes(services.iniFile, "[Options]\r\nIndent=3\r\n");
  auto form = Open();
  auto* indent = Find<QComboBox>(*form, "indent_cbo");
  auto* indentCase = Find<QCheckBox>(*form, "case_indent_chk");
  auto* note = Find<QLabel>(*form, "style_file_lbl");
  EXPECT_EQ(indent->currentText(), "3");
  EXPECT_FALSE(note->isVisible());

  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  EXPECT_TRUE(messages.failures.empty());
  EXPECT_EQ(indent->currentText(), "4");
  EXPECT_FALSE(indent->isEnabled());
  EXPECT_FALSE(Find<QLabel>(*form, "Label3")->isEnabled());
  EXPECT_TRUE(indentCase->isChecked());
  EXPECT_FALSE(indentCase->isEnabled());
  EXPECT_TRUE(Find<QComboBox>(*form, "cont_indent_cbo")->isEnabled());
  EXPECT_TRUE(note->isVisible());
  const QString team = QString::fromStdString(fs::canonical(Path("examples/.linewright.ini")).string());
  EXPECT_TRUE(note->text().startsWith("Project style: ")) << note->text().toStdString();
  EXPECT_EQ(note->property("tip").toString(), "The greyed options come from this file: " + team);
  EXPECT_EQ(form->CurrentOptions().indent, 3);
  EXPECT_FALSE(form->CurrentOptions().indentCase);

  // Format uses the project's style.
  SelectRows(Find<QListWidget>(*form, "List1"), {0});
  form->FormatCommand();
  ASSERT_TRUE(WaitFor([&] { return form->progressWindow() != nullptr && !form->running(); }));
  EXPECT_NE(ReadBytes(Path("examples/vb4/MainFrm.frm")).find("\r\n    Select Case mTotal\r\n        Case Is > 100000\r\n"),
            std::string::npos);
  form->progressWindow()->findChild<QPushButton*>("close_btn")->click();
  ASSERT_TRUE(WaitFor([&] { return form->progressWindow() == nullptr; }));

  // Another folder: the user's values come back.
  ASSERT_TRUE(form->OpenPath(QString::fromStdString(Path("examples/vb3"))));
  EXPECT_EQ(indent->currentText(), "3");
  EXPECT_TRUE(indent->isEnabled());
  EXPECT_FALSE(note->isVisible());
  form->close();
  EXPECT_NE(ReadBytes(services.iniFile).find("Indent=3\r\n"), std::string::npos) << ReadBytes(services.iniFile);
  EXPECT_EQ(ReadBytes(services.iniFile).find("IndentCase"), std::string::npos) << ReadBytes(services.iniFile);
}

TEST_F(MainFormTest, AProjectStyleFileThatCannotBeUsedStopsFormat) {
  fs::create_directory(Path(".git"));
  WriteBytes(Path("examples/vb4/.linewright.ini"), "[Style]\r\nCommentColumn=5\r\n");
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));  // the project loads; the message says why its style is not used
  const std::string team = fs::canonical(Path("examples/vb4/.linewright.ini")).string();
  const std::string problem = team + ": CommentColumn=5 is not 0, -1 (keep) or a column from 20 to 120";
  ASSERT_EQ(messages.failures, std::vector<std::string>{problem});
  EXPECT_TRUE(Find<QLabel>(*form, "style_file_lbl")->text().startsWith("Not used: "));
  EXPECT_TRUE(Find<QComboBox>(*form, "comment_col_cbo")->isEnabled());

  SelectRows(Find<QListWidget>(*form, "List1"), {1});
  form->FormatCommand();
  EXPECT_EQ(messages.failures, (std::vector<std::string>{problem, problem}));
  EXPECT_FALSE(form->running());
  EXPECT_EQ(ReadBytes(Path("examples/vb4/Orders.bas")), ReadBytes(std::string(LW_EXAMPLES_DIR) + "/vb4/Orders.bas"));

  // Mended while the project is loaded: the next Format reads it again.
  WriteBytes(Path("examples/vb4/.linewright.ini"), "[Style]\r\nCommentColumn=40\r\n");
  form->FormatCommand();
  ASSERT_TRUE(WaitFor([&] { return form->progressWindow() != nullptr && !form->running(); }));
  EXPECT_EQ(messages.failures.size(), 2u);
  EXPECT_EQ(Find<QComboBox>(*form, "comment_col_cbo")->currentText(), "40");
}

TEST_F(MainFormTest, TheTitleKeepsItsWindows1252Bytes) {
  struct Case {
    const char* name;
    std::string stored;
    const char* typed;  // nullptr: left as it is
    std::string saved;
  };
  const Case cases[] = {
      {"untouched", "M\xFCller", nullptr, "M\xFCller"},
      {"typed", "", "M\u00FCller \u20AC", "M\xFCller \x80"},
      {"a character the code page lacks", "", "\u4E2D x", "? x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(services.iniFile, "[Options]\r\nProjectTitle=" + c.stored + "\r\n");
    auto form = Open();
    EXPECT_EQ(Find<QLineEdit>(*form, "Text1")->text(), QString::fromStdString(c.stored.empty() ? "" : "M\u00FCller"));
    if (c.typed != nullptr) Find<QLineEdit>(*form, "Text1")->setText(QString::fromUtf8(c.typed));
    form->close();
    EXPECT_NE(ReadBytes(services.iniFile).find("ProjectTitle=" + c.saved + "\r\n"), std::string::npos)
        << ReadBytes(services.iniFile);
  }
}

TEST_F(MainFormTest, TheSourceCodePageIsAnOptionOfItsOwn) {
  WriteBytes(services.iniFile, "[Options]\r\nCodePage=932\r\n");
  auto form = Open();
  auto* pages = Find<QComboBox>(*form, "code_page_cbo");
  // Every code page, then Automatic.
  EXPECT_EQ(pages->count(), static_cast<int>(SourceCodePages().size()) + 1);
  EXPECT_EQ(pages->itemData(pages->count() - 1).toInt(), AutoCodePage);
  EXPECT_EQ(pages->currentData().toInt(), 932);
  EXPECT_EQ(form->CurrentOptions().codePage, 932);
  pages->setCurrentIndex(pages->findData(65001));
  form->close();
  EXPECT_NE(ReadBytes(services.iniFile).find("CodePage=65001\r\n"), std::string::npos) << ReadBytes(services.iniFile);

  // A first run shows the default, and a file written from it holds no
  // key of its own for it.
  fs::remove(services.iniFile);
  auto fresh = Open();
  EXPECT_EQ(Find<QComboBox>(*fresh, "code_page_cbo")->currentData().toInt(), DefaultCodePage);
  fresh->close();
  EXPECT_EQ(ReadBytes(services.iniFile).find("CodePage"), std::string::npos);
}

// Automatic reads a project's names in the code page detected in the project
// file, and is kept as "auto".
TEST_F(MainFormTest, AutomaticReadsTheNamesInTheCodePageOfTheProjectFile) {
  fs::create_directories(Path("jp"));
  // Form=アプリ.frm, titled 販売管理システム.
  WriteBytes(Path("jp/Jp.vbp"), "Form=\x83\x41\x83\x76\x83\x8A.frm\r\nTitle=\"\x94\xCC\x94\x84\x8A\xC7\x97\x9D\x83\x56"
                                "\x83\x58\x83\x65\x83\x80\"\r\n");
  WriteBytes(Path("jp/\u30A2\u30D7\u30EA.frm"), "Sub A ()\r\nx = 1\r\nEnd Sub\r\n");
  WriteBytes(services.iniFile, "[Options]\r\nCodePage=auto\r\n");
  auto form = Open();
  auto* pages = Find<QComboBox>(*form, "code_page_cbo");
  EXPECT_EQ(pages->currentData().toInt(), AutoCodePage);
  ASSERT_TRUE(form->OpenPath(QString::fromStdString(Path("jp/Jp.vbp"))));
  auto* list = Find<QListWidget>(*form, "List1");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("form=\u30A2\u30D7\u30EA.frm"));
  EXPECT_FALSE(list->item(0)->toolTip().contains("cannot")) << list->item(0)->toolTip().toStdString();
  EXPECT_EQ(form->CurrentOptions().codePage, AutoCodePage);
  // Windows-1252 reads other letters.
  pages->setCurrentIndex(pages->findData(1252));
  emit pages->activated(pages->currentIndex());
  EXPECT_NE(list->item(0)->text(), QString::fromUtf8("form=\u30A2\u30D7\u30EA.frm"));
  pages->setCurrentIndex(pages->findData(AutoCodePage));
  emit pages->activated(pages->currentIndex());
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("form=\u30A2\u30D7\u30EA.frm"));
  form->close();
  EXPECT_NE(ReadBytes(services.iniFile).find("CodePage=auto\r\n"), std::string::npos) << ReadBytes(services.iniFile);
}

TEST_F(MainFormTest, SizeBoxesStepFromTheValueTheyShow) {
  WriteBytes(services.iniFile, "[Options]\r\nHeaderSize=10\r\nCodeSize=72\r\n");
  auto form = Open();
  auto* header = Find<QComboBox>(*form, "hdr_size_cbo");
  EXPECT_EQ(header->currentText(), "10");
  QTest::keyClick(header, Qt::Key_Down);
  EXPECT_EQ(header->currentText(), "11");
  EXPECT_EQ(Find<QComboBox>(*form, "code_size_cbo")->currentText(), "72");  // not in the list, still shown
  form->close();
  const std::string ini = ReadBytes(services.iniFile);
  EXPECT_NE(ini.find("HeaderSize=11\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CodeSize=72\r\n"), std::string::npos) << ini;
}

TEST_F(MainFormTest, AnOptionsFileThatCannotBeWrittenIsSkippedSilently) {
  WriteBytes(Path("file"), "x");
  services.iniFile = Path("file/kavro.ini");  // below a file: never writable
  auto form = Open();
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(messages.failures.empty());
  EXPECT_TRUE(messages.refusals.empty());
}

TEST_F(MainFormTest, LoadsAProjectAndEmptiesTheListWhenTheDirectoryChanges) {
  auto form = Open();
  auto* list = Find<QListWidget>(*form, "List1");
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "form=mainfrm.frm");
  EXPECT_EQ(list->item(1)->text(), "module=orders; orders.bas");
  EXPECT_TRUE(list->selectedItems().isEmpty());
  for (const char* name : {"cmdsearch", "print_btn_0", "print_btn_1"}) {
    EXPECT_TRUE(Find<QPushButton>(*form, name)->isEnabled()) << name;
  }
  Find<QPushButton>(*form, "sel_all_btn")->click();
  EXPECT_EQ(list->selectedItems().size(), 3);
  Find<QPushButton>(*form, "clr_all_btn")->click();
  EXPECT_TRUE(list->selectedItems().isEmpty());

  // Another directory: the list empties and the commands go off.
  Find<DirectoryList>(*form, "dirList")->setPath(QString::fromStdString(Path("examples/vb3")));
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(Find<QPushButton>(*form, "cmdsearch")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(*form, "print_btn_0")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(*form, "setup_btn")->isEnabled());

  // A double-click with no file selected refuses and keeps the list.
  ASSERT_TRUE(form->OpenPath(QString::fromStdString(Path("examples/vb3/TALLY.MAK"))));
  EXPECT_EQ(list->count(), 2);
  Find<FileList>(*form, "filList")->setCurrentRow(-1);
  emit Find<FileList>(*form, "filList")->doubleClicked();
  EXPECT_EQ(messages.refusals, std::vector<std::string>{"No MAK/VBP file selected!"});
  EXPECT_EQ(list->count(), 2);
}

TEST_F(MainFormTest, DropsOnTheListLoadTheProject) {
  auto form = Open();
  auto* list = Find<QListWidget>(*form, "List1");
  auto drop = [&](QMimeData* data) {
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &dropped);
    return dropped.isAccepted();
  };

  // From a file manager: a project file loads, with its directory shown.
  QMimeData fromFileManager;
  fromFileManager.setUrls({QUrl::fromLocalFile(Vb4Project())});
  EXPECT_TRUE(drop(&fromFileManager));
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(Find<FileList>(*form, "filList")->selectedFileName(), "OrderDesk.vbp");

  // A group loads like one chosen in the file list.
  QMimeData group;
  group.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("examples/vb6/Inventory.vbg")))});
  EXPECT_TRUE(drop(&group));
  EXPECT_EQ(Find<FileList>(*form, "filList")->selectedFileName(), "Inventory.vbg");
  EXPECT_EQ(list->count(), 7);

  // A source loads the one project of its folder that names it.
  QMimeData source;
  source.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("examples/vb4/Orders.bas")))});
  EXPECT_TRUE(drop(&source));
  EXPECT_EQ(Find<FileList>(*form, "filList")->selectedFileName(), "OrderDesk.vbp");
  EXPECT_EQ(list->count(), 3);
  EXPECT_TRUE(messages.refusals.empty());

  // A source that no project of its folder names, or that two do, is
  // refused with the reason; the list stays.
  WriteBytes(Path("examples/vb4/Stray.bas"), "Sub A()\r\nEnd Sub\r\n");
  source.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("examples/vb4/Stray.bas")))});
  EXPECT_TRUE(drop(&source));
  ASSERT_EQ(messages.refusals.size(), 1u);
  EXPECT_EQ(messages.refusals[0], "No project in " + Path("examples/vb4") + " names Stray.bas.");
  EXPECT_EQ(list->count(), 3);
  WriteBytes(Path("examples/vb4/Copy.vbp"), "Module=Orders; orders.bas\r\n");
  source.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("examples/vb4/Orders.bas")))});
  EXPECT_TRUE(drop(&source));
  ASSERT_EQ(messages.refusals.size(), 2u);
  EXPECT_EQ(messages.refusals[1], "Orders.bas is named by 2 projects in " + Path("examples/vb4") +
                                      ": Copy.vbp and OrderDesk.vbp. Drop the one to load.");

  // Anything else from outside is refused and changes nothing.
  QMimeData textFile;
  WriteBytes(Path("examples/vb4/notes.txt"), "notes\r\n");
  textFile.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("examples/vb4/notes.txt")))});
  EXPECT_FALSE(drop(&textFile));
  EXPECT_EQ(list->count(), 3);

  // From the file list: the project selected there loads, whatever the drag carried.
  Find<DirectoryList>(*form, "dirList")->setPath(QString::fromStdString(Path("examples/vb3")));
  ASSERT_EQ(list->count(), 0);
  ASSERT_TRUE(Find<FileList>(*form, "filList")->selectFile("TALLY.MAK"));
  QMimeData fromFileList;
  fromFileList.setData(FileList::DragMimeType(), QByteArray());
  EXPECT_TRUE(drop(&fromFileList));
  EXPECT_EQ(list->count(), 2);
}

// A loaded project is named in the title; entries whose file is missing are
// greyed with the reason as their tip, and the status line counts them.
TEST_F(MainFormTest, MissingFilesAreMarkedAndCounted) {
  fs::remove(Path("examples/vb4/Report.bas"));
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  EXPECT_EQ(form->windowTitle(), "OrderDesk.vbp - Linewright");
  auto* list = Find<ProjectList>(*form, "List1");
  ASSERT_EQ(list->count(), 3);
  int marked = 0;
  for (int row = 0; row < list->count(); ++row) {
    const QString tip = list->item(row)->data(Qt::ToolTipRole).toString();
    if (list->item(row)->text().contains(QLatin1String("report.bas"))) {
      EXPECT_EQ(tip, QString::fromStdString("file not found: " + Path("examples/vb4/report.bas")));
      EXPECT_EQ(list->item(row)->foreground().color(), list->palette().color(QPalette::Disabled, QPalette::Text));
      ++marked;
    } else {
      EXPECT_EQ(tip, list->item(row)->text());
      EXPECT_TRUE(list->Problem(row).isEmpty());
    }
  }
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(Find<QLabel>(*form, "status_lbl")->text(), "1 of 3 files not found");
  EXPECT_TRUE(messages.failures.empty()) << "a missing file is shown, not a box";

  // A directory without a project: no name, no count.
  Find<DirectoryList>(*form, "dirList")->setPath(QString::fromStdString(Path("examples/vb3")));
  EXPECT_EQ(form->windowTitle(), "Linewright");
  EXPECT_TRUE(Find<QLabel>(*form, "status_lbl")->text().isEmpty());
  EXPECT_FALSE(Find<QPushButton>(*form, "sel_all_btn")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(*form, "clr_all_btn")->isEnabled());
  ASSERT_TRUE(form->OpenPath(QString::fromStdString(Path("examples/vb3/TALLY.MAK"))));
  EXPECT_EQ(Find<QLabel>(*form, "status_lbl")->text(), "2 files");
  EXPECT_TRUE(Find<QPushButton>(*form, "sel_all_btn")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(*form, "clr_all_btn")->isEnabled());
}

// A group's listings name each member's own project in their headers, not
// the group.
TEST_F(MainFormTest, AGroupMembersHeaderNamesItsOwnProject) {
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(QString::fromStdString(Path("examples/vb6/Inventory.vbg"))));
  auto* list = Find<QListWidget>(*form, "List1");
  list->clearSelection();
  for (int row = 0; row < list->count(); ++row) {
    const QString text = list->item(row)->text();
    if (text.contains(QLatin1String("modmain.bas")) || text.contains(QLatin1String("ctlgrid.ctl"))) {
      list->item(row)->setSelected(true);
    }
  }
  form->PrintCommand(PrintMode::Print);
  std::string headers;
  for (const HeldPage& page : output.pages) {
    for (const TextRun& run : page.runs) {
      if (run.text.find(".vb") != std::string::npos) headers += run.text + "\n";
    }
  }
  EXPECT_NE(headers.find("(Inventory.vbp)"), std::string::npos) << headers;
  EXPECT_NE(headers.find("(GridCtl.vbp)"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("Inventory.vbg"), std::string::npos) << headers;
}

// Without a mouse: Enter or Space on a project file loads it, and one Alt+X
// (the menu item and the button share the key) closes the window.
TEST_F(MainFormTest, AProjectLoadsByKeyboardAndOneAltXExits) {
  auto form = Open();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  auto* files = Find<FileList>(*form, "filList");
  auto* list = Find<QListWidget>(*form, "List1");
  struct Case {
    const char* dir;
    const char* file;
    Qt::Key key;
    int entries;
  };
  const Case cases[] = {{"examples/vb4", "OrderDesk.vbp", Qt::Key_Return, 3}, {"examples/vb3", "TALLY.MAK", Qt::Key_Space, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Find<DirectoryList>(*form, "dirList")->setPath(QString::fromStdString(Path(c.dir)));
    ASSERT_TRUE(files->selectFile(QString::fromUtf8(c.file)));
    files->setFocus();
    QTest::keyClick(files, c.key);
    EXPECT_EQ(list->count(), c.entries);
  }
  QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return !form->isVisible(); }));
}

TEST_F(MainFormTest, CommandsRefuseWithTheirMessages) {
  struct Case {
    const char* name;
    bool load;
    std::vector<int> rows;
    const char* button;
    const char* message;
  };
  const Case cases[] = {
      {"print, empty list", false, {}, "print_btn_0", "There are no files to print!"},
      {"print, nothing selected", true, {}, "print_btn_0", "Select files to print!"},
      {"preview, nothing selected", true, {}, "print_btn_1", "Select files to print!"},
      {"preview, two selected", true, {0, 2}, "print_btn_1", "Cannot preview more than one file!"},
      {"format, nothing selected", true, {}, "cmdsearch", "Select files to print!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.refusals.clear();
    auto form = Open();
    if (c.load) {
      ASSERT_TRUE(form->OpenPath(Vb4Project()));
    }
    auto* list = Find<QListWidget>(*form, "List1");
    list->clearSelection();
    for (int row : c.rows) list->item(row)->setSelected(true);
    auto* button = Find<QPushButton>(*form, c.button);
    if (button->isEnabled()) {
      button->click();
    } else if (std::string(c.button) == "cmdsearch") {
      form->FormatCommand();
    } else {
      form->PrintCommand(std::string(c.button) == "print_btn_0" ? PrintMode::Print : PrintMode::Preview);
    }
    EXPECT_TRUE(WaitFor([&] { return !messages.refusals.empty(); }));
    EXPECT_EQ(messages.refusals, std::vector<std::string>{c.message});
    EXPECT_TRUE(output.events.empty());
    EXPECT_EQ(form->progressWindow(), nullptr);
  }
}

TEST_F(MainFormTest, PrintSendsEachSelectedEntryAsItsOwnDocumentInListOrder) {
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {2, 0});
  Find<QPushButton>(*form, "print_btn_0")->click();
  EXPECT_EQ(Documents(), (std::vector<std::string>{"MainFrm.frm", "Report.bas"}));
  EXPECT_EQ(output.events.back(), "end");
  EXPECT_TRUE(messages.failures.empty());
  EXPECT_TRUE(Find<QPushButton>(*form, "print_btn_0")->isEnabled());  // on again afterwards
}

// A printer set up to write a PDF file gets every listing of the command in
// that one file, with an outline; the window's own printer stays as it was.
TEST_F(MainFormTest, PrintToAPdfFileWritesOneFileWithAnOutline) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = m_dir.path() + "/desk.pdf";
  printer.setOutputFileName(QString::fromStdString(pdf));
  services.printer = &printer;
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {0, 1, 2});
  Find<QPushButton>(*form, "print_btn_0")->click();
  EXPECT_TRUE(messages.failures.empty()) << ::testing::PrintToString(messages.failures);
  EXPECT_TRUE(output.events.empty());
  const std::string bytes = ReadBytes(pdf);
  EXPECT_TRUE(bytes.starts_with("%PDF"));
  for (const char* title : {"/Title (MainFrm.frm)", "/Title (Orders.bas)", "/Title (Report.bas)", "/Outlines"}) {
    EXPECT_NE(bytes.find(title), std::string::npos) << title;
  }
  // Afterwards the engine prints to the window's printer again.
  EXPECT_EQ(&services.engine->Output(), &output);
}

TEST_F(MainFormTest, APrintThatFailsSaysWhyAndTheOtherFilesStillPrint) {
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  fs::remove(Path("examples/vb4/MainFrm.frm"));
  SelectRows(Find<QListWidget>(*form, "List1"), {0, 1});
  Find<QPushButton>(*form, "print_btn_0")->click();
  ASSERT_EQ(messages.failures.size(), 1u);
  EXPECT_NE(messages.failures[0].find("Cannot print MainFrm.frm"), std::string::npos) << messages.failures[0];
  EXPECT_EQ(Documents(), std::vector<std::string>{"Orders.bas"});
}

// Every file is tried; the failures that share a reason make one message.
TEST_F(MainFormTest, APrinterThatFailsIsReportedOnceForTheWholeCommand) {
  output.failBegin = true;
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {0, 1, 2});
  Find<QPushButton>(*form, "print_btn_0")->click();
  ASSERT_EQ(messages.failures.size(), 1u);
  EXPECT_EQ(messages.failures[0],
            "Cannot print MainFrm.frm, Orders.bas and Report.bas:\nQueue: cannot open the printer: refused");
  EXPECT_EQ(Documents(), (std::vector<std::string>{"MainFrm.frm", "Orders.bas", "Report.bas"}));
}

TEST_F(MainFormTest, ListingsWithCharactersTheFontsLackSaySoOncePerCommand) {
  measurer.lacksNonAscii = true;
  WriteBytes(Path("examples/vb4/Orders.bas"), "' Gr\xFC\xDF" "e\r\nx = 1\r\n' \xE9t\xE9\r\n");
  WriteBytes(Path("examples/vb4/Report.bas"), "' \xE9t\xE9\r\n");
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {0, 1, 2});
  Find<QPushButton>(*form, "print_btn_0")->click();
  EXPECT_EQ(messages.notes, std::vector<std::string>{"The chosen fonts lack characters of Orders.bas and Report.bas; "
                                                     "they print in a fallback font."});
  // Printed all the same.
  EXPECT_EQ(Documents(), (std::vector<std::string>{"MainFrm.frm", "Orders.bas", "Report.bas"}));
}

TEST_F(MainFormTest, PreviewShowsTheListingInThePreviewWindow) {
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {1});
  QString page;
  bool wasPreview = false;
  OnModal(form.get(), [&](QWidget* modal) {
    wasPreview = modal->objectName() == "vsview";
    if (auto* label = modal->findChild<QLabel*>("page_lbl")) page = label->text();
    modal->close();
  });
  Find<QPushButton>(*form, "print_btn_1")->click();
  EXPECT_TRUE(wasPreview);
  EXPECT_TRUE(page.startsWith("Page 1 of ")) << page.toStdString();
  EXPECT_TRUE(output.events.empty());  // nothing went to the printer
}

TEST_F(MainFormTest, FormattingShowsItsLogAndTheMainWindowWaitsForIt) {
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  auto* list = Find<QListWidget>(*form, "List1");
  SelectRows(list, {0, 1});
  Find<QPushButton>(*form, "cmdsearch")->click();
  ASSERT_TRUE(WaitFor([&] { return form->progressWindow() != nullptr && !form->running(); }));
  ProgressWindow* progress = form->progressWindow();
  EXPECT_EQ(progress->windowTitle(), "Format Progress");
  EXPECT_FALSE(form->isEnabled());
  auto* log = progress->findChild<QListWidget*>("List1");
  ASSERT_NE(log, nullptr);
  QStringList lines;
  for (int i = 0; i < log->count(); ++i) lines << log->item(i)->text();
  EXPECT_EQ(lines.join('|').toStdString(), QStringList({"Processing MainFrm.frm", "Renaming MainFrm.frm", "Renaming MainFrm.@$@",
                                "Processing Orders.bas", "Renaming Orders.bas", "Renaming Orders.@$@",
                                "Processing Completed!", "Files formatted: 2", "Files with nesting errors: 0",
                                "Files skipped: 0"}).join('|').toStdString());
  EXPECT_EQ(log->currentRow(), log->count() - 1);
  EXPECT_TRUE(fs::exists(Path("examples/vb4/MainFrm.fr!")));
  EXPECT_TRUE(fs::exists(Path("examples/vb4/Orders.ba!")));
  EXPECT_FALSE(fs::exists(Path("examples/vb4/Report.ba!")));
  EXPECT_TRUE(list->selectedItems().isEmpty());  // a run deselects its entries

  // The log closes back to the main window.
  progress->findChild<QPushButton*>("close_btn")->click();
  EXPECT_TRUE(WaitFor([&] { return form->progressWindow() == nullptr; }));
  EXPECT_TRUE(form->isEnabled());
}

// The log's last lines count the files formatted, those with nesting
// errors and those skipped.
TEST_F(MainFormTest, TheLogEndsWithWhatTheRunCameTo) {
  WriteBytes(Path("examples/vb4/Orders.bas"), std::string("x\0y\r\n", 5));
  WriteBytes(Path("examples/vb4/Report.bas"), "Sub A ()\r\nIf x Then\r\nEnd Sub\r\n");
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {0, 1, 2});
  Find<QPushButton>(*form, "cmdsearch")->click();
  ASSERT_TRUE(WaitFor([&] { return form->progressWindow() != nullptr && !form->running(); }));
  auto* log = form->progressWindow()->findChild<QListWidget*>("List1");
  QStringList last;
  for (int i = log->count() - 4; i < log->count(); ++i) last << log->item(i)->text();
  EXPECT_EQ(last, QStringList({"Processing Completed!", "Files formatted: 2", "Files with nesting errors: 1",
                               "Files skipped: 1"}));
  form->progressWindow()->findChild<QPushButton*>("close_btn")->click();
}

// A group: its projects' members in one list, each entry found below the
// group's folder; a project of it that is missing is said, the rest listed.
TEST_F(MainFormTest, AGroupListsAndFormatsTheMembersOfAllItsProjects) {
  fs::create_directory(Path(".git"));
  const std::string group = Path("examples/vb6/Inventory.vbg");
  WriteBytes(group, ReadBytes(group) + "Project=Gone\\Gone.vbp\r\n");
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(QString::fromStdString(group)));
  ASSERT_EQ(messages.failures.size(), 1u);
  EXPECT_NE(messages.failures[0].find("Gone.vbp: cannot locate project"), std::string::npos) << messages.failures[0];
  auto* list = Find<QListWidget>(*form, "List1");
  QStringList shown;
  for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
  EXPECT_EQ(shown.join('|').toStdString(),
            "class=cstock; app\\cstock.cls|form=app\\frmmain.frm|module=modmain; app\\modmain.bas|"
            "userdocument=app\\docstock.dob|class=ccell; controls\\ccell.cls|propertypage=controls\\ppgrid.pag|"
            "usercontrol=controls\\ctlgrid.ctl");

  Find<QPushButton>(*form, "sel_all_btn")->click();
  form->FormatCommand();
  ASSERT_TRUE(WaitFor([&] { return form->progressWindow() != nullptr && !form->running(); }));
  for (const char* backup : {"App/cStock.cl!", "App/frmMain.fr!", "App/modMain.ba!", "App/docStock.do!",
                             "Controls/cCell.cl!", "Controls/ppGrid.pa!", "Controls/ctlGrid.ct!"}) {
    EXPECT_TRUE(fs::exists(Path("examples/vb6/") + backup)) << backup;
  }
  EXPECT_NE(ReadBytes(Path("examples/vb6/Controls/ppGrid.pag")).find("\r\n  For Each grid In SelectedControls\r\n"),
            std::string::npos);
}

// Names a project holds in Windows-1252 bytes are shown as that code page
// reads them, and found on a disk that holds them in UTF-8 capitals.
TEST_F(MainFormTest, NamesAreShownAndFoundInTheChosenCodePage) {
  fs::create_directories(Path("es"));
  WriteBytes(Path("es/Ventas.vbp"), "Module=M\xF3" "dulo1; M\xF3" "dulo1.bas\r\n");
  WriteBytes(Path("es/M\u00D3DULO1.BAS"), "Sub A ()\r\nx = 1\r\nEnd Sub\r\n");
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(QString::fromStdString(Path("es/Ventas.vbp"))));
  auto* list = Find<QListWidget>(*form, "List1");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("module=m\u00F3dulo1; m\u00F3dulo1.bas"));

  // Another code page reads other letters; the selection stays.
  list->item(0)->setSelected(true);
  auto* pages = Find<QComboBox>(*form, "code_page_cbo");
  pages->setCurrentIndex(pages->findData(1251));
  emit pages->activated(pages->currentIndex());
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("module=m\u0443dulo1; m\u0443dulo1.bas"));
  EXPECT_TRUE(list->item(0)->isSelected());
  pages->setCurrentIndex(pages->findData(1252));
  emit pages->activated(pages->currentIndex());

  form->FormatCommand();
  ASSERT_TRUE(WaitFor([&] { return form->progressWindow() != nullptr && !form->running(); }));
  auto* log = form->progressWindow()->findChild<QListWidget*>("List1");
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->item(0)->text(), QString::fromUtf8("Processing M\u00D3DULO1.BAS"));
  EXPECT_EQ(ReadBytes(Path("es/M\u00D3DULO1.BAS")), "Sub A ()\r\n  x = 1\r\nEnd Sub\r\n");
}

TEST_F(MainFormTest, FontButtonsExchangeTheNameWithTheFontPicker) {
  auto form = Open();
  auto* button = Find<QPushButton>(*form, "font_btn_1");
  // Select: the picked family, its caption cut to 15 characters.
  OnModal(form.get(), [](QWidget* picker) {
    auto* names = picker->findChild<QComboBox*>("name_list");
    names->setCurrentIndex(names->findText("DejaVu Sans Mono"));
    picker->findChild<QPushButton*>("btn_0")->click();
  });
  button->click();
  EXPECT_EQ(button->text(), "DejaVu Sans Mon");
  EXPECT_EQ(form->CurrentOptions().codeFont, "DejaVu Sans Mono");
  // Cancel: nothing changes.
  OnModal(form.get(), [](QWidget* picker) {
    auto* names = picker->findChild<QComboBox*>("name_list");
    names->setCurrentIndex(0);
    picker->findChild<QPushButton*>("btn_1")->click();
  });
  button->click();
  EXPECT_EQ(button->text(), "DejaVu Sans Mon");
  EXPECT_EQ(form->CurrentOptions().codeFont, "DejaVu Sans Mono");
}

TEST_F(MainFormTest, HelpKeyAndMenuShowTheTopicOfWhereTheUserIs) {
  auto form = Open();
  QTest::keyClick(Find<QWidget>(*form, "Text1"), Qt::Key_F1);
  EXPECT_EQ(viewer.shown, std::vector<std::string>{"topic-40"});

  struct Item {
    const char* name;
    const char* topic;
  };
  const Item items[] = {{"m_help", "topic-220"}, {"m_quit", "topic-230"}, {"M_about", "topic-40"}};
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    viewer.shown.clear();
    form->menuBar()->setActiveAction(MenuItem(*form, item.name));
    QTest::keyClick(form->menuBar(), Qt::Key_F1);
    EXPECT_EQ(viewer.shown, std::vector<std::string>{item.topic});
    form->menuBar()->setActiveAction(nullptr);
  }

  viewer.shown.clear();
  MenuItem(*form, "m_help")->trigger();
  EXPECT_EQ(viewer.shown, std::vector<std::string>{"contents"});

  // A help file that cannot be shown says why; nothing else changes.
  fs::remove(Path("kavro.html"));
  QTest::keyClick(Find<QWidget>(*form, "Text1"), Qt::Key_F1);
  ASSERT_EQ(messages.failures.size(), 1u);
  EXPECT_NE(messages.failures[0].find("the help file is missing"), std::string::npos) << messages.failures[0];
  EXPECT_TRUE(form->isVisible());
}

TEST_F(MainFormTest, EachWindowsHelpKeyShowsItsTopic) {
  auto form = Open();
  PreviewWindow preview(engine, nullptr, messages, form.get());
  FontPicker picker(form.get());
  ProgressWindow progress(Path("examples/vb4"), messages, nullptr);
  const std::pair<QWidget*, const char*> windows[] = {
      {form->findChild<QWidget*>("dirList"), "topic-40"},
      {preview.findChild<QWidget*>("Text1"), "topic-4333"},
      {progress.findChild<QWidget*>("List1"), "topic-4343"},
      {picker.findChild<QWidget*>("name_list"), "topic-4353"},  // opened from the main window
      // The formatting options: the frame's topic, and one for each style.
      {form->findChild<QWidget*>("indent_cbo"), "topic-4363"},
      {form->findChild<QWidget*>("case_indent_chk"), "topic-4364"},
      {form->findChild<QWidget*>("cont_indent_cbo"), "topic-4365"},
      {form->findChild<QWidget*>("directive_col_chk"), "topic-4366"},
      {form->findChild<QWidget*>("comment_col_cbo"), "topic-4367"},
  };
  for (const auto& [widget, topic] : windows) {
    SCOPED_TRACE(topic);
    ASSERT_NE(widget, nullptr);
    viewer.shown.clear();
    QTest::keyClick(widget, Qt::Key_F1);
    EXPECT_EQ(viewer.shown, std::vector<std::string>{topic});
  }
}

TEST_F(MainFormTest, CancelInThePrintingWindowStopsThePrintCommand) {
  std::string longModule;
  for (int i = 0; i < 1000; ++i) longModule += "x = " + std::to_string(i) + "\r\n";
  WriteBytes(Path("examples/vb4/Orders.bas"), longModule);
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {1, 2});
  QString caption;
  OnModal(form.get(), [&caption](QWidget* printing) {
    caption = printing->windowTitle() + " " + printing->findChild<QLabel*>("name_lbl")->text();
    printing->findChild<QPushButton*>("cancel_btn")->click();
  });
  Find<QPushButton>(*form, "print_btn_0")->click();
  EXPECT_EQ(caption, "Printing Orders.bas");
  ASSERT_FALSE(output.events.empty());
  EXPECT_EQ(output.events.back(), "abandon");
  EXPECT_EQ(Documents(), std::vector<std::string>{"Orders.bas"});  // report.bas is not started
  EXPECT_TRUE(messages.failures.empty());  // the user's own cancel needs no message
  EXPECT_TRUE(Find<QPushButton>(*form, "print_btn_0")->isEnabled());

  // A later print that fails still says why.
  fs::remove(Path("examples/vb4/Report.bas"));
  SelectRows(Find<QListWidget>(*form, "List1"), {2});
  Find<QPushButton>(*form, "print_btn_0")->click();
  ASSERT_EQ(messages.failures.size(), 1u);
  EXPECT_NE(messages.failures[0].find("Cannot print Report.bas"), std::string::npos) << messages.failures[0];
}

TEST_F(MainFormTest, ADriveThatCannotBeReadLeavesTheBrowserWhereItWas) {
  auto form = Open();
  auto* drives = Find<DriveList>(*form, "drvList");
  drives->setVolumeSource([this] {
    return QList<DriveList::Volume>{{"/", "", true}, {QString::fromStdString(Path("gone")), "USB", true}};
  });
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  const QString before = Find<DirectoryList>(*form, "dirList")->path();
  emit drives->driveChosen(QString::fromStdString(Path("gone")));  // no medium
  EXPECT_EQ(Find<DirectoryList>(*form, "dirList")->path(), before);
  EXPECT_EQ(drives->drive(), "/");
  EXPECT_EQ(Find<QListWidget>(*form, "List1")->count(), 3);
  EXPECT_TRUE(messages.failures.empty());
  EXPECT_TRUE(messages.refusals.empty());
}

// Printer Setup chooses where listings go: one of the system's printers
// or "PDF files" in a folder; the choice is kept in the options file.
TEST_F(MainFormTest, PrinterSetupChoosesAPrinterOrPdfFilesInAFolder) {
  QPrinter printer;
  services.printer = &printer;
  auto form = Open();
  const std::string folder = m_dir.path() + "/listings";
  struct Step {
    const char* name;
    QString folderTyped;  // into pdf_folder_txt, with "PDF files" chosen
    bool ok;
    std::string expected;  // PdfFolder afterwards
    std::size_t refusals;
  };
  const Step steps[] = {
      {"cancelled", QString::fromStdString(folder), false, "", 0},
      {"no folder is refused", "  ", true, "", 1},
      {"a folder", QString::fromStdString(folder), true, folder, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    QStringList entries;
    OnModal(form.get(), [&](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "Printer Setup");
      auto* list = dialog->findChild<QListWidget*>("printer_list");
      for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
      list->setCurrentRow(list->count() - 1);
      dialog->findChild<QLineEdit*>("pdf_folder_txt")->setText(step.folderTyped);
      if (!step.ok) {
        dialog->findChild<QPushButton*>("cancel_btn")->click();
        return;
      }
      dialog->findChild<QPushButton*>("ok_btn")->click();
      if (dialog->isVisible()) dialog->findChild<QPushButton*>("cancel_btn")->click();  // refused: leave it
    });
    Find<QPushButton>(*form, "setup_btn")->click();
    EXPECT_EQ(entries.back(), "PDF files");
    EXPECT_EQ(form->CurrentOptions().pdfFolder, step.expected);
    EXPECT_EQ(messages.refusals.size(), step.refusals);
  }
  form->close();
  EXPECT_NE(ReadBytes(services.iniFile).find("PdfFolder=" + folder + "\r\n"), std::string::npos);
}

// With "PDF files", Print writes a PDF per file into the folder as the
// command line names them, and says where; nothing goes to the printer.
TEST_F(MainFormTest, PrintToPdfFilesWritesOneFilePerListingAndSaysWhere) {
  const std::string folder = m_dir.path() + "/out dir";
  WriteBytes(services.iniFile, "[Options]\r\nPdfFolder=" + folder + "\r\n");
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {0, 1, 2});
  Find<QPushButton>(*form, "print_btn_0")->click();
  EXPECT_TRUE(messages.failures.empty()) << ::testing::PrintToString(messages.failures);
  EXPECT_TRUE(output.events.empty());
  for (const char* file : {"MainFrm.frm.pdf", "Orders.bas.pdf", "Report.bas.pdf"}) {
    EXPECT_TRUE(ReadBytes(folder + "/" + file).starts_with("%PDF")) << file;
  }
  EXPECT_EQ(messages.notes, std::vector<std::string>{"Written to " + folder + ": 3 files."});
  EXPECT_EQ(messages.details, std::vector<std::string>{"MainFrm.frm.pdf\nOrders.bas.pdf\nReport.bas.pdf"});

  // A folder that cannot be made: said, and nothing printed.
  WriteBytes(m_dir.path() + "/blocked", "a file");
  OnModal(form.get(), [&](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("pdf_folder_txt")->setText(QString::fromStdString(m_dir.path() + "/blocked/sub"));
    dialog->findChild<QPushButton*>("ok_btn")->click();
  });
  Find<QPushButton>(*form, "setup_btn")->click();
  SelectRows(Find<QListWidget>(*form, "List1"), {1});
  Find<QPushButton>(*form, "print_btn_0")->click();
  ASSERT_EQ(messages.failures.size(), 1u);
  EXPECT_TRUE(messages.failures[0].starts_with("Cannot print:\n")) << messages.failures[0];
  EXPECT_FALSE(fs::exists(m_dir.path() + "/blocked/sub"));
}

// "PDF files" wins over a printer that the system's dialog left printing to
// a file: the listings go to the folder, and no empty book is reported.
TEST_F(MainFormTest, PdfFilesWinOverAPrinterThatPrintsToAFile) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string book = m_dir.path() + "/desk.pdf";
  printer.setOutputFileName(QString::fromStdString(book));
  services.printer = &printer;
  const std::string folder = m_dir.path() + "/files";
  WriteBytes(services.iniFile, "[Options]\r\nPdfFolder=" + folder + "\r\n");
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {1});
  Find<QPushButton>(*form, "print_btn_0")->click();
  EXPECT_TRUE(messages.failures.empty()) << ::testing::PrintToString(messages.failures);
  EXPECT_TRUE(ReadBytes(folder + "/Orders.bas.pdf").starts_with("%PDF"));
  EXPECT_FALSE(fs::exists(book));
}

// The preview's Print All and Print Page write the listing, or the page, as
// a PDF file in the folder.
TEST_F(MainFormTest, PreviewPrintsToPdfFilesToo) {
  std::string longModule;
  for (int i = 0; i < 200; ++i) longModule += "x = " + std::to_string(i) + "\r\n";
  WriteBytes(Path("examples/vb4/Orders.bas"), longModule);
  const std::string folder = m_dir.path() + "/pdf";
  WriteBytes(services.iniFile, "[Options]\r\nPdfFolder=" + folder + "\r\n");
  auto form = Open();
  ASSERT_TRUE(form->OpenPath(Vb4Project()));
  SelectRows(Find<QListWidget>(*form, "List1"), {1});
  // A preview that prints nothing makes no folder.
  OnModal(form.get(), [](QWidget* preview) { preview->close(); });
  Find<QPushButton>(*form, "print_btn_1")->click();
  EXPECT_FALSE(fs::exists(folder));
  OnModal(form.get(), [&](QWidget* preview) {
    preview->findChild<QPushButton*>("btn_0")->click();  // all pages
    preview->findChild<QPushButton*>("btn_2")->click();  // the page on show
    preview->close();
  });
  Find<QPushButton>(*form, "print_btn_1")->click();
  EXPECT_TRUE(messages.failures.empty()) << ::testing::PrintToString(messages.failures);
  EXPECT_EQ(messages.notes, (std::vector<std::string>{"Written to " + folder + "/Orders.bas.pdf.",
                                                      "Written to " + folder + "/Orders.bas (page 1).pdf."}));
  EXPECT_TRUE(ReadBytes(folder + "/Orders.bas.pdf").starts_with("%PDF"));
  EXPECT_TRUE(ReadBytes(folder + "/Orders.bas (page 1).pdf").starts_with("%PDF"));
  EXPECT_TRUE(output.events.empty());
  EXPECT_EQ(&services.engine->Output(), &output);  // the engine prints to the printer again afterwards
}

TEST_F(MainFormTest, AboutShowsTheVersionAndTheTrademarkNote) {
  auto form = Open();
  MenuItem(*form, "M_about")->trigger();
  ASSERT_EQ(messages.notes.size(), 1u);
  const std::string& text = messages.notes[0];
  EXPECT_TRUE(text.starts_with(std::string("Version ") + LINEWRIGHT_VERSION + "\n\n")) << text;
  EXPECT_TRUE(text.ends_with("\n\nVisual Basic\u00ae is a registered trademark of the Microsoft Corporation.")) << text;
}

}  // namespace
}  // namespace lw
