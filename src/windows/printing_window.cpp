#include "windows/printing_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWindow>
#include <algorithm>

#include "windows/window_geometry.h"

namespace lw {
namespace {

// The window in twips, and how often (ms) it lets events through while a
// command prints: often enough that it paints and a click on Cancel is
// taken at once, seldom enough that a command of thousands of small
// listings is not slowed by it.
constexpr int WindowWidth = 5040;
constexpr int WindowHeight = 1935;
constexpr int RefreshMs = 30;
// How long (ms) the first refresh waits for the window system to show the
// window, so that even a short command shows it painted, never as an empty
// frame.
constexpr int ExposeWaitMs = 250;

}  // namespace

PrintingWindow::PrintingWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("printing_window"));
  // Modal for the main window only: the help window stays usable.
  setWindowModality(Qt::WindowModal);
  TwipsLayout layout(this);
  m_name = new QLabel(this);
  m_name->setObjectName(QStringLiteral("name_lbl"));
  m_name->setTextFormat(Qt::PlainText);
  layout.Place(m_name, 120, 120, 4800, 285);
  m_listings = new QProgressBar(this);
  m_listings->setObjectName(QStringLiteral("files_bar"));
  m_listings->setFormat(QStringLiteral("%v of %m files"));
  m_listings->setTextVisible(true);
  layout.Place(m_listings, 120, 465, 4800, 330);
  m_pages = new QLabel(this);
  m_pages->setObjectName(QStringLiteral("pages_lbl"));
  layout.Place(m_pages, 120, 855, 4800, 285);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("cancel_btn"));
  m_cancel->setDefault(true);
  layout.Place(m_cancel, 1920, 1380, 1200, 375);
  layout.Apply();
  setFixedSize(layout.Px(WindowWidth), layout.Px(WindowHeight));
  connect(m_cancel, &QPushButton::clicked, this, &PrintingWindow::reject);
}

void PrintingWindow::Begin(const QString& caption, int listings) {
  m_cancelled = false;
  setWindowTitle(caption);
  m_name->clear();
  m_listings->setRange(0, std::max(1, listings));
  m_listings->setValue(0);
  m_pages->setText(QStringLiteral("Starting..."));
  m_cancel->setEnabled(true);
  if (parentWidget() != nullptr) PlaceOver(this, parentWidget());
  show();
  m_cancel->setFocus();
  m_refreshed.invalidate();  // painted with the first listing's name
  m_painted = false;
}

void PrintingWindow::Listing(int k, const QString& name) {
  // A long name keeps its end, where the file name is.
  m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideLeft, m_name->width()));
  m_name->setToolTip(name);
  ListingsDone(k);
  if (!m_cancelled) m_pages->setText(QStringLiteral("Starting..."));
  Refresh();
}

void PrintingWindow::ListingsDone(int done) {
  if (done > m_listings->value()) m_listings->setValue(std::min(done, m_listings->maximum()));
}

bool PrintingWindow::PageDone(int page) {
  if (!m_cancelled) m_pages->setText(page > 0 ? QStringLiteral("Page %1").arg(page) : QStringLiteral("Starting..."));
  Refresh();
  return !m_cancelled;
}

void PrintingWindow::End() {
  hide();
  m_painted = false;
}

void PrintingWindow::reject() {
  m_cancelled = true;
  m_pages->setText(QStringLiteral("Cancelling..."));
  m_cancel->setEnabled(false);  // the run stops at its next page
}

void PrintingWindow::Refresh() {
  if (m_refreshed.isValid() && m_refreshed.elapsed() < RefreshMs) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!m_painted && isVisible()) {
    QElapsedTimer waited;
    waited.start();
    while ((windowHandle() == nullptr || !windowHandle()->isExposed()) && waited.elapsed() < ExposeWaitMs) {
      QThread::msleep(2);
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    repaint();
    m_painted = windowHandle() != nullptr && windowHandle()->isExposed();
  }
  m_refreshed.start();
}

}  // namespace lw
