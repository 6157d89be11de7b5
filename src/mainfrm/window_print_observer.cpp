#include "mainfrm/window_print_observer.h"

#include <algorithm>

#include "common/message_service.h"
#include "common/text.h"
#include "components/held_pdf_output.h"
#include "components/layout_engine.h"
#include "platform/file_system.h"
#include "windows/display_text.h"
#include "windows/preview_window.h"
#include "windows/printing_window.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

// A preview that takes longer than this to lay out shows its progress.
constexpr int PreviewProgressDelayMs = 300;
// A message names up to this many files in its text; more are counted
// there, and named in its details, or only the first of them.
constexpr std::size_t NamesInText = 5;

std::string Files(std::size_t count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

// Named: the files as a message's text names them: all of few, the first
// of many and how many more.
std::string Named(const std::vector<std::string>& names) {
  if (names.size() <= NamesInText) return JoinedList(names);
  std::vector<std::string> first(names.begin(), names.begin() + NamesInText);
  first.push_back(std::to_string(names.size() - NamesInText) + " other files");
  return JoinedList(first);
}

}  // namespace

WindowPrintObserver::WindowPrintObserver(QWidget* parent, LayoutEngine& engine, QPrinter* printer,
                                         MessageService& messages, PrintMode mode,
                                         const std::vector<PrintItem>& items, std::function<void(bool)> busy)
    : m_parent(parent), m_engine(engine), m_printer(printer), m_messages(messages), m_mode(mode), m_items(items),
      m_busy(std::move(busy)) {}

WindowPrintObserver::~WindowPrintObserver() { EndPrinting(); }

void WindowPrintObserver::Starting(std::size_t k, std::size_t count) {
  if (!m_printing) {
    // One window for the command, made when its first listing starts.
    m_busy(true);
    m_printing = std::make_unique<PrintingWindow>(m_parent);
    m_count = count;
    m_started.start();
    m_shown = false;
  }
  // A preview shows the printing window too, but only once laying out
  // takes longer than a moment (a listing of thousands of pages).
  if (m_mode == PrintMode::Print) Show(k);
}

bool WindowPrintObserver::PageDone(std::size_t k, int page) {
  if (!m_printing) return true;
  if (!m_shown && m_started.elapsed() >= PreviewProgressDelayMs) Show(k);
  return !m_shown || m_printing->PageDone(page);
}

void WindowPrintObserver::Show(std::size_t k) {
  if (!m_shown) {
    m_shown = true;
    m_printing->Begin(m_mode == PrintMode::Print ? QStringLiteral("Printing") : QStringLiteral("Preparing preview"),
                      static_cast<int>(m_count));
  }
  m_printing->Listing(static_cast<int>(k), DisplayText(m_items[k].shownName));
}

void WindowPrintObserver::Done(std::size_t k, const ListingOutcome& outcome) {
  if (m_printing) m_printing->ListingsDone(static_cast<int>(k) + 1);
  const std::string name = m_items[k].shownName;
  if (!outcome.status) {
    // Failures with the same reason (a printer that refuses every job) are
    // said once, naming every file.
    const std::string reason = outcome.status.error().Message();
    auto same = std::find_if(m_failures.begin(), m_failures.end(), [&](const auto& f) { return f.second == reason; });
    if (same == m_failures.end()) {
      m_failures.push_back({{name}, reason});
    } else {
      same->first.push_back(name);
    }
    return;
  }
  m_written.push_back(k);
  if (m_mode == PrintMode::Preview) {
    EndPrinting();
    if (outcome.missingGlyphs) SayLacking({name});
    if (m_heldPdf != nullptr) m_heldPdf->SetListingPages(static_cast<int>(m_engine.HeldPages().size()));
    PreviewWindow preview(m_engine, m_printer, m_messages, m_parent);
    if (m_heldPdf != nullptr) preview.PrintsToPdfFiles();
    preview.setWindowModality(Qt::WindowModal);  // the help window stays usable
    PlaceOver(&preview, m_parent);
    preview.exec();
  }
}

void WindowPrintObserver::Finish(const std::vector<std::string>& lacking) {
  EndPrinting();
  if (!m_folder.empty() && !m_written.empty()) {
    std::vector<std::string> written;
    for (std::size_t k : m_written) written.push_back(FileNameOf(m_items[k].file));
    if (written.size() == 1) {
      m_messages.Inform("Written to " + m_items[m_written.front()].file + ".");
    } else {
      m_messages.Inform("Written to " + m_folder + ": " + Files(written.size()) + ".", JoinedLines(written));
    }
  }
  for (const auto& [names, reason] : m_failures) m_messages.Fail("Cannot print " + Named(names) + ":\n" + reason);
  if (m_mode == PrintMode::Print) SayLacking(lacking);  // a preview said it before it opened
}

void WindowPrintObserver::EndPrinting() {
  if (m_printing) {
    m_printing->End();
    m_printing.reset();
    m_busy(false);
  }
}

void WindowPrintObserver::SayLacking(const std::vector<std::string>& lacking) {
  if (lacking.empty()) return;
  // One note for the command, however many files need the fallback font.
  const std::string tail = "; they print in a fallback font.";
  if (lacking.size() <= NamesInText) {
    m_messages.Inform("The chosen fonts lack characters of " + JoinedList(lacking) + tail);
  } else {
    m_messages.Inform("The chosen fonts lack characters of " + Files(lacking.size()) + tail, JoinedLines(lacking));
  }
}

}  // namespace lw
