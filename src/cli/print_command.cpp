#include "cli/print_command.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/gui_session.h"
#include "cli/project_selection.h"
#include "common/text.h"
#include "components/qt_outputs.h"
#include "components/qt_print_engine.h"
#include "format/format_run.h"
#include "options/options_location.h"
#include "options/options_store.h"
#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "print/print_job.h"
#include "print/print_run.h"
#include "printing/print_plan.h"
#include "printing/print_stations.h"
#include "project/entry_file.h"
#include "project/project_group.h"
#include "project/project_reader.h"

namespace lw {
namespace {

const std::map<std::string, QPageSize::PageSizeId>& PaperIds() {
  static const std::map<std::string, QPageSize::PageSizeId> ids = {
      {"a3", QPageSize::A3}, {"a4", QPageSize::A4}, {"a5", QPageSize::A5},
      {"letter", QPageSize::Letter}, {"legal", QPageSize::Legal}};
  return ids;
}

// Options: the options file's values with the command line's over them.
Result<ListingOptions> OptionsFor(const PrintRequest& request) {
  auto path = OptionsFilePath(request.ini);
  if (!path) return path.error();
  // One read serves the options and the stored CodePage text checked below.
  auto text = ReadProfileFile(path.value());
  if (!text) return text.error();
  ListingOptions options = LoadOptionsFromText(text.value());
  for (int size : {options.headerSize, options.codeSize}) {
    if (size < SmallestFontSize || size > LargestFontSize) {
      return Error{"a font size of " + std::to_string(size) + " points is outside " + FontSizeRange() +
                       " (use --header-size and --code-size)",
                   path.value(), ""};
    }
  }
  request.listing.ApplyTo(options);
  if (!request.listing.Sets(&ListingOptions::codePage)) {
    if (auto stored = StoredCodePageOf(text.value(), path.value()); !stored) return stored.error();
  }
  return options;
}

// ChoosePrinter points the application's printer at the named printer, or
// at the system's default one.
Status ChoosePrinter(const std::string& wanted) {
  const QStringList available = QPrinterInfo::availablePrinterNames();
  QString name = QString::fromStdString(wanted);
  if (name.isEmpty()) {
    name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) {
      if (available.isEmpty()) return Error{"cannot print", "", "no printer is set up (use -o to write PDF files)"};
      return Error{"cannot print", "", "there is no default printer; name one with --printer (" + available.join(u", ").toStdString() + ")"};
    }
  }
  if (QPrinterInfo::printerInfo(name).isNull()) {
    const std::string known = available.isEmpty() ? "no printer is set up" : "printers: " + available.join(u", ").toStdString();
    return Error{"cannot print", name.toStdString(), "no such printer (" + known + ")"};
  }
  QPrinter& printer = ApplicationPrinter();
  printer.setOutputFormat(QPrinter::NativeFormat);
  printer.setPrinterName(name);
  return {};
}

// OneFile: -o names the one PDF file every listing goes into (not a folder).
bool OneFile(const std::string& output) {
  return output.size() > 4 && EndsWithIgnoreCase(output, ".pdf") && !IsDirectory(output);
}

// Listing: one file to print: its project's work and its entry.
struct Listing {
  std::size_t project;  // in the command's projects
  std::size_t entry;    // in that project's entries
};

// DestinationFor: where the request's pages go: the one PDF file (its
// folder made), the PDF files of a folder, or the printer (chosen, on the
// paper asked for).
Result<PrintDestination> DestinationFor(const PrintRequest& request) {
  PrintDestination destination;
  destination.paper = request.paper.empty() ? DefaultPageSize() : QPageSize(PaperIds().at(ToLowerAscii(request.paper)));
  destination.jobs = request.jobs.value_or(0);
  if (OneFile(request.output)) {
    if (Status made = MakeDirectories(DirectoryOf(request.output)); !made) return made.error();
    destination.pdfBook = request.output;
  } else if (!request.output.empty()) {
    destination.pdfFolder = request.output;
  } else {
    if (Status chosen = ChoosePrinter(request.printer); !chosen) return chosen.error();
    if (!request.paper.empty()) ApplicationPrinter().setPageSize(destination.paper);
  }
  return destination;
}

// CommandObserver: the command's lines, a listing at a time in list order.
class CommandObserver : public PrintObserver {
 public:
  // where: the one file or the printer; empty: each listing's own file.
  CommandObserver(const PrintRequest& request, const std::vector<PrintItem>& items,
                  const std::vector<ProjectWork>& work, const std::vector<Listing>& listings, std::string where,
                  std::ostream& out, std::ostream& err)
      : m_request(request), m_items(items), m_work(work), m_listings(listings), m_where(std::move(where)), m_out(out),
        m_err(err) {}

