#include "mainfrm/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QStatusBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "common/message_service.h"
#include "common/text.h"
#include "windows/help_tips.h"
#include "components/layout_engine.h"
#include "components/qt_outputs.h"
#include "help/help_access.h"
#include "mainfrm/directory_list.h"
#include "mainfrm/drive_list.h"
#include "mainfrm/file_list.h"
#include "mainfrm/format_run_thread.h"
#include "mainfrm/formatting_options_frame.h"
#include "mainfrm/project_list.h"
#include "mainfrm/window_place.h"
#include "mainfrm/window_print_observer.h"
#include "options/options_store.h"
#include "options/style_settings.h"
#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/file_system.h"
#include "print/print_run.h"
#include "printing/print_plan.h"
#include "project/command_refusals.h"
#include "project/entry_file.h"
#include "project/entry_presence.h"
#include "project/names_code_page.h"
#include "project/project_group.h"
#include "version.h"
#include "windows/display_text.h"
#include "windows/font_picker.h"
#include "windows/printer_setup_window.h"
#include "windows/program_picture.h"
#include "windows/size_box.h"
#include "windows/progress_window.h"
#include "windows/tip_button.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

// The content of the window in twips: every control of the layout lies
// inside it with a small margin, and a row below for the code page of the
// sources.
constexpr int ContentWidth = 9480;
constexpr int ContentHeight = 6690;

constexpr std::string_view ProjectPattern = "*.mak;*.vbp;*.vbg";
constexpr std::string_view Trademark = "Visual Basic\u00ae is a registered trademark of the Microsoft Corporation.";
constexpr int FontCaptionLength = 15;

QString FontCaption(const std::string& name) {
  return DisplayText(name).left(FontCaptionLength);
}

}  // namespace

MainForm::MainForm(MainFormServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)) {
  setObjectName(QStringLiteral("main_form"));
  setWindowTitle(DisplayText(ApplicationTitle));
  setProperty("helpTopic", HelpTopicMainWindow);
  BuildMenu();
  BuildControls();
  SetTabOrder();

  // The browser starts at the process's current directory; the directory
  // list's change points the drive and file lists to it.
  m_files->setPattern(DisplayText(ProjectPattern));
  const QString start = QDir::currentPath();
  if (!m_dirs->setPath(start)) m_dirs->setPath(QDir::rootPath());

  ShowOptions(LoadOptions(m_services.iniFile));
  EnableCommands();

  // Where it was last, else centred; whole on its screen either way.
  m_natural = QSize(m_area->sizeHint().width(), menuBar()->sizeHint().height() + m_area->sizeHint().height() +
                                                    statusBar()->sizeHint().height());
  PlaceOnScreen(m_options.window.known() ? QRect(m_options.window.left, m_options.window.top,
                                                 m_options.window.width, m_options.window.height)
                                         : QRect());
  // The focus moving to a control scrolls it into view when the window is
  // too small for all of them.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && m_area->widget()->isAncestorOf(now)) m_area->ensureWidgetVisible(now);
  });
}

void MainForm::PlaceOnScreen(const QRect& wanted) {
  QList<QRect> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary != nullptr) screens.push_back(primary->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) screens.push_back(screen->availableGeometry());
  }
  // Before a window manager has framed the window, a frame as it is like to
  // be: the title bar about two lines of text high.
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                   frame.bottom() - client.bottom());
  if (!isVisible() || margins.isNull()) {
    const int border = 4;
    margins = QMargins(border, fontMetrics().height() * 2, border, border);
  }
  QRect placed = WindowOnScreen(screens, wanted, m_natural, QSize(), margins);
  // Cut to the screen one way, the controls scroll that way: room for the
  // scroll bar the other way, so that it needs no second one.
  // (and a pixel or two that a fractional scale rounds away)
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_area) + 2;
  const QSize cut = m_natural - placed.size();
  if (cut.height() > 0 && cut.width() <= 0 && !wanted.isValid()) {
    placed = WindowOnScreen(screens, wanted, m_natural + QSize(bar, 0), QSize(), margins);
  } else if (cut.width() > 0 && cut.height() <= 0 && !wanted.isValid()) {
    placed = WindowOnScreen(screens, wanted, m_natural + QSize(0, bar), QSize(), margins);
  }
  // The natural size unless the screen is smaller: the content then scrolls.
  setMinimumSize(m_natural.boundedTo(placed.size()));
  setGeometry(placed);
}

void MainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (m_placedFramed) return;
  m_placedFramed = true;
  // Once framed, the frame is known: the title bar must be on the screen.
  QTimer::singleShot(0, this, [this] { PlaceOnScreen(geometry()); });
}

MainForm::~MainForm() = default;

