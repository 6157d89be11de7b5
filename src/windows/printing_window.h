#pragma once

// PrintingWindow ("printing_window"): one window for a whole print command,
// shown while its listings go to the printer or to PDF files (and while a
// long preview is laid out). It names the listing in progress, a bar counts
// the listings done of the command's, a line counts the pages of the listing
// in progress, and "Cancel" (Esc, the window's close) stops the command.
//
// The print runs on the UI thread, or waits there for its workers; the run's
// observer calls Listing, PageDone and ListingsDone as it goes, and these
// repaint the window and process pending events (at most every few
// milliseconds) so the program never freezes and Cancel can be pressed.
// The window is modal for the main window while it is shown, so those
// events cannot start anything else there (the help window stays usable).

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lw {

class PrintingWindow : public QDialog {
 public:
  explicit PrintingWindow(QWidget* parent = nullptr);

  // Begin shows the window, titled caption, for a command of listings
  // listings (at least 1), none of them done; it is painted at the first
  // Listing.
  void Begin(const QString& caption, int listings);
  // Listing: listing number k (from 0) of the command, named name, is in
  // progress; the k before it are done.
  void Listing(int k, const QString& name);
  // ListingsDone: done listings of the command are done.
  void ListingsDone(int done);
  // PageDone: page number `page` of the listing in progress is done. False
  // once the user has cancelled.
  bool PageDone(int page);
  // End hides the window.
  void End();

  bool Cancelled() const { return m_cancelled; }

 protected:
  void reject() override;  // Esc and the window's close mean Cancel

 private:
  // Refresh lets the window paint and Cancel be pressed: pending events are
  // processed unless they were a moment ago.
  void Refresh();

  QLabel* m_name = nullptr;
  QProgressBar* m_listings = nullptr;
  QLabel* m_pages = nullptr;
  QPushButton* m_cancel = nullptr;
  QElapsedTimer m_refreshed;
  bool m_painted = false;  // the window system has shown the window with its content
  bool m_cancelled = false;
};

}  // namespace lw
