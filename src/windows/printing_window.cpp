#include "windows/printing_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

#include "windows/window_geometry.h"

namespace lw {

PrintingWindow::PrintingWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("printing_window"));
  // Modal for the main window only: the help window stays usable.
  setWindowModality(Qt::WindowModal);
  setFixedSize(Twips(this, 3600), Twips(this, 1440));
  m_pages = new QLabel(this);
  m_pages->setObjectName(QStringLiteral("pages_lbl"));
  m_pages->setAlignment(Qt::AlignCenter);
  m_pages->setGeometry(PixelRect(this, 120, 240, 3360, 300));
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("cancel_btn"));
  m_cancel->setGeometry(PixelRect(this, 1200, 840, 1200, 375));
  connect(m_cancel, &QPushButton::clicked, this, &PrintingWindow::reject);
}

void PrintingWindow::Begin(const QString& caption) {
  m_cancelled = false;
  setWindowTitle(caption);
  m_pages->setText(QStringLiteral("Starting..."));
  if (parentWidget() != nullptr) PlaceOver(this, parentWidget());
  show();
  m_pages->repaint();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool PrintingWindow::PageDone(int page) {
  m_pages->setText(QStringLiteral("Page %1").arg(page));
  m_pages->repaint();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !m_cancelled;
}

void PrintingWindow::End() { hide(); }

void PrintingWindow::reject() {
  m_cancelled = true;
  m_pages->setText(QStringLiteral("Cancelling..."));
}

}  // namespace lw