void MainForm::BuildMenu() {
  QMenuBar* bar = menuBar();
  // The items are commands of their own, not menus; the highlight shows which
  // one Alt and the arrow keys (or the pointer) are on.
  bar->setStyleSheet(QStringLiteral(
      "QMenuBar::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
  const auto item = [bar](const char* name, const char* caption, int topic) {
    QAction* action = bar->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    if (topic != 0) action->setProperty("helpTopic", topic);
    return action;
  };
  QAction* help = item("m_help", "Help (F1)", HelpTopicHelpMenu);
  QAction* about = item("M_about", "About", 0);
  QAction* spacer = item("m_dummy", "    ", 0);
  QAction* quit = item("m_quit", "E&xit", HelpTopicExitMenu);
  spacer->setEnabled(false);
  connect(help, &QAction::triggered, this, [this] {
    if (const Status shown = m_services.help->HelpContents(); !shown) m_services.messages->Fail(shown.error().Message());
  });
  connect(about, &QAction::triggered, this, &MainForm::ShowAbout);
  connect(quit, &QAction::triggered, this, &QWidget::close);
}

namespace {

// ContentArea: the window's controls, scrolled when the screen is too small
// for them (a large scale on a small screen); its natural size is theirs.
class ContentArea : public QScrollArea {
 public:
  explicit ContentArea(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("content_area"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
  }
  QSize sizeHint() const override {
    const QWidget* content = widget();
    return content != nullptr ? content->minimumSize() : QScrollArea::sizeHint();
  }
};

// Growth: how a control follows the window beyond its natural size, in
// shares (0 or 1) of the extra width and height: moved right or down, made
// wider or taller.
struct Growth {
  int right = 0;
  int down = 0;
  int wider = 0;
  int taller = 0;
};

}  // namespace

// ContentStretch lays the controls out again whenever the content is larger
// than its natural size: each control moves or grows by its Growth share of
// the room beyond it. Controls are added as they are made; Start takes their
// places at the natural size, once the layout has set them.
class MainForm::ContentStretch : public QObject {
 public:
  explicit ContentStretch(QWidget* content) : QObject(content), m_content(content) {}
  void Add(QWidget* widget, Growth growth) { m_spots.push_back({widget, QRect(), growth}); }
  void Start(QSize natural) {
    m_natural = natural;
    for (Spot& spot : m_spots) spot.natural = spot.widget->geometry();
    m_content->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_content && event->type() == QEvent::Resize) Stretch();
    return false;
  }

 private:
  struct Spot {
    QWidget* widget;
    QRect natural;
    Growth growth;
  };
  void Stretch() {
    const int dx = std::max(0, m_content->width() - m_natural.width());
    const int dy = std::max(0, m_content->height() - m_natural.height());
    for (const Spot& spot : m_spots) {
      const QRect& at = spot.natural;
      spot.widget->setGeometry(at.x() + dx * spot.growth.right, at.y() + dy * spot.growth.down,
                               at.width() + dx * spot.growth.wider, at.height() + dy * spot.growth.taller);
    }
  }

  QWidget* m_content;
  QSize m_natural;
  std::vector<Spot> m_spots;
};

// ControlMaker makes the window's controls, each with its object name, and
// places it at its twips in the layout.
class MainForm::ControlMaker {
 public:
  explicit ControlMaker(TwipsLayout& layout) : m_layout(layout) {}

  void Place(QWidget* widget, int left, int top, int width, int height) {
    m_layout.Place(widget, left, top, width, height);
  }
  QLabel* Label(QWidget* parent, const char* name, const char* caption, int l, int t, int w, int h) {
    auto* text = new QLabel(QString::fromUtf8(caption), parent);
    text->setObjectName(QString::fromUtf8(name));
    Place(text, l, t, w, h);
    return text;
  }
  QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip, int l, int t, int w,
                      int h) {
    QPushButton* button = TipButton(parent, name, caption, tip);
    Place(button, l, t, w, h);
    return button;
  }
  QGroupBox* Frame(QWidget* parent, const char* name, const char* caption, int l, int t, int w, int h) {
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    Place(box, l, t, w, h);
    return box;
  }
  QCheckBox* Check(QWidget* parent, const char* name, const char* caption, const char* tip, int l, int t, int w,
                   int h) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    SetTip(box, tip);
    Place(box, l, t, w, h);
    return box;
  }
  TwipsLayout& layout() { return m_layout; }

 private:
  TwipsLayout& m_layout;
};

void MainForm::BuildControls() {
  auto* area = new ContentArea(this);
  m_area = area;
  auto* content = new QWidget(area);
  content->setObjectName(QStringLiteral("content"));
  area->setWidget(content);
  setCentralWidget(area);

  TwipsLayout layout(this);
  ControlMaker make(layout);
  auto* stretch = new ContentStretch(content);
  QLabel* image = BuildBrowser(make, *stretch, content);
  BuildFilesFrame(make, *stretch, content);
  BuildPrintingOptions(make, *stretch, content);
  BuildFormattingOptions(make, *stretch, content);
  BuildStatusLine();

  // A typical caption, for the fit.
  m_fontButtons[0]->setText(DisplayText(DefaultCodeFont));
  m_fontButtons[1]->setText(DisplayText(DefaultCodeFont));
  layout.Apply();
  const QSize natural(layout.Px(ContentWidth), layout.Px(ContentHeight));
  content->setMinimumSize(natural);
  content->resize(natural);
  image->setPixmap(ProgramPicture(std::min(image->width(), image->height()) * 3 / 4));
  stretch->Start(natural);
  ConnectControls();
}

