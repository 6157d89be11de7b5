#include "cli/print_command.h"

#include <unistd.h>

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/gui_session.h"
#include "cli/project_selection.h"
#include "common/text.h"
#include "components/pdf_book_output.h"
#include "components/qt_outputs.h"
#include "components/print_stations.h"
#include "components/qt_print_engine.h"
#include "format/format_run.h"
#include "options/options_location.h"
#include "options/options_store.h"
#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "print/pdf_names.h"
#include "print/print_job.h"
#include "print/print_run.h"
#include "project/project_group.h"
#include "project/project_reader.h"

namespace lw {
namespace {

constexpr int SmallestFont = 1;
constexpr int LargestFont = 127;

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
    if (size < SmallestFont || size > LargestFont) {
      return Error{"a font size of " + std::to_string(size) + " points is outside 1 to 127 (use --header-size and --code-size)",
                   path.value(), ""};
    }
  }
  if (request.title) options.projectTitle = *request.title;
  if (request.headerFont) options.headerFont = *request.headerFont;
  if (request.codeFont) options.codeFont = *request.codeFont;
  if (request.headerSize) options.headerSize = *request.headerSize;
  if (request.codeSize) options.codeSize = *request.codeSize;
  if (request.boldComments) options.boldComments = *request.boldComments;
  if (request.italComments) options.italComments = *request.italComments;
  if (request.index) options.index = *request.index;
  if (request.formDefinitions) options.formDescription = *request.formDefinitions;
  if (request.clock24) options.time = *request.clock24 ? Time24Hour : Time12Hour;
  if (request.lineNumbers) options.lineNumbers = *request.lineNumbers;
  if (request.pageOfPages) options.pageOfPages = *request.pageOfPages;
  if (request.codePage) {
    options.codePage = *request.codePage;
  } else if (auto stored = StoredCodePageOf(text.value(), path.value()); !stored) {
    return stored.error();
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

// PdfNames: the file each listing is written to in the folder output.
Result<std::vector<std::string>> PdfNames(const std::string& output, const std::vector<ProjectWork>& work,
                                          const std::vector<Listing>& listings, const FolderNames& names) {
  std::vector<ProjectEntry> entries;
  for (const Listing& listing : listings) entries.push_back(work[listing.project].entries[listing.entry]);
  return PdfFileNames(output, entries, names);
}

}  // namespace

int PrintCommand(const PrintRequest& request, std::ostream& out, std::ostream& err) {
  // The options come first: the project's names are read in their code page.
  auto options = OptionsFor(request);
  if (!options) {
    PrintError(err, options.error());
    return ExitFailure;
  }
  FolderNames names(options.value().codePage);  // each folder read once for the whole command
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
  const bool toPdf = !request.output.empty();
  QPageSize paper = DefaultPageSize();
  if (!request.paper.empty()) paper = QPageSize(PaperIds().at(ToLowerAscii(request.paper)));
  const int orientation = request.landscape ? 1 : 0;
  const bool oneFile = toPdf && OneFile(request.output);
  std::vector<std::string> pdfNames;
  if (oneFile) {
    Status made = MakeDirectories(DirectoryOf(request.output));
    if (!made) {
      PrintError(err, made.error());
      return ExitFailure;
    }
  } else if (toPdf) {
    auto files = PdfNames(request.output, work, listings, names);
    if (!files) {
      PrintError(err, files.error());
      return ExitFailure;
    }
    pdfNames = std::move(files.value());
  } else {
    Status chosen = ChoosePrinter(request.printer);
    if (!chosen) {
      PrintError(err, chosen.error());
      return ExitFailure;
    }
    if (!request.paper.empty()) ApplicationPrinter().setPageSize(paper);
  }
  engine.SetPageOrientation(orientation);
  // What killed runs left beside the files to write goes first.
  if (oneFile) {
    RemoveDeadPdfTemporaries({request.output});
  } else if (toPdf) {
    RemoveDeadPdfTemporaries(pdfNames);
  }

  // A job per project: where its files are and how its headers name it;
  // one print time for the whole command.
  const std::tm printTime = LocalNow();
  std::vector<PrintJob> jobs(work.size());
  for (std::size_t p = 0; p < work.size(); ++p) {
    PrintJob& job = jobs[p];
    job.options = options.value();
    job.printTime = printTime;
    job.names = &names;
    job.projectDir = work[p].place.dir;
    job.projectFileName = FileNameOf(work[p].project);
    // In one file a listing must not stop halfway: it is laid out once first.
    job.checkFirst = oneFile;
  }
  std::vector<PrintItem> items;
  for (std::size_t k = 0; k < listings.size(); ++k) {
    const ProjectEntry& entry = work[listings[k].project].entries[listings[k].entry];
    auto listedName = ListedFileName(entry);
    items.push_back(PrintItem{&jobs[listings[k].project], entry, toPdf && !oneFile ? pdfNames[k] : std::string(),
                              EscapeControls(names.Shown(listedName ? listedName.value() : entry)), {}});
  }

  std::optional<PdfBookStation> book;
  EngineStation printer(engine);
  PrintRunSettings settings;
  if (oneFile) {
    book.emplace(engine, request.output, paper);
    settings.station = &*book;
  } else if (toPdf) {
    settings = PdfFilesRun(paper, orientation, printTime, request.jobs ? *request.jobs : DefaultJobs());
  } else {
    settings.station = &printer;
  }

  // CommandObserver: the command's lines, a listing at a time in list order.
  struct CommandObserver : PrintObserver {
    const PrintRequest& request;
    const std::vector<PrintItem>& items;
    const std::vector<ProjectWork>& work;
    const std::vector<Listing>& listings;
    const std::string where;  // the one file or the printer; empty: the listing's own file
    std::ostream& out;
    std::ostream& err;
    bool failed = false;
    std::vector<std::string> lacking;  // files printed partly in a fallback font
    std::string held;                  // lines of the listings in the one file

    CommandObserver(const PrintRequest& r, const std::vector<PrintItem>& i, const std::vector<ProjectWork>& w,
                    const std::vector<Listing>& l, std::string at, std::ostream& o, std::ostream& e)
        : request(r), items(i), work(w), listings(l), where(std::move(at)), out(o), err(e) {}

    bool PageDone(std::size_t k, int page) override {
      if (request.progress && page > 0) {
        err << "\rprinting " << k + 1 << " of " << items.size() << ": " << items[k].shownName << ", page " << page
            << "\x1b[K" << std::flush;
      }
      return true;
    }
    void Done(std::size_t k, const ListingOutcome& outcome) override {
      if (request.progress) err << "\r\x1b[K" << std::flush;
      const PrintItem& item = items[k];
      if (!outcome.status) {
        Error error = outcome.status.error();
        error.path = work[listings[k].project].place.Shown(error.path);
        PrintError(err, error);
        failed = true;
        return;
      }
      std::ostringstream line;
      line << item.shownName << ": " << outcome.pages << (outcome.pages == 1 ? " page" : " pages") << " to "
           << EscapeControls(where.empty() ? item.file : where) << '\n';
      // The one file exists only once it is finished: its lines wait for it.
      if (!request.output.empty() && !where.empty()) {
        held += line.str();
      } else {
        out << line.str();
      }
      if (outcome.missingGlyphs) lacking.push_back(item.shownName);
    }
  };
  const std::string where =
      oneFile ? request.output : toPdf ? std::string() : ApplicationPrinter().printerName().toStdString();
  CommandObserver observer(request, items, work, listings, where, out, err);
  RunPrints(items, settings, observer);
  anyFailed = anyFailed || observer.failed;
  if (book) {
    if (Status finished = book->Finish(); !finished) {
      PrintError(err, finished.error());
      anyFailed = true;
      observer.held.clear();
    }
  }
  out << observer.held;
  const std::vector<std::string>& lacking = observer.lacking;
  out.flush();
  if (!lacking.empty()) {
    // One note for the run. The header's font may be the one lacking them
    // (a title in Japanese): the note names no font.
    err << ProgramName << ": the chosen fonts lack characters of " << JoinedList(lacking)
        << "; they print in a fallback font\n";
  }
  return anyFailed ? ExitFailure : ExitOk;
}

}  // namespace lw
