#pragma once

// PrintingWindow: shown while a listing goes to the printer (and while a long
// preview is laid out). Its caption names the file ("Printing...orders.bas"),
// a line counts the pages done, and "Cancel" stops the document.
//
// The print runs on the UI thread, page by page; PageDone, called by the
// engine's page observer after every page, repaints the window and processes
// pending events so the program never freezes and Cancel can be pressed. The
// window is modal for the main window while it is shown, so those events
// cannot start anything else there (the help window stays usable).

#include <QDialog>

class QLabel;
class QPushButton;

namespace lw {

class PrintingWindow : public QDialog {
 public:
  explicit PrintingWindow(QWidget* parent = nullptr);

  // Begin shows the window for one document.
  void Begin(const QString& caption);
  // PageDone: page number has gone to the printer. False once the user has
  // cancelled.
  bool PageDone(int page);
  // End hides the window.
  void End();

 protected:
  void reject() override;  // Esc and the window's close mean Cancel

 private:
  QLabel* m_pages = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_cancelled = false;
};

}  // namespace lw