// The Build functions make each part of the window and say how it follows a
// window larger than its natural size: the directory list grows taller (what
// is below it moves down), the entries' list wider and taller (its frame with
// it, the print commands moving along); the option frames keep their size.

QLabel* MainForm::BuildBrowser(ControlMaker& make, ContentStretch& stretch, QWidget* content) {
  m_drives = new DriveList(content);
  m_drives->setObjectName(QStringLiteral("drvList"));
  SetTip(m_drives, "Select drive");
  make.Place(m_drives, 120, 120, 2655, 315);
  m_dirs = new DirectoryList(content);
  m_dirs->setObjectName(QStringLiteral("dirList"));
  SetTip(m_dirs, "Select directory");
  make.Place(m_dirs, 120, 480, 2655, 2280);
  stretch.Add(m_dirs, {0, 0, 0, 1});
  auto* image = new QLabel(content);
  image->setObjectName(QStringLiteral("Image1"));
  image->setAlignment(Qt::AlignCenter);
  make.Place(image, 0, 3000, 855, 975);
  QLabel* fileLabel = make.Label(content, "Label2", "Select MAK/VBP file:", 960, 2880, 1935, 255);
  m_files = new FileList(content);
  m_files->setObjectName(QStringLiteral("filList"));
  SetTip(m_files, "Double-click or drag MAK/VBP name to \"Forms and Modules\" box");
  make.Place(m_files, 960, 3120, 1815, 1395);
  m_files->setDragPictures(ProgramPicture(32), DropSheetPicture(32));
  m_exit = make.Button(content, "cmdExit", "E&xit", "Quit Linewright", 120, 4080, 615, 375);
  // The menu's "E&xit" answers Alt+X: the same key on the button too would
  // make Qt only move the focus between the two at the first press.
  m_exit->setShortcut(QKeySequence());
  for (QWidget* below : {static_cast<QWidget*>(image), static_cast<QWidget*>(fileLabel),
                         static_cast<QWidget*>(m_files), static_cast<QWidget*>(m_exit)}) {
    stretch.Add(below, {0, 1, 0, 0});
  }
  return image;
}

void MainForm::BuildFilesFrame(ControlMaker& make, ContentStretch& stretch, QWidget* content) {
  QGroupBox* files = make.Frame(content, "Frame1_0", "Files to Process", 2880, 0, 3255, 4575);
  make.Label(files, "Label1_0", "Forms and Modules:", 120, 330, 3015, 255);
  m_list = new ProjectList(files);
  SetTip(m_list, "Select files for printing or formatting");
  make.Place(m_list, 120, 600, 3015, 2175);
  m_selectAll = make.Button(files, "sel_all_btn", "Select &All", "Select all files", 240, 3120, 1095, 375);
  m_clearAll = make.Button(files, "clr_all_btn", "Cl&ear All", "Deselect all files", 240, 3480, 1095, 375);
  m_format = make.Button(files, "cmdsearch", "&Format", "Create formatted listings", 240, 3960, 1095, 375);
  QGroupBox* printing = make.Frame(files, "Frame1_1", "Print/Preview", 1560, 2880, 1575, 1575);
  m_setup = make.Button(printing, "setup_btn", "Printer Se&tup", "Choose printer and settings", 120, 360, 1335, 375);
  m_print[1] = make.Button(printing, "print_btn_1", "Pre&view", "Preview printed listings", 120, 720, 1335, 375);
  m_print[0] = make.Button(printing, "print_btn_0", "P&rint", "Perform the \"pretty print\" without preview", 120,
                           1080, 1335, 375);
  stretch.Add(files, {0, 0, 1, 1});
  stretch.Add(m_list, {0, 0, 1, 1});
  for (QWidget* command : {m_selectAll, m_clearAll, m_format}) stretch.Add(command, {0, 1, 0, 0});
  stretch.Add(printing, {1, 1, 0, 0});
}

