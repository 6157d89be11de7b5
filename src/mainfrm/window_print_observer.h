#pragma once

// WindowPrintObserver follows a print run in the window: the printing window
// shows each listing's pages and lets the user cancel, a preview opens once
// its listing is laid out, and the failures and fallback fonts of the whole
// command are said once each at its end.

#include <QElapsedTimer>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "print/print_run.h"

class QPrinter;
class QWidget;

namespace lw {

class HeldPdfOutput;
class LayoutEngine;
class MessageService;
class PrintingWindow;

class WindowPrintObserver : public PrintObserver {
 public:
  // parent: the window the printing and preview windows open over; items:
  // the run's listings (not owned, outlive the observer); busy(true) while
  // a listing prints, busy(false) after.
  WindowPrintObserver(QWidget* parent, LayoutEngine& engine, QPrinter* printer, MessageService& messages,
                      PrintMode mode, const std::vector<PrintItem>& items, std::function<void(bool)> busy);
  ~WindowPrintObserver() override;

  // PreviewToPdf: the preview's print commands write PDF files through
  // output (HeldPdfOutput), which the engine has while the run lasts.
  void PreviewToPdf(HeldPdfOutput* output) { m_heldPdf = output; }
  // Written: the listings that printed, in list order.
  const std::vector<std::size_t>& Written() const { return m_written; }

  void Starting(std::size_t k, std::size_t count) override;
  bool PageDone(std::size_t k, int page) override;
  void Done(std::size_t k, const ListingOutcome& outcome) override;

  // Finish: what the whole command has to say, once the run is over.
  void Finish();

 private:
  void EndPrinting();
  void SayLacking();

  QWidget* m_parent;
  LayoutEngine& m_engine;
  QPrinter* m_printer;
  MessageService& m_messages;
  PrintMode m_mode;
  const std::vector<PrintItem>& m_items;
  std::function<void(bool)> m_busy;
  std::unique_ptr<PrintingWindow> m_printing;
  QString m_name;
  QElapsedTimer m_started;
  bool m_shown = false;
  std::vector<std::pair<std::vector<std::string>, std::string>> m_failures;
  std::vector<std::string> m_lacking;  // files printed partly in a fallback font
  HeldPdfOutput* m_heldPdf = nullptr;
  std::vector<std::size_t> m_written;
};

}  // namespace lw
