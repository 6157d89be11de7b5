#pragma once

// WindowPrintObserver follows a print run in the window: one printing window
// for the whole command shows the listing in progress, the listings done and
// its pages, and lets the user cancel; a preview opens once its listing is
// laid out (the printing window shows for it only when that takes longer
// than a moment); the files written, the failures and the fallback fonts of
// the whole command are said once each at its end, a long list of names in
// the message's details.

#include <QElapsedTimer>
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
  // the run's listings (not owned, outlive the observer); busy(true) when
  // the printing starts, busy(false) when it is over (before a preview
  // opens).
  WindowPrintObserver(QWidget* parent, LayoutEngine& engine, QPrinter* printer, MessageService& messages,
                      PrintMode mode, const std::vector<PrintItem>& items, std::function<void(bool)> busy);
  ~WindowPrintObserver() override;

  // PreviewToPdf: the preview's print commands write PDF files through
  // output (HeldPdfOutput), which the engine has while the run lasts.
  void PreviewToPdf(HeldPdfOutput* output) { m_heldPdf = output; }
  // WritesFilesTo: each listing goes to its PrintItem::file in folder;
  // Finish says which were written.
  void WritesFilesTo(std::string folder) { m_folder = std::move(folder); }
  // Window: the printing window while it is open, else null (for tests).
  const PrintingWindow* Window() const { return m_printing.get(); }

  void Starting(std::size_t k, std::size_t count) override;
  bool PageDone(std::size_t k, int page) override;
  void Done(std::size_t k, const ListingOutcome& outcome) override;

  // EndPrinting closes the printing window, when open.
  void EndPrinting();
  // Finish closes the printing window and says what the whole command has
  // to say, once the run is over; lacking: the files that printed partly in
  // a fallback font (PrintPlanOutcome::lacking).
  void Finish(const std::vector<std::string>& lacking);

 private:
  void Show(std::size_t k);
  void SayLacking(const std::vector<std::string>& lacking);

  QWidget* m_parent;
  LayoutEngine& m_engine;
  QPrinter* m_printer;
  MessageService& m_messages;
  PrintMode m_mode;
  const std::vector<PrintItem>& m_items;
  std::function<void(bool)> m_busy;
  std::unique_ptr<PrintingWindow> m_printing;
  std::size_t m_count = 0;
  QElapsedTimer m_started;
  bool m_shown = false;
  std::string m_folder;
  std::vector<std::pair<std::vector<std::string>, std::string>> m_failures;
  HeldPdfOutput* m_heldPdf = nullptr;
  std::vector<std::size_t> m_written;  // the listings that printed, in list order
};

}  // namespace lw