void MainForm::BuildPrintingOptions(ControlMaker& make, ContentStretch& stretch, QWidget* content) {
  QGroupBox* options = make.Frame(content, "Frame2", "Printing Options", 6240, 0, 3135, 4455);
  stretch.Add(options, {1, 0, 0, 0});
  QLabel* titleLabel = make.Label(options, "Label1_1", "Pro&ject Title:", 120, 330, 1455, 255);
  m_title = new QLineEdit(options);
  m_title->setObjectName(QStringLiteral("Text1"));
  SetTip(m_title, "Title prints in header");
  make.Place(m_title, 120, 600, 2895, 285);
  titleLabel->setBuddy(m_title);
  const auto fontRow = [&](int index, const char* labelName, const char* caption, int labelWidth, const char* button,
                           const char* tip, const char* sizeName, int top) {
    QLabel* fontLabel = make.Label(options, labelName, caption, 120, top, labelWidth, 255);
    m_fontButtons[index] = make.Button(options, button, "", tip, 120, top + 240, 1935, 375);
    fontLabel->setBuddy(m_fontButtons[index]);
    QComboBox* size = SizeBox(options, sizeName, 6, 24);
    SetTip(size, "Select font size");
    make.Place(size, 2280, top + 270, 735, 300);
    return size;
  };
  m_headerSize = fontRow(0, "Label1_2", "Hea&der/Footer Font:", 2775, "font_btn_0",
                         "Select font for header and footer", "hdr_size_cbo", 960);
  m_codeSize = fontRow(1, "Label1_3", "Code Font (Use fixed pitc&h font):", 2895, "font_btn_1",
                       "Select font for code lines", "code_size_cbo", 1680);
  m_formDefinitions = make.Check(options, "form_des_chk", "Print Form Defi&nitions",
                                 "Leave unchecked to omit form code lines", 240, 2340, 2415, 255);
  m_bold = make.Check(options, "Bold_chk", "&Bold Comments", "Check to bold code comments", 240, 2640, 1815, 255);
  m_italic = make.Check(options, "Ital_chk", "Italici&ze Comments", "Check to italicize code comments", 240, 2940,
                        2055, 255);
  m_index = make.Check(options, "Index_chk", "Create Sub/F&unction Index", "Check to create index on last page", 240,
                       3240, 2655, 255);
  m_lineNumbers = make.Check(options, "line_num_chk", "Print &Line Numbers",
                             "Check to number the lines in the left margin", 240, 3540, 2655, 255);
  m_pageOfPages = make.Check(options, "page_of_chk", "&Page N of M in Footer", "Check to print the number of pages too",
                             240, 3840, 2655, 255);
  make.Label(options, "Label4", "Time:", 240, 4140, 735, 255);
  m_time[0] = new QRadioButton(QStringLiteral("&12-Hour"), options);
  m_time[0]->setObjectName(QStringLiteral("time_opt_0"));
  make.Place(m_time[0], 840, 4140, 1095, 255);
  m_time[1] = new QRadioButton(QStringLiteral("&24-Hour"), options);
  m_time[1]->setObjectName(QStringLiteral("time_opt_1"));
  make.Place(m_time[1], 1920, 4140, 975, 255);
}

void MainForm::BuildFormattingOptions(ControlMaker& make, ContentStretch& stretch, QWidget* content) {
  // "Formatting Options", across the window below the other frames.
  m_formatting = new FormattingOptionsFrame(content, make.layout());
  make.Place(m_formatting, 120, 4680, 9255, 1500);
  // The code page the sources are decoded in for printing and preview.
  QLabel* codePageLabel = make.Label(content, "Label5", "Source code pa&ge:", 360, 6300, 1935, 255);
  m_codePage = new QComboBox(content);
  m_codePage->setObjectName(QStringLiteral("code_page_cbo"));
  SetTip(m_codePage, "Code page of the source files, for printing and preview; Automatic detects each file's");
  for (const CodePageInfo& page : SourceCodePages()) m_codePage->addItem(DisplayText(page.label), page.number);
  m_codePage->addItem(DisplayText(AutoCodePageInfo().label), AutoCodePage);
  make.Place(m_codePage, 2400, 6270, 4575, 300);
  codePageLabel->setBuddy(m_codePage);
  for (QWidget* below : {static_cast<QWidget*>(m_formatting), static_cast<QWidget*>(codePageLabel),
                         static_cast<QWidget*>(m_codePage)}) {
    stretch.Add(below, {0, 1, 0, 0});
  }
}

void MainForm::BuildStatusLine() {
  // How many entries the loaded project has, and how many of their files
  // are missing.
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("status_lbl"));
  statusBar()->addWidget(m_status, 1);
  statusBar()->setSizeGripEnabled(true);
}

