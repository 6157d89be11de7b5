#include "windows/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>

#include <utility>

#include "common/busy_pointer.h"
#include "common/message_service.h"
#include "components/help_tips.h"
#include "format/format_run.h"
#include "help/help_access.h"
#include "windows/display_text.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

// The client area holds the controls with the same 120-twip margin on every
// side (the list reaches 3015 across, the buttons 3255 down).
constexpr int ClientWidth = 3135;
constexpr int ClientHeight = 3375;

QPushButton* Button(QWidget* window, const char* name, const char* caption, const char* tip, QRect where) {
  auto* button = new QPushButton(QString::fromUtf8(caption), window);
  button->setObjectName(QString::fromUtf8(name));
  SetTip(button, tip);
  button->setGeometry(where);
  button->setEnabled(false);
  return button;
}

}  // namespace

ProgressWindow::ProgressWindow(std::string projectDir, MessageService& messages, QWidget* mainWindow,
                               std::vector<ProjectEntry> entries, int codePage)
    : QDialog(nullptr),
      m_projectDir(std::move(projectDir)),
      m_entries(std::move(entries)),
      m_codePage(codePage),
      m_messages(messages),
      m_mainWindow(mainWindow) {
  setObjectName(QStringLiteral("prog_frm"));
  setProperty("helpTopic", HelpTopicProgressWindow);
  setFixedSize(Twips(this, ClientWidth), Twips(this, ClientHeight));

  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("List1"));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setGeometry(PixelRect(this, 120, 120, 2895, 2565));

  m_delete = Button(this, "del_btn", "&Delete BAK", "Delete temporary backup files", PixelRect(this, 360, 2880, 1215, 375));
  m_close = Button(this, "close_btn", "&Close", "Return to main window", PixelRect(this, 1560, 2880, 1215, 375));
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
}

void ProgressWindow::Append(std::string_view line) {
  m_list->addItem(DisplayText(line));
  SelectLast();
}

void ProgressWindow::Finish() {
  const int count = m_list->count();
  const QString completed = DisplayText(CompletedLine);
  if (count == 0 || m_list->item(count - 1)->text() != completed) m_list->addItem(completed);
  SelectLast();
  m_finished = true;
  m_delete->setEnabled(true);
  m_close->setEnabled(true);
}

void ProgressWindow::Beep() { QApplication::beep(); }

void ProgressWindow::SelectLast() {
  QListWidgetItem* last = m_list->item(m_list->count() - 1);
  if (last == nullptr) return;
  m_list->setCurrentItem(last);
  m_list->scrollToItem(last);
  m_list->repaint();
}

void ProgressWindow::DeleteBackupsPressed() {
  if (m_messages.Ask("Are you sure you want to delete backups?", "Delete BAK Files") != Answer::Yes) return;
  m_list->clear();
  Status deleted;
  {
    BusyPointer busy;
    FolderNames names(m_codePage);
    // A source missing since an interrupted run is put back first (a line
    // says so): its backup may be the only copy of its text.
    deleted = CleanUpLeftovers(m_projectDir, m_entries, names, *this);
  }
  if (deleted) {
    Append("Deletion complete!");
    m_delete->setEnabled(false);
  } else {
    // The backups are still there: say why, and leave the button for another try.
    Append(DeleteFailureLine(deleted.error()));
  }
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