  bool PageDone(std::size_t k, int page) override {
    if (m_request.progress && page > 0) {
      m_err << "\rprinting " << k + 1 << " of " << m_items.size() << ": " << EscapeControls(m_items[k].shownName) << ", page " << page
            << "\x1b[K" << std::flush;
    }
    return true;
  }

  void Done(std::size_t k, const ListingOutcome& outcome) override {
    if (m_request.progress) m_err << "\r\x1b[K" << std::flush;
    const PrintItem& item = m_items[k];
    if (!outcome.status) {
      Error error = outcome.status.error();
      error.path = m_work[m_listings[k].project].place.Shown(error.path);
      PrintError(m_err, error);
      m_failed = true;
      return;
    }
    // The name as the listing's header spells it.
    const std::string name = EscapeControls(outcome.report.listedName.empty() ? item.shownName : outcome.report.listedName);
    std::ostringstream line;
    line << name << ": " << outcome.pages << (outcome.pages == 1 ? " page" : " pages") << " to "
         << EscapeControls(m_where.empty() ? item.file : m_where) << '\n';
    // The one file exists only once it is finished: its lines wait for it.
    if (!m_request.output.empty() && !m_where.empty()) {
      m_held += line.str();
    } else {
      m_out << line.str();
    }
  }

  bool Failed() const { return m_failed; }
  // Finish writes the lines held for the one file, when it was written.
  void Finish(bool written) {
    if (written) m_out << m_held;
    m_out.flush();
  }

 private:
  const PrintRequest& m_request;
  const std::vector<PrintItem>& m_items;
  const std::vector<ProjectWork>& m_work;
  const std::vector<Listing>& m_listings;
  const std::string m_where;
  std::ostream& m_out;
  std::ostream& m_err;
  bool m_failed = false;
  std::string m_held;  // lines of the listings in the one file
};

}  // namespace