void MainForm::ConnectControls() {
  connect(m_drives, &DriveList::driveChosen, this, &MainForm::DriveChosen);
  connect(m_dirs, &DirectoryList::pathChanged, this, &MainForm::DirectoryChanged);
  connect(m_dirs, &DirectoryList::failed, this,
          [this](const Status& why) { m_services.messages->Fail(why.error().Message()); });
  connect(m_files, &FileList::pathChanged, this, [this] { ClearProject(); });
  connect(m_files, &FileList::doubleClicked, this, &MainForm::LoadProjectList);
  m_list->OnDrop([this](const QString& path) { DroppedOnList(path); });
  connect(m_selectAll, &QPushButton::clicked, this, [this] { SetAllSelected(true); });
  connect(m_clearAll, &QPushButton::clicked, this, [this] { SetAllSelected(false); });
  connect(m_format, &QPushButton::clicked, this, &MainForm::FormatCommand);
  connect(m_print[0], &QPushButton::clicked, this, [this] { PrintCommand(PrintMode::Print); });
  connect(m_print[1], &QPushButton::clicked, this, [this] { PrintCommand(PrintMode::Preview); });
  connect(m_setup, &QPushButton::clicked, this, &MainForm::PrinterSetup);
  connect(m_fontButtons[0], &QPushButton::clicked, this, [this] { ExchangeFont(0); });
  connect(m_fontButtons[1], &QPushButton::clicked, this, [this] { ExchangeFont(1); });
  connect(m_headerSize, &QComboBox::activated, this,
          [this](int) { m_options.headerSize = NumericValue(DisplayBytes(m_headerSize->currentText())); });
  connect(m_codeSize, &QComboBox::activated, this,
          [this](int) { m_options.codeSize = NumericValue(DisplayBytes(m_codeSize->currentText())); });
  connect(m_codePage, &QComboBox::activated, this, [this](int) { CodePageChosen(); });
  connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
}

