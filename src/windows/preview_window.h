#pragma once

// The print preview window ("vsview"): shows the listing held by the print
// engine page by page at four zooms ("Full", and "2x", "4x", "8x": the full
// page magnified that many times), prints the page on show or all pages in
// 1 to 99 copies, copies the page on show to the clipboard, and closes with
// Cancel or Esc. Thin over the engine: it paints held pages with PaintPage and
// asks the engine to print and copy.
//
// It opens on page 1 at full-page zoom, its controls where their twips
// positions put them and the page area grown to suit the screen
// (preview_layout.h, PreviewScale). It can be resized and maximised down to
// its twips size: the page area takes the change, the page selector widens
// with the window, the row of buttons below keeps to the bottom and Cancel
// to the right edge. The page follows the page area's size at every zoom.
//
// The page and zoom on show stay as they are while the window is open,
// whatever takes the focus meanwhile (help, a message). Page Up, Page Down,
// Home and End turn pages from the page view and from the page selector,
// which follows the page view in the tab order, and from any control that
// has no use for them (the buttons; the copies box keeps Home and End).
// The page view and the selector draw a frame while they have the focus. Closing restores the engine's page orientation to
// what it was when the window opened. A print that fails says why in a
// message box and leaves the window as it was.

#include <QDialog>

#include "windows/window_geometry.h"

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollBar;

namespace lw {

class MessageService;
class PrintEngine;
enum class PageRange;

class PreviewWindow : public QDialog {
 public:
  // printer gets the copy count of a print (may be null); messages says why
  // a print failed.
  PreviewWindow(PrintEngine& engine, QPrinter* printer, MessageService& messages, QWidget* parent = nullptr);

  // zoom: 1 (full page), 0.5, 0.25 or 0.125.
  double zoom() const { return m_zoom; }
  // scale: paper twips per pixel of the page at full-page zoom, at the
  // page area's present size.
  double scale() const { return m_scale; }

  // OpeningSize: the window's size on a screen whose available area is
  // available pixels; the constructor sizes the window so for its screen.
  QSize OpeningSize(const QSize& available) const;

  // PrintsToPdfFiles: the print commands write PDF files, each once, so the
  // copies box is disabled and its tip says why.
  void PrintsToPdfFiles();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  class PageView;
  class PageArea;
  class PageSelector;

  // The parts of the window, made and placed in twips.
  void BuildZoomButtons();
  void BuildPageView();
  void BuildCommands();  // the print commands, Copy, Cancel and the copies box
  void StartOnFirstPage();
  void LayOutControls();
  void LayOutPage();
  void ShowPage(int page);
  // TurnPage: Page Up, Page Down, Home or End turns the page; false for any
  // other key.
  bool TurnPage(int key);
  void Zoom(int index);
  void PrintCommand(PageRange pages);
  void CopyPage();

  PrintEngine& m_engine;
  QPrinter* m_printer;
  MessageService& m_messages;
  TwipsLayout m_layout;
  QLabel* m_zoomLabel = nullptr;
  QPushButton* m_zoomButtons[4] = {};
  QPushButton* m_printAll = nullptr;
  QPushButton* m_printPage = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_cancel = nullptr;
  PageSelector* m_scroll = nullptr;
  QLabel* m_pageLabel = nullptr;
  PageArea* m_viewport = nullptr;
  QWidget* m_canvas = nullptr;
  PageView* m_page = nullptr;
  QLabel* m_copiesLabel = nullptr;
  QLineEdit* m_copies = nullptr;
  QLabel* m_origOrient = nullptr;
  double m_zoom = 1;
  double m_scale = 1;
  bool m_shown = false;
};

}  // namespace lw