int PrintCommand(const PrintRequest& request, std::ostream& out, std::ostream& err) {
  // The options come first: the project's names are read in their code page.
  auto options = OptionsFor(request);
  if (!options) {
    PrintError(err, options.error());
    return ExitFailure;
  }
  // Each folder read once for the whole command.
  FolderNames names(CommandNamesCodePage(options.value().codePage, request.project, err));
  const auto projects = ProjectsOf(request.project, names, err);
  if (!projects) return ExitFailure;

  // Every project is read and its wanted entries chosen first: a FILE that
  // names nothing stops the command before anything is printed.
  auto read = ReadNonEmptyProjects(*projects, request.project, request.files, names, err);
  if (!read) return ExitFailure;
  bool anyFailed = read->failed;
  std::vector<ProjectWork>& work = read->projects;
  for (ProjectWork& one : work) one.selected = DistinctSelection(one.place.dir, one.entries, one.selected, &names);
  std::vector<Listing> listings;
  for (std::size_t p = 0; p < work.size(); ++p) {
    for (std::size_t i = 0; i < work[p].entries.size(); ++i) {
      if (work[p].selected[i]) listings.push_back({p, i});
    }
  }

  GuiSession session;
  QtPrintEngine engine;
  auto destination = DestinationFor(request);
  if (!destination) {
    PrintError(err, destination.error());
    return ExitFailure;
  }
  engine.SetPageOrientation(request.landscape ? 1 : 0);
  // A group's one file is titled as the group, unless the user titled it.
  if (projects->group && Trim(options.value().projectTitle, " ").empty()) {
    const std::string group = FileNameOf(request.project);
    destination.value().bookTitle = IsValidUtf8(group) ? group : names.Shown(group);
  }
  // A job per project: where its files are and how its headers name it;
  // one print time for the whole command.
  const std::tm printTime = LocalNow();
  std::vector<PrintJob> jobs(work.size());
  for (std::size_t p = 0; p < work.size(); ++p) {
    jobs[p].options = options.value();
    jobs[p].printTime = printTime;
    jobs[p].names = &names;
    jobs[p].projectDir = work[p].place.dir;
    jobs[p].projectFileName = FileNameOf(work[p].project);
  }
  PrintPlan plan(engine, PrintMode::Print, std::move(destination.value()), std::move(jobs));
  // Each listing named as the file on disk spells it, found once per project.
  std::unique_ptr<ProjectFolders> folders;
  for (std::size_t k = 0; k < listings.size(); ++k) {
    const Listing& listing = listings[k];
    if (k == 0 || listing.project != listings[k - 1].project) {
      folders = std::make_unique<ProjectFolders>(work[listing.project].place.dir, names);
    }
    const ProjectEntry& entry = work[listing.project].entries[listing.entry];
    plan.Add(listing.project, entry, ShownListed(*folders, entry));
  }
  if (Status named = plan.NameFiles(); !named) {
    PrintError(err, named.error());
    return ExitFailure;
  }
  // What killed runs left beside the files to write goes first.
  if (plan.Target() != PrintTarget::Engine) RemoveDeadPdfTemporaries(plan.Files());

  const std::string where = plan.Target() == PrintTarget::PdfBook ? request.output
                            : plan.Target() == PrintTarget::PdfFiles
                                ? std::string()
                                : ApplicationPrinter().printerName().toStdString();
  CommandObserver observer(request, plan.Items(), work, listings, where, out, err);
  const PrintPlanOutcome outcome = plan.Run(observer);
  anyFailed = anyFailed || observer.Failed();
  if (!outcome.finished) {
    PrintError(err, outcome.finished.error());
    anyFailed = true;
  }
  observer.Finish(outcome.finished.ok());
  if (!outcome.lacking.empty()) {
    // One note for the run. The header's font may be the one lacking them
    // (a title in Japanese): the note names no font.
    err << ProgramName << ": the chosen fonts lack characters of " << JoinedList(outcome.lacking)
        << "; they print in a fallback font\n";
  }
  // One note per code page the listings' text looks like.
  std::map<int, std::vector<std::string>> likely;
  for (const auto& [name, codePage] : outcome.otherCodePage) likely[codePage].push_back(EscapeControls(name));
  for (const auto& [codePage, files] : likely) {
    const CodePageInfo* page = FindCodePage(codePage);
    err << ProgramName << ": " << JoinedList(files) << (files.size() == 1 ? " looks" : " look") << " like "
        << (page != nullptr ? std::string(page->label) : std::to_string(codePage)) << " text; try --codepage "
        << codePage << '\n';
  }
  if (!outcome.undecided.empty()) {
    std::vector<std::string> files;
    for (const std::string& name : outcome.undecided) files.push_back(EscapeControls(name));
    err << ProgramName << ": the code page of " << JoinedList(files)
        << " could not be told from " << (files.size() == 1 ? "its" : "their")
        << " text; printed in Windows-1252 (choose one with --codepage)\n";
  }
  return anyFailed ? ExitFailure : ExitOk;
}

}  // namespace lw
