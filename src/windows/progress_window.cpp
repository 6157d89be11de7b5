#include "windows/progress_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWindow>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "common/busy_pointer.h"
#include "common/message_service.h"
#include "common/text.h"
#include "windows/help_tips.h"
#include "format/format_run.h"
#include "help/help_access.h"
#include "windows/display_text.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

// The client area at first: the controls with the same 120-twip margin on
// every side, the log above (195 twips above the buttons), the buttons of
// 1215 by 375 twips side by side below it.
constexpr int ClientWidth = 3135;
constexpr int ClientHeight = 3375;
constexpr int Margin = 120;
constexpr int ListToButtons = 195;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 375;

QPushButton* Button(QWidget* window, const char* name, const char* caption, const char* tip) {
  auto* button = new QPushButton(QString::fromUtf8(caption), window);
  button->setObjectName(QString::fromUtf8(name));
  SetTip(button, tip);
  button->setMinimumSize(Twips(window, ButtonWidth), Twips(window, ButtonHeight));
  button->setEnabled(false);
  return button;
}

bool StartsWithAny(const QString& line, std::initializer_list<const char*> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const char* prefix) { return line.startsWith(QLatin1String(prefix)); });
}

// MarkColour: the text colour of a marked line, dark on a light list and
// light on a dark one, either way with a contrast of at least 4.5:1 (WCAG AA)
// against the list's background.
QColor MarkColour(LogLineKind kind, const QPalette& palette) {
  const bool darkBase = palette.color(QPalette::Base).lightness() < 128;
  if (kind == LogLineKind::NestingError) return darkBase ? QColor(0xff, 0xc8, 0x57) : QColor(0x8a, 0x4b, 0x00);
  return darkBase ? QColor(0xff, 0x8a, 0x80) : QColor(0xb0, 0x00, 0x20);
}

// IconRoomDelegate keeps an icon's room on every line, so that the text of
// the lines with an icon and of those without starts at the same place and
// every line is as high.
class IconRoomDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::HasDecoration;
  }
};

}  // namespace

LogLineKind KindOfLogLine(const QString& line) {
  if (line.startsWith(DisplayText(NestingErrorLine))) return LogLineKind::NestingError;
  // The texts of format_run.cpp and backup_files.cpp for a file left as it was.
  if (StartsWithAny(line, {"Skipped ", "Cannot ", "Kept ", "Backups that could not be deleted: "})) {
    return LogLineKind::Failure;
  }
  if (StartsWithAny(line, {"Files formatted: ", "Files with nesting errors: ", "Files skipped: ", "Backups deleted: "})) {
    return LogLineKind::Summary;
  }
  return LogLineKind::Plain;
}

// LogList: the log, which can tell how wide one of its lines is drawn. By
// keyboard the arrow keys Up and Down, Home and End move through the lines,
// Left and Right scroll sideways, and Ctrl+C copies the selected lines.
class ProgressWindow::LogList : public QListWidget {
 public:
  using QListWidget::QListWidget;

  int WidthOf(const QListWidgetItem* item) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = indexFromItem(item);
    return itemDelegateForIndex(index)->sizeHint(option, index).width();
  }

  // SelectedText: the selected lines in log order, one a line.
  QString SelectedText() const {
    QStringList lines;
    for (int row = 0; row < count(); ++row) {
      if (item(row)->isSelected()) lines.push_back(item(row)->text());
    }
    return lines.join(QLatin1Char('\n'));
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard != nullptr) {
        clipboard->setText(SelectedText());
      }
      event->accept();
      return;
    }
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
      QScrollBar* bar = horizontalScrollBar();
      bar->triggerAction(event->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                      : QAbstractSlider::SliderSingleStepAdd);
      event->accept();
      return;
    }
    QListWidget::keyPressEvent(event);
  }
};

