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
// (how to use help).

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "help/help_access.h"

class QPushButton;
class QTextBrowser;

namespace lw {

// HelpWindowDefaultSize: 640 x 720 pixels at 96 dpi, scaled to the logical
// DPI of widget's screen.
QSize HelpWindowDefaultSize(const QWidget* widget);

// BesideRect: where a window of size goes next to mainFrame (the main
// window's frame), all within screen (an available screen area): to its
// right when it fits there, else to its left when it fits there, else over
// it, against the screen edge on the side with more room, so it covers as
// little of the main window as it can. The top is mainFrame's top, moved up
// so the window stays within screen; a window taller or wider than screen
// is made to fit. Pure.
QRect BesideRect(const QRect& mainFrame, const QSize& size, const QRect& screen);

class HelpWindow : public QWidget, public HelpViewer {
 public:
  HelpWindow();

  // ShowTopic shows file scrolled to the anchor named anchor (the top when
  // the document has no such anchor), then shows, raises and activates the
  // window. Error "cannot open help file" with the path and the system's
  // reason when file cannot be read.
  Status ShowTopic(const std::string& file, const std::string& anchor) override;
  // ShowContents shows file at its top, where its contents are.
  Status ShowContents(const std::string& file) override;
  // Close closes (hides) the window; the document stays loaded.
  void Close() override;

  // PlaceBeside sizes the window to HelpWindowDefaultSize and moves it by
  // BesideRect next to mainWindow on mainWindow's screen.
  void PlaceBeside(const QWidget* mainWindow);

  // loadedFile: the file of the document on show; empty before the first one.
  const std::string& loadedFile() const { return m_file; }

 private:
  class Browser;

  Status Show(const std::string& file, const QString& anchor);
  Status Load(const std::string& file);
  void ShowContentsOfLoaded();

  Browser* m_browser = nullptr;
  QPushButton* m_contents = nullptr;
  QPushButton* m_back = nullptr;
  QPushButton* m_forward = nullptr;
  std::string m_file;
};

}  // namespace lw