void MainForm::SetTabOrder() {
  std::vector<QWidget*> order = {m_drives,   m_dirs,      m_files,          m_list,       m_selectAll,
                                 m_clearAll, m_format,    m_print[1],       m_print[0],   m_title,
                                 m_fontButtons[0], m_headerSize, m_fontButtons[1], m_codeSize, m_formDefinitions,
                                 m_bold,     m_italic,    m_index,          m_lineNumbers, m_pageOfPages};
  for (QWidget* control : m_formatting->TabOrder()) order.push_back(control);
  for (QWidget* control : {static_cast<QWidget*>(m_exit), static_cast<QWidget*>(m_setup),
                           static_cast<QWidget*>(m_time[0]), static_cast<QWidget*>(m_time[1]),
                           static_cast<QWidget*>(m_codePage)}) {
    order.push_back(control);
  }
  for (std::size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainForm::ShowOptions(const ListingOptions& options) {
  m_options = options;
  m_fontButtons[0]->setText(FontCaption(options.headerFont));
  m_fontButtons[1]->setText(FontCaption(options.codeFont));
  m_title->setText(DisplayText(options.projectTitle));
  m_bold->setChecked(options.boldComments);
  m_index->setChecked(options.index);
  m_italic->setChecked(options.italComments);
  m_formDefinitions->setChecked(options.formDescription);
  m_lineNumbers->setChecked(options.lineNumbers);
  m_pageOfPages->setChecked(options.pageOfPages);
  m_time[options.time == Time12Hour ? 0 : 1]->setChecked(true);
  // Showing the values changes no option. A value the list does not hold
  // (a size of 72) is shown with no item current.
  m_codePage->setCurrentIndex(std::max(0, m_codePage->findData(options.codePage)));
  ShowBoxValue(m_headerSize, QString::number(options.headerSize));
  ShowBoxValue(m_codeSize, QString::number(options.codeSize));
  m_formatting->ShowStyle(StyleOf(options));
}

ListingOptions MainForm::CurrentOptions() const {
  ListingOptions options = m_options;
  // The title is Windows-1252 text, as the options file and the listing
  // header keep it; the stored bytes stay when the shown text is unchanged.
  if (m_title->text() != DisplayText(m_options.projectTitle)) options.projectTitle = Windows1252Bytes(m_title->text());
  options.boldComments = m_bold->isChecked();
  options.italComments = m_italic->isChecked();
  options.index = m_index->isChecked();
  options.formDescription = m_formDefinitions->isChecked();
  options.lineNumbers = m_lineNumbers->isChecked();
  options.pageOfPages = m_pageOfPages->isChecked();
  options.time = m_time[1]->isChecked() ? Time24Hour : Time12Hour;
  options.codePage = m_codePage->currentData().toInt();
  // The user's style, never a project's.
  SetStyle(options, m_formatting->userStyle());
  return options;
}

std::vector<bool> MainForm::Selection() const {
  std::vector<bool> selected(m_entries.size(), false);
  for (int i = 0; i < m_list->count() && i < static_cast<int>(selected.size()); ++i) {
    selected[static_cast<std::size_t>(i)] = m_list->item(i)->isSelected();
  }
  return selected;
}

bool MainForm::running() const { return m_run != nullptr && m_run->running(); }

QString MainForm::ProjectDirectory() const { return m_files->path(); }

void MainForm::EnableCommands() {
  const bool any = m_list->count() > 0;
  m_selectAll->setEnabled(any);
  m_clearAll->setEnabled(any);
  m_format->setEnabled(any);
  m_print[0]->setEnabled(any);
  m_print[1]->setEnabled(any);
}

void MainForm::ClearProject() {
  m_list->clear();
  m_entries.clear();
  m_projectFile.clear();
  m_formatting->ClearProjectStyle();
  ShowProjectName();
  EnableCommands();
}

void MainForm::ShowProjectName() {
  const QString title = DisplayText(ApplicationTitle);
  setWindowTitle(m_projectFile.isEmpty() ? title : m_projectFile + QStringLiteral(" - ") + title);
  if (m_projectFile.isEmpty()) m_status->clear();
}

Status MainForm::ShowProjectStyle() {
  const std::string file = FindProjectStyleFile(DisplayBytes(ProjectDirectory()));
  if (file.empty()) {
    m_formatting->ClearProjectStyle();
    return {};
  }
  auto read = ReadProjectStyle(file);
  m_formatting->SetProjectStyle(file, read ? read.value() : StyleValues(), read.ok());
  return read.status();
}

void MainForm::SetAllSelected(bool selected) {
  for (int i = 0; i < m_list->count(); ++i) m_list->item(i)->setSelected(selected);
}

void MainForm::DriveChosen(const QString& root) {
  if (m_dirs->setPath(root)) return;
  // No medium, or not readable: back to the drive of the directory on show.
  m_drives->setDrive(m_drives->DriveOf(m_dirs->path()));
}

void MainForm::DirectoryChanged(const QString& path) {
  ClearProject();
  m_drives->Refresh();  // a medium mounted since the list was last read
  m_drives->setDrive(m_drives->DriveOf(path));
  if (const Status listed = m_files->setPath(path); !listed) m_services.messages->Fail(listed.error().Message());
}

bool MainForm::LoadProjectList() {
  const QString name = m_files->selectedFileName();
  if (name.isEmpty()) {
    m_services.messages->Refuse(NoProjectSelected);
    return false;
  }
  ClearProject();
  const std::string path = DisplayBytes(QDir(m_files->path()).filePath(name));
  auto read = ReadEntries(path);
  if (!read) {
    m_services.messages->Fail(read.error().Message());
    return false;
  }
  m_entries = std::move(read.value());
  m_projectFile = name;
  ShowProjectName();
  ShowEntries();
  EnableCommands();
  // A project style file that cannot be used is said now; Format refuses it.
  if (const Status style = ShowProjectStyle(); !style) m_services.messages->Fail(style.error().Message());
  return true;
}

Result<std::vector<ProjectEntry>> MainForm::ReadEntries(const std::string& path) {
  m_detectedCodePage = NamesCodePage(m_codePage->currentData().toInt(), path);
  const int codePage = CurrentCodePage();
  m_entryProjects.clear();
  // How the project spells its entries, for naming files as it does.
  FolderNames names(codePage);
  if (!IsProjectGroup(path)) {
    auto entries = ReadProject(path, codePage, &names);
    m_spellings = names.Spellings();
    return entries;
  }
  // A group lists the members of all its projects, as entries of the group's
  // folder, each listing's header naming its own project; a project of it
  // that cannot be read is said, the others stay.
  std::vector<Error> errors;
  auto entries = GroupEntries(path, names, errors, &m_entryProjects);
  m_spellings = names.Spellings();
  if (entries && !errors.empty()) {
    std::vector<std::string> lines;
    for (const Error& error : errors) lines.push_back(error.Message());
    m_services.messages->Fail(JoinedLines(lines));
  }
  return entries;
}

void MainForm::ShowEntries() {
  const int codePage = CurrentCodePage();
  const std::vector<bool> selected = Selection();
  m_list->clear();
  for (const ProjectEntry& entry : m_entries) m_list->addItem(DisplayText(DecodedText(entry, codePage)));
  for (std::size_t i = 0; i < selected.size() && i < m_entries.size(); ++i) {
    m_list->item(static_cast<int>(i))->setSelected(selected[i]);
  }
  // Entries whose file cannot be used are greyed, with the reason as their
  // tip; the status line counts them.
  FolderNames names(codePage);
  names.KeepSpellings(m_spellings);
  const std::vector<EntryProblem> problems = EntryProblems(DisplayBytes(ProjectDirectory()), m_entries, names);
  std::size_t missing = 0;
  std::size_t unusable = 0;
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (problems[i].text.empty()) continue;
    m_list->MarkProblem(static_cast<int>(i), DisplayText(problems[i].text));
    ++(problems[i].missing ? missing : unusable);
  }
  m_status->setText(DisplayText(EntryCountText(m_entries.size(), missing, unusable)));
}

void MainForm::CodePageChosen() {
  // The entries are the project's text in that code page: read it again,
  // keeping the selection where the list stays the same.
  if (m_projectFile.isEmpty()) return;
  const std::vector<bool> selected = Selection();
  auto read = ReadEntries(DisplayBytes(QDir(m_files->path()).filePath(m_projectFile)));
  if (!read) {
    m_services.messages->Fail(read.error().Message());
    return;
  }
  const bool same = read.value().size() == m_entries.size();
  m_entries = std::move(read.value());
  ShowEntries();
  if (same) {
    for (std::size_t i = 0; i < selected.size(); ++i) m_list->item(static_cast<int>(i))->setSelected(selected[i]);
  }
}

int MainForm::CurrentCodePage() const {
  const int chosen = m_codePage->currentData().toInt();
  return chosen == AutoCodePage ? m_detectedCodePage : chosen;
}

bool MainForm::OpenPath(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    m_services.messages->Fail(DisplayBytes(path) + ": cannot open: No such file or directory");
    return false;
  }
  const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  if (QDir::cleanPath(dir) != m_dirs->path()) {
    if (const Status shown = m_dirs->setPath(dir); !shown) {
      m_services.messages->Fail(shown.error().Message());
      return false;
    }
  }
  if (info.isDir()) return true;
  if (!m_files->selectFile(info.fileName())) {
    m_services.messages->Refuse(DisplayBytes(info.fileName()) + " is not a MAK/VBP file.");
    return false;
  }
  return LoadProjectList();
}

