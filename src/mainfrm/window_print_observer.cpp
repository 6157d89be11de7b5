#include "mainfrm/window_print_observer.h"

#include <algorithm>

#include "common/message_service.h"
#include "common/text.h"
#include "components/held_pdf_output.h"
#include "components/layout_engine.h"
#include "windows/display_text.h"
#include "windows/preview_window.h"
#include "windows/printing_window.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

// A preview that takes longer than this to lay out shows its progress.
constexpr int PreviewProgressDelayMs = 300;

}  // namespace

WindowPrintObserver::WindowPrintObserver(QWidget* parent, LayoutEngine& engine, QPrinter* printer,
                                         MessageService& messages, PrintMode mode,
                                         const std::vector<PrintItem>& items, std::function<void(bool)> busy)
    : m_parent(parent), m_engine(engine), m_printer(printer), m_messages(messages), m_mode(mode), m_items(items),
      m_busy(std::move(busy)) {}

WindowPrintObserver::~WindowPrintObserver() = default;

void WindowPrintObserver::Starting(std::size_t k, std::size_t /*count*/) {
  m_busy(true);
  const QString name = DisplayText(m_items[k].shownName);
  // A preview shows the printing window too, but only once laying out
  // takes longer than a moment (a listing of thousands of pages).
  m_printing = std::make_unique<PrintingWindow>(m_parent);
  m_name = name;
  m_started.start();
  m_shown = m_mode == PrintMode::Print;
  if (m_shown) m_printing->Begin(QStringLiteral("Printing...") + name);
}

bool WindowPrintObserver::PageDone(std::size_t /*k*/, int page) {
  if (!m_printing) return true;
  if (!m_shown && m_started.elapsed() >= PreviewProgressDelayMs) {
    m_shown = true;
    m_printing->Begin(QStringLiteral("Preparing preview...") + m_name);
  }
  return !m_shown || m_printing->PageDone(page);
}

void WindowPrintObserver::Done(std::size_t k, const ListingOutcome& outcome) {
  EndPrinting();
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
  if (outcome.missingGlyphs) m_lacking.push_back(name);
  if (m_mode == PrintMode::Preview) {
    SayLacking();
    if (m_heldPdf != nullptr) m_heldPdf->SetListingPages(static_cast<int>(m_engine.HeldPages().size()));
    PreviewWindow preview(m_engine, m_printer, m_messages, m_parent);
    preview.setWindowModality(Qt::WindowModal);  // the help window stays usable
    PlaceOver(&preview, m_parent);
    preview.exec();
  }
}

void WindowPrintObserver::Finish() {
  EndPrinting();
  for (const auto& [names, reason] : m_failures) m_messages.Fail("Cannot print " + JoinedList(names) + ":\n" + reason);
  SayLacking();
}

void WindowPrintObserver::EndPrinting() {
  if (m_printing) {
    m_printing->End();
    m_printing.reset();
    m_busy(false);
  }
}

void WindowPrintObserver::SayLacking() {
  if (m_lacking.empty()) return;
  // One note for the command, however many files need the fallback font.
  m_messages.Inform("The chosen fonts lack characters of " + JoinedList(m_lacking) + "; they print in a fallback font.");
  m_lacking.clear();
}

}  // namespace lw
