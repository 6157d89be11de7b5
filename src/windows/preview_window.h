#pragma once

// The print preview window ("vsview"): shows the listing held by the print
// engine page by page at four zooms, prints the page on show or all pages in
// 1 to 99 copies, copies the page on show to the clipboard, and closes with
// Cancel or Esc. Thin over the engine: it paints held pages with PaintPage and
// asks the engine to print and copy.
//
// Every activation brings the view back to page 1 at full-page zoom. Closing
// restores the engine's page orientation to what it was when the window
// opened. A print that fails says why in a message box before the window
// closes.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class QScrollBar;

namespace lw {

class MessageService;
class PrintEngine;

class PreviewWindow : public QDialog {
 public:
  // printer gets the copy count of a print (may be null); messages says why
  // a print failed.
  PreviewWindow(PrintEngine& engine, QPrinter* printer, MessageService& messages, QWidget* parent = nullptr);

  double zoom() const { return m_zoom; }
  int scale() const { return m_scale; }

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  class PageView;

  void Activate();
  void LayOutPage();
  void ShowPage(int page);
  void Zoom(int index);
  void PrintCommand(int command);
  void CopyPage();

  PrintEngine& m_engine;
  QPrinter* m_printer;
  MessageService& m_messages;
  QPushButton* m_zoomButtons[4] = {};
  QPushButton* m_printAll = nullptr;
  QPushButton* m_printPage = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_cancel = nullptr;
  QScrollBar* m_scroll = nullptr;
  QLabel* m_pageLabel = nullptr;
  QScrollArea* m_viewport = nullptr;
  QWidget* m_canvas = nullptr;
  PageView* m_page = nullptr;
  QLineEdit* m_copies = nullptr;
  QLabel* m_origOrient = nullptr;
  double m_zoom = 1;
  int m_scale = 1;
};

}  // namespace lw