void MainForm::DroppedOnList(const QString& localPath) {
  if (localPath.isEmpty()) {
    LoadProjectList();
    return;
  }
  const QFileInfo info(localPath);
  if (!info.isFile() || !IsVisualBasicSource(DisplayBytes(info.fileName()))) {
    OpenPath(localPath);
    return;
  }
  // A source loads the one project of its folder that names it.
  const std::string folder = DisplayBytes(info.absolutePath());
  const std::string name = DisplayBytes(info.fileName());
  FolderNames names(CurrentCodePage());
  auto projects = ProjectsNaming(folder, DisplayBytes(info.absoluteFilePath()), names);
  if (!projects) {
    m_services.messages->Fail(projects.error().Message());
  } else if (projects.value().size() == 1) {
    OpenPath(QDir(info.absolutePath()).filePath(DisplayText(projects.value().front())));
  } else if (projects.value().empty()) {
    m_services.messages->Refuse("No project in " + folder + " names " + name + ".");
  } else {
    m_services.messages->Refuse(name + " is named by " + std::to_string(projects.value().size()) +
                                " projects in " + folder + ": " + JoinedList(projects.value()) +
                                ". Drop the one to load.");
  }
}

void MainForm::FormatCommand() {
  if (running()) return;
  const std::vector<bool> selected = Selection();
  if (const std::string_view refusal = FormatRefusal(m_entries, selected); !refusal.empty()) {
    m_services.messages->Refuse(refusal);
    return;
  }
  // The project style file as it is now: it may have changed since the
  // project was loaded.
  if (const Status style = ShowProjectStyle(); !style) {
    m_services.messages->Fail(style.error().Message());
    return;
  }
  const FormatStyle style = m_formatting->StyleInForce();
  // Values of the options file beyond the boxes' lists (an Indent beyond 20
  // is used as it stands, as it always was).
  if (const std::optional<StyleKey> key = InvalidStyleKey(style); key && *key != StyleKey::Indent) {
    m_services.messages->Fail(
        Error{StyleValueProblem(*key, StyleValue(style, *key)), m_services.iniFile, "choose another value"}.Message());
    return;
  }
  if (!m_run) {
    m_run = std::make_unique<FormatRun>(
        this,
        [this]() -> QObject* {
          auto* window = new ProgressWindow(DisplayBytes(ProjectDirectory()), *m_services.messages, this, m_entries,
                                            CurrentCodePage(), m_spellings);
          window->setAttribute(Qt::WA_DeleteOnClose);
          // Back to the list of forms and modules once the log closes.
          connect(window, &QDialog::finished, this, [this] {
            activateWindow();
            m_list->setFocus(Qt::OtherFocusReason);
          });
          m_progress = window;
          return window;
        },
        *m_services.messages,
        [this](const RunSummary& summary) {
          if (summary.ran) SetAllSelected(false);  // a run deselects every entry
          if (summary.ran && m_progress) {
            // What the run came to, after its last line.
            m_progress->Append("Files formatted: " + std::to_string(summary.formatted));
            m_progress->Append("Files with nesting errors: " + std::to_string(summary.filesWithNestingErrors));
            m_progress->Append("Files skipped: " + std::to_string(summary.failed));
          }
          if (!m_progress) setEnabled(true);
        });
  }
  // No input from the start of the run; the progress window keeps the
  // window disabled until it closes.
  setEnabled(false);
  m_run->Start(DisplayBytes(ProjectDirectory()), m_entries, selected, style, CurrentCodePage(), m_spellings);
}