ProgressWindow::ProgressWindow(std::string projectDir, MessageService& messages, QWidget* mainWindow,
                               std::vector<ProjectEntry> entries, int codePage, FolderNames::EntrySpellings spellings)
    : QDialog(nullptr),
      m_projectDir(std::move(projectDir)),
      m_entries(std::move(entries)),
      m_codePage(codePage),
      m_spellings(std::move(spellings)),
      m_messages(messages),
      m_mainWindow(mainWindow) {
  setObjectName(QStringLiteral("prog_frm"));
  setProperty("helpTopic", HelpTopicProgressWindow);
  setSizeGripEnabled(true);

  m_list = new LogList(this);
  m_list->setObjectName(QStringLiteral("List1"));
  // Several lines can be selected (Shift, Ctrl) to copy them.
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setFocusPolicy(Qt::StrongFocus);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_list->horizontalScrollBar()->setSingleStep(Twips(this, 240));
  m_list->setTextElideMode(Qt::ElideNone);
  m_list->setItemDelegate(new IconRoomDelegate(m_list));
  // The marks' icons at the size of a line's text, not of a message box.
  const int iconSide = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_list);
  m_list->setIconSize(QSize(iconSide, iconSide));

  m_delete = Button(this, "del_btn", "&Delete BAK", "Delete temporary backup files");
  m_close = Button(this, "close_btn", "&Close", "Return to main window");
  // Enter closes the log, wherever the focus is: it must never press
  // "Delete BAK", the one button that loses something (Space does, when it
  // has the focus).
  m_delete->setAutoDefault(false);
  m_close->setDefault(true);

  // The log takes whatever the window has beyond the buttons' row; the
  // buttons stay centred below it, clear of the size grip.
  auto* layout = new QVBoxLayout(this);
  const int margin = Twips(this, Margin);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(Twips(this, ListToButtons));
  layout->addWidget(m_list, 1);
  auto* buttons = new QHBoxLayout;
  const auto* grip = findChild<QSizeGrip*>();
  const int gripRoom = grip != nullptr ? std::max(0, grip->sizeHint().width() - margin) : 0;
  buttons->setContentsMargins(gripRoom, 0, gripRoom, 0);
  buttons->addStretch(1);
  buttons->addWidget(m_delete);
  buttons->addWidget(m_close);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  m_fittedSize = QSize(Twips(this, ClientWidth), Twips(this, ClientHeight)).expandedTo(layout->minimumSize());
  m_givenWidths.push_back(m_fittedSize.width());
  resize(m_fittedSize);

  connect(m_delete, &QPushButton::clicked, this, &ProgressWindow::DeleteBackupsPressed);
  connect(m_close, &QPushButton::clicked, this, &QWidget::close);

  setTabOrder(m_list, m_delete);
  setTabOrder(m_delete, m_close);
  m_list->setFocus();

  if (m_mainWindow != nullptr) m_mainWindow->setEnabled(false);
}

ProgressWindow::~ProgressWindow() { EnableMainWindow(); }

void ProgressWindow::Open(std::string_view caption) {
  setWindowTitle(DisplayText(caption));
  if (m_mainWindow != nullptr) {
    // Stays above the main window though it is not its child.
    QWidget* main = m_mainWindow->window();
    if (QWindow* mainHandle = main->windowHandle()) {
      create();
      windowHandle()->setTransientParent(mainHandle);
    }
    PlaceOver(this, main);
  }
  show();
  m_list->clear();
  m_widestLine = 0;
}

void ProgressWindow::Append(std::string_view line) {
  // Decoded first (a Windows-1252 name stays readable), then its control
  // characters escaped as on the command line.
  AddLine(QString::fromStdString(EscapeControls(DisplayText(line).toStdString())));
  SelectLast();
}

void ProgressWindow::Finish() {
  const int count = m_list->count();
  const QString completed = DisplayText(CompletedLine);
  if (count == 0 || m_list->item(count - 1)->text() != completed) AddLine(completed);
  SelectLast();
  m_finished = true;
  m_delete->setEnabled(true);
  m_close->setEnabled(true);
  // The first control the user meets after a run is "Close".
  m_close->setFocus();
}

void ProgressWindow::Beep() { QApplication::beep(); }

void ProgressWindow::AddLine(const QString& text) {
  auto* item = new QListWidgetItem(text);
  Mark(item);
  m_list->addItem(item);
  m_widestLine = std::max(m_widestLine, m_list->WidthOf(item));
  FitWidth();
}

