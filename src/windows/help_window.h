#pragma once

// The help window ("help_window"): shows the program's HTML help document in
// a window of its own that stays beside the program, with Contents, Back and
// Forward buttons. It is the HelpViewer that HelpAccess drives.
//
// A top-level window without a parent, so the main window does not hide it
// and it does not block input elsewhere. The document is read once and read
// again only when a request names another file; a file that cannot be read is
// an Error and leaves the window as it was (not shown when it was not).
// Links inside the document move within it (Back and Forward follow them);
// http and https links open in the desktop's browser. Its helpTopic is 220
// (how to use help). It opens beside the window it is asked from (see
// SetAsker), never over it when the screen has room for both.

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "help/help_access.h"

class QPalette;
class QPushButton;
class QTextBrowser;

namespace lw {

// HelpWindowDefaultSize: 640 x 720 pixels at 96 dpi, scaled to the logical
// DPI of widget's screen.
QSize HelpWindowDefaultSize(const QWidget* widget);

// HelpWindowMinimumSize: the least the window is narrowed or lowered to so
// that it fits beside the window it was asked from: 400 x 360 pixels at 96
// dpi, scaled as above.
QSize HelpWindowMinimumSize(const QWidget* widget);

// Beside: window and asker (frames) do not overlap, and window lies next to
// one of asker's sides, at most gap pixels from it (and not off its corner).
bool Beside(const QRect& window, const QRect& asker, int gap);

// HelpStyleSheet: the help document's colours (text, background, links,
// headings, examples, tables, notes) taken from palette's active colours,
// as a default style sheet for the document, which names no colours of its
// own; so the page reads in a dark theme as in a light one.
QString HelpStyleSheet(const QPalette& palette);

// WindowControls: the controls of window (those that take the focus, and
// labels) that are on show in it, as rectangles in global coordinates; the
// parts of a control (a list's view) are not counted apart from it.
QList<QRect> WindowControls(const QWidget* window);

// AskingWindow: the window a help request from widget comes from: widget's
// window, or for a popup (a menu, a drop-down list) the window it drops from.
QWidget* AskingWindow(QWidget* widget);

class HelpWindow : public QWidget, public HelpViewer {
 public:
  HelpWindow();

  // ShowTopic shows file scrolled to the anchor named anchor (the top when
  // the document has no such anchor), then shows and raises the window
  // without activating it: context help (F1) leaves the keyboard focus where
  // it was. Error "cannot open help file" with the path and the system's
  // reason when file cannot be read.
  Status ShowTopic(const std::string& file, const std::string& anchor) override;
  // ShowContents shows file at its top, where its contents are, and
  // activates the window (the Help menu goes to the help).
  Status ShowContents(const std::string& file) override;
  // Close closes (hides) the window; the document stays loaded.
  void Close() override;

  // PlaceBeside moves the window beside asker by BesidePlacement (see
  // window_geometry.h) over the screens' available areas, at
  // HelpWindowDefaultSize (or the size the user gave it), narrowed or lowered
  // to the room beside asker down to HelpWindowMinimumSize; where there is
  // no room beside it, over the least of asker's controls (WindowControls).
  // Before the window manager has framed the window its frame is taken to
  // be as thick as asker's; when the frame it gets, or where the window
  // manager puts it, differs, the window is placed again once it is on
  // show, so that its whole frame is where the placement meant.
  void PlaceBeside(const QWidget* asker);

  // SetAsker names the window the next ShowTopic or ShowContents is asked
  // from (the help key names the window of the key's widget). Without one,
  // a request comes from the application's active window. Each request
  // shows the window beside its asker: placed anew when it was hidden, covers the
  // asker or is away from it; left where it is (perhaps where the user moved
  // it) when it is on show Beside it already (within 120 twips). A request from the help window
  // itself, or with no asker at all, leaves it where it is.
  void SetAsker(QWidget* asker);

  // loadedFile: the file of the document on show; empty before the first one.
  const std::string& loadedFile() const { return m_file; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Browser;

  Status Show(const std::string& file, const QString& anchor, bool activate);
  void CheckFrame();
  void FollowPalette();
  void PlaceForRequest();
  Status Load(const std::string& file);
  void ShowContentsOfLoaded();

  Browser* m_browser = nullptr;
  QPushButton* m_contents = nullptr;
  QPushButton* m_back = nullptr;
  QPushButton* m_forward = nullptr;
  std::string m_file;
  QPointer<QWidget> m_asker;
  bool m_shownOnce = false;
  bool m_framed = false;  // the window manager's frame of it is known
  QRect m_placedClient;  // where the last placement meant the window itself to be
  QMargins m_placedMargins;  // and the frame it took it to have
  QPointer<const QWidget> m_placedFor;
  QPointer<QWidget> m_giveBackTo;  // had the activation before a showing without it  // the asker of a placement whose frame is not yet checked
  QSize m_placedSize;  // the client size the last placement gave it
  QSize m_userSize;  // the size the user gave it; invalid: the default
};

}  // namespace lw