void MainForm::PrintCommand(PrintMode mode) {
  const std::vector<bool> selected = Selection();
  if (const std::string_view refusal = PrintRefusal(m_entries, selected, mode == PrintMode::Preview);
      !refusal.empty()) {
    m_services.messages->Refuse(refusal);
    return;
  }
  PrintJob job;
  job.projectDir = DisplayBytes(ProjectDirectory());
  job.projectFileName = DisplayBytes(m_projectFile);
  job.options = CurrentOptions();
  job.printTime = LocalNow();
  // The listings' code page is the option's (Automatic: each file's own);
  // the names' is the project's.
  const int codePage = CurrentCodePage();
  FolderNames names(codePage);  // each folder read once for the whole command
  names.KeepSpellings(m_spellings);
  job.names = &names;
  const std::string folder = job.options.pdfFolder;
  MessageService& messages = *m_services.messages;
  LayoutEngine& engine = *m_services.engine;
  QPrinter* printer = m_services.printer;

  // "PDF files" in Printer Setup: a file per listing in the chosen folder,
  // named as the command line names them; the preview's print commands
  // write the listing or a page there. Else a printer that writes a PDF
  // file (the print dialog offers one) gets the listings in that one file.
  PrintDestination destination;
  destination.pdfFolder = folder;
  destination.paper = m_pdfPaper;
  destination.written = [&messages](const std::string& path) { messages.Inform("Written to " + path + "."); };
  if (folder.empty() && printer != nullptr && printer->outputFormat() == QPrinter::PdfFormat &&
      !printer->outputFileName().isEmpty()) {
    destination.pdfBook = DisplayBytes(printer->outputFileName());
    const QPageSize size = printer->pageLayout().pageSize();
    destination.paper = size.isValid() ? size : DefaultPageSize();
  }
  // The printing window, the messages and the PDF files name each listing
  // as the file on disk spells it.
  ProjectFolders folders(job.projectDir, names);
  PrintPlan plan(engine, mode, std::move(destination), {std::move(job)});
  for (std::size_t i = 0; i < m_entries.size() && i < selected.size(); ++i) {
    if (!selected[i]) continue;
    plan.Add(0, m_entries[i], ShownListed(folders, m_entries[i]),
             i < m_entryProjects.size() ? m_entryProjects[i] : std::string());
  }
  if (Status named = plan.NameFiles(); !named) {
    messages.Fail("Cannot print:\n" + named.error().Message());
    return;
  }

  WindowPrintObserver observer(this, engine, printer, messages, mode, plan.Items(), [this](bool printing) {
    m_print[0]->setEnabled(!printing);
    m_print[1]->setEnabled(!printing);
    if (!printing) EnableCommands();
  });
  observer.PreviewToPdf(plan.HeldPdf());
  if (plan.Target() == PrintTarget::PdfFiles) observer.WritesFilesTo(folder);
  // The book's outline is written while the printing window still shows.
  const PrintPlanOutcome outcome = plan.Run(observer);
  observer.EndPrinting();
  // A listing that failed is said below.
  if (!outcome.finished) messages.Fail(outcome.finished.error().Message());
  observer.Finish(outcome.lacking);
}

void MainForm::ExchangeFont(int index) {
  std::string& name = index == 0 ? m_options.headerFont : m_options.codeFont;
  FontPicker picker(this);
  picker.SetFixedPitchOnly(index == 1);  // the code font lines up only in a fixed-pitch family
  picker.setWindowModality(Qt::WindowModal);  // the help window stays usable
  picker.SetTempName(DisplayText(name));
  PlaceOver(&picker, this);
  picker.exec();
  // The stored bytes stay when the name comes back as it went (Cancel).
  if (picker.TempName() != DisplayText(name)) name = DisplayBytes(picker.TempName());
  m_fontButtons[index]->setText(FontCaption(name));
}

void MainForm::PrinterSetup() {
  PrinterSetupWindow setup(m_services.printer, QPrinterInfo::availablePrinterNames(),
                           QPrinterInfo::defaultPrinterName(), DisplayText(m_options.pdfFolder), m_pdfPaper,
                           *m_services.messages, this);
  setup.setWindowModality(Qt::WindowModal);  // the help window stays usable
  PlaceOver(&setup, this);
  if (setup.exec() != QDialog::Accepted) return;
  m_options.pdfFolder = DisplayBytes(setup.PdfFolder());
  m_pdfPaper = setup.PdfPaper();
}

void MainForm::ShowAbout() {
  const std::string crlf2 = "\n\n";  // two line ends between the paragraphs
  m_services.messages->Inform(std::string("Version ") + LINEWRIGHT_VERSION + crlf2 +
                              "Re-indents and prints the source of Visual Basic projects." + crlf2 +
                              std::string(Trademark));
}

void MainForm::closeEvent(QCloseEvent* event) {
  // A formatting run holds on to its log until it is done.
  if (running()) {
    event->ignore();
    return;
  }
  if (!m_saved) {
    m_saved = true;
    m_services.help->HelpQuit();
    const QRect place = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    if (place.isValid()) m_options.window = {place.x(), place.y(), place.width(), place.height()};
    // An options file that cannot be written is skipped without a word.
    (void)SaveOptions(CurrentOptions(), m_services.iniFile);
  }
  delete m_progress.data();  // a finished run's log closes with the program
  event->accept();
}

}  // namespace lw