void ProgressWindow::Mark(QListWidgetItem* item) const {
  const LogLineKind kind = KindOfLogLine(item->text());
  switch (kind) {
    case LogLineKind::NestingError:
    case LogLineKind::Failure:
      item->setIcon(style()->standardIcon(
          kind == LogLineKind::NestingError ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical, nullptr,
          m_list));
      item->setForeground(MarkColour(kind, m_list->palette()));
      break;
    case LogLineKind::Summary: {
      QFont bold = m_list->font();
      bold.setBold(true);
      item->setFont(bold);
      break;
    }
    case LogLineKind::Plain:
      break;
  }
}

void ProgressWindow::FitWidth() {
  if (m_userSized) return;
  // The list's frame and a vertical scroll bar (there or to come) beside
  // the widest line, and the layout's margins beside the list.
  const QMargins margins = layout()->contentsMargins();
  const int listWidth =
      m_widestLine + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() + 2;
  int wanted = listWidth + margins.left() + margins.right();
  const QScreen* screen = this->screen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
  const QRect frame = frameGeometry();
  const int decoration = frame.width() - width();  // 0 before the window manager has framed it
  if (area.isValid()) wanted = std::min(wanted, area.width() - decoration);
  if (wanted <= width()) return;

  m_fittedSize = QSize(wanted, height());
  m_givenWidths.push_back(wanted);
  resize(m_fittedSize);
  if (isVisible() && area.isValid()) {
    // Wider about the same centre, within the available area.
    const int newFrameWidth = wanted + decoration;
    int left = frame.center().x() - newFrameWidth / 2;
    left = std::max(area.left(), std::min(left, area.right() + 1 - newFrameWidth));
    move(left, frame.top());
  }
}

void ProgressWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!isVisible() || m_userSized || event->size().width() == m_fittedSize.width()) return;
  // A width the window gave itself before, coming back, is the window
  // manager answering an older request late (it maps the window at the size
  // it was first asked for): the log keeps its fitted width. Any other width
  // is the user's choice, kept from now on. A height alone is no such choice.
  if (std::find(m_givenWidths.begin(), m_givenWidths.end(), event->size().width()) != m_givenWidths.end()) {
    QMetaObject::invokeMethod(this, [this] {
      if (!m_userSized && width() != m_fittedSize.width()) resize(m_fittedSize.width(), height());
    }, Qt::QueuedConnection);
    return;
  }
  m_userSized = true;
}

void ProgressWindow::SelectLast() {
  QListWidgetItem* last = m_list->item(m_list->count() - 1);
  if (last == nullptr) return;
  m_list->setCurrentItem(last, QItemSelectionModel::ClearAndSelect);
  m_list->scrollToItem(last);
  m_list->repaint();
}

void ProgressWindow::DeleteBackupsPressed() {
  // No is the default: Enter must never delete the backups, the only undo.
  if (m_messages.Ask("Are you sure you want to delete backups?", "Delete BAK Files", Answer::No) != Answer::Yes) {
    return;
  }
  // The lines go below the run's log: a source put back from its backup
  // first (it may be the only copy of its text), each failure, the counts.
  LeftoversDeleted deleted;
  {
    BusyPointer busy;
    FolderNames names(m_codePage);
    names.KeepSpellings(m_spellings);
    deleted = DeleteLeftovers(m_projectDir, m_entries, names, *this);
  }
  // What is left can be tried again once its reason is mended.
  if (deleted.failed == 0) m_delete->setEnabled(false);
}

void ProgressWindow::reject() {
  if (m_finished) QDialog::reject();
}

void ProgressWindow::done(int result) {
  // Before hiding, so that the main window can take the activation.
  EnableMainWindow();
  QDialog::done(result);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  if (!m_finished) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
  if (event->isAccepted()) EnableMainWindow();
}

void ProgressWindow::EnableMainWindow() {
  // Once only: a newer window may have disabled it again since.
  if (m_mainWindow != nullptr) m_mainWindow->setEnabled(true);
  m_mainWindow = nullptr;
}

}  // namespace lw
