#include "printing/print_plan.h"

#include <optional>
#include <utility>

#include "common/text.h"
#include "components/held_pdf_output.h"
#include "components/layout_engine.h"
#include "format/format_run.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "print/pdf_names.h"
#include "printing/print_stations.h"

namespace lw {
namespace {

PrintTarget TargetOf(PrintMode mode, const PrintDestination& destination) {
  if (!destination.pdfFolder.empty()) return mode == PrintMode::Print ? PrintTarget::PdfFiles : PrintTarget::Engine;
  if (!destination.pdfBook.empty() && mode == PrintMode::Print) return PrintTarget::PdfBook;
  return PrintTarget::Engine;
}

// Gathering passes a run on to the caller's observer and keeps the names of
// the listings that printed partly in a fallback font.
class Gathering : public PrintObserver {
 public:
  Gathering(PrintObserver& observer, const std::vector<PrintItem>& items) : m_observer(observer), m_items(items) {}

  void Starting(std::size_t k, std::size_t count) override { m_observer.Starting(k, count); }
  bool PageDone(std::size_t k, int page) override { return m_observer.PageDone(k, page); }
  void Done(std::size_t k, const ListingOutcome& outcome) override {
    const std::string& name = outcome.report.listedName.empty() ? m_items[k].shownName : outcome.report.listedName;
    if (outcome.status && outcome.missingGlyphs) lacking.push_back(name);
    if (outcome.status && outcome.report.likelyCodePage != 0) {
      otherCodePage.emplace_back(name, outcome.report.likelyCodePage);
    }
    if (outcome.status && outcome.report.codePageUndecided) undecided.push_back(name);
    m_observer.Done(k, outcome);
  }

  std::vector<std::string> lacking;
  std::vector<std::pair<std::string, int>> otherCodePage;
  std::vector<std::string> undecided;

 private:
  PrintObserver& m_observer;
  const std::vector<PrintItem>& m_items;
};

// BookTitle: the title a book of job's listings has unless the user named
// one: its title option, else its project file name (UTF-8 where either is
// valid UTF-8, else decoded from the code page of its names).
std::string BookTitle(const PrintJob& job) {
  const std::string_view title = Trim(job.options.projectTitle, " ");
  const std::string text(title.empty() ? std::string_view(job.projectFileName) : title);
  return IsValidUtf8(text) ? text : DecodedText(text, job.names != nullptr ? job.names->codePage() : job.options.codePage);
}

// ManyProjects: items are listings of more than one project.
bool ManyProjects(const std::vector<PrintItem>& items) {
  for (const PrintItem& item : items) {
    if (item.job != items.front().job || item.projectFileName != items.front().projectFileName) return true;
  }
  return false;
}

}  // namespace

PrintPlan::PrintPlan(LayoutEngine& engine, PrintMode mode, PrintDestination destination, std::vector<PrintJob> jobs)
    : m_engine(engine), m_mode(mode), m_destination(std::move(destination)), m_target(TargetOf(mode, m_destination)),
      m_jobs(std::move(jobs)) {
  // In one file a listing must not stop halfway: it is laid out once first.
  for (PrintJob& job : m_jobs) job.checkFirst = m_target == PrintTarget::PdfBook;
}

PrintPlan::~PrintPlan() = default;

void PrintPlan::Add(std::size_t job, ProjectEntry entry, std::string shownName, std::string projectFileName) {
  m_items.push_back(PrintItem{&m_jobs.at(job), std::move(entry), {}, std::move(shownName), std::move(projectFileName)});
}

Status PrintPlan::NameFiles() {
  const std::string& folder = m_destination.pdfFolder;
  if (folder.empty() || m_items.empty()) return {};
  std::vector<std::string> shown;
  for (const PrintItem& item : m_items) shown.push_back(item.shownName);
  if (m_target == PrintTarget::PdfFiles) {
    auto files = PdfFileNames(folder, shown);
    if (!files) return files.error();
    for (std::size_t k = 0; k < m_items.size(); ++k) m_items[k].file = std::move(files.value()[k]);
  } else {
    // The folder is made only if a print command writes into it.
    m_heldPdf = std::make_unique<HeldPdfOutput>(folder, PdfFileBases(shown).front(), m_destination.paper,
                                                m_destination.written);
  }
  return {};
}

std::vector<std::string> PrintPlan::Files() const {
  if (m_target == PrintTarget::PdfBook) return {m_destination.pdfBook};
  std::vector<std::string> files;
  if (m_target == PrintTarget::PdfFiles) {
    for (const PrintItem& item : m_items) files.push_back(item.file);
  }
  return files;
}

PrintPlanOutcome PrintPlan::Run(PrintObserver& observer) {
  EngineStation station(m_engine);
  std::optional<PdfBookStation> book;
  PrintRunSettings settings;
  settings.station = &station;
  if (m_target == PrintTarget::PdfBook) {
    std::string title = m_destination.bookTitle;
    if (title.empty() && !m_jobs.empty()) title = BookTitle(m_jobs.front());
    book.emplace(m_engine, m_destination.pdfBook, m_destination.paper, std::move(title), ManyProjects(m_items));
    settings.station = &*book;
  } else if (m_target == PrintTarget::PdfFiles) {
    const std::tm printTime = m_jobs.empty() ? std::tm{} : m_jobs.front().printTime;
    settings = PdfFilesRun(m_destination.paper, m_engine.PageOrientation(), printTime,
                           m_destination.jobs > 0 ? m_destination.jobs : DefaultJobs());
  }
  settings.mode = m_mode;

  Gathering gathering(observer, m_items);
  PageOutput& previousOutput = m_engine.Output();
  if (m_heldPdf) m_engine.SetOutput(*m_heldPdf);  // the listing is laid out on the PDF's paper
  PrintPlanOutcome outcome;
  outcome.summary = RunPrints(m_items, settings, gathering);
  if (m_heldPdf) m_engine.SetOutput(previousOutput);
  // A cancelled command leaves no file.
  if (book && !outcome.summary.cancelled) outcome.finished = book->Finish();
  outcome.lacking = std::move(gathering.lacking);
  outcome.otherCodePage = std::move(gathering.otherCodePage);
  outcome.undecided = std::move(gathering.undecided);
  return outcome;
}

}  // namespace lw
