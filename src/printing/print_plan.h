#pragma once

// PrintPlan: one Print or Preview command, for the window and the command
// line alike. It decides where the pages go (the caller's engine, one PDF
// book, or a PDF file per listing), builds the run's listings with the files
// they go to, runs them (print/print_run.h) and gathers what the whole
// command has to say at its end. How the command is refused, and how its
// lines and messages read, stay the callers'. Needs a QGuiApplication.

#include <QPageSize>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "platform/file_system.h"
#include "print/print_run.h"

namespace lw {

class HeldPdfOutput;
class LayoutEngine;

// PrintTarget: where a plan's pages go.
enum class PrintTarget {
  Engine,    // the caller's engine: its printer, or held for a preview
  PdfBook,   // every listing into one PDF file, with an outline of them
  PdfFiles,  // each listing into its own PDF file in a folder, laid out on workers
};

// PrintDestination: what the user chose the pages to go to.
struct PrintDestination {
  // pdfFolder: a PDF file per listing in this folder (PdfFileNames); a
  // preview's print commands write its pages there (HeldPdfOutput).
  std::string pdfFolder;
  // pdfBook, when there is no folder: a print's listings all go into this
  // one file (a preview holds its pages, as ever).
  std::string pdfBook;
  QPageSize paper;  // of the PDF files, the book and the preview's files
  int jobs = 0;     // workers laying out PDF files; 0: DefaultJobs()
  // written: told the path of each file a preview's print command wrote.
  std::function<void(const std::string& path)> written;
  // bookTitle: the book's title (its information); empty: the first job's
  // title option, else its project file name.
  std::string bookTitle;
};

// PrintPlanOutcome: what the run came to.
struct PrintPlanOutcome {
  PrintRunSummary summary;
  Status finished;                   // why the book could not be put in place, if it could not
  std::vector<std::string> lacking;  // shown names of the listings printed partly in a fallback font
  // otherCodePage: the listings whose text looks like another code page
  // than the one they printed in (shown name, that code page's number).
  std::vector<std::pair<std::string, int>> otherCodePage;
  // undecided: the listings whose code page was to be detected and could
  // not be (shown names); they printed in Windows-1252.
  std::vector<std::string> undecided;
};

class PrintPlan {
 public:
  // engine: the caller's, for the printer, the preview and the book; it
  // outlives the plan and has its page orientation set. jobs: one per
  // project, with one print time between them; the plan sets checkFirst
  // where the target needs it.
  PrintPlan(LayoutEngine& engine, PrintMode mode, PrintDestination destination, std::vector<PrintJob> jobs);
  ~PrintPlan();
  PrintPlan(const PrintPlan&) = delete;
  PrintPlan& operator=(const PrintPlan&) = delete;

  PrintTarget Target() const { return m_target; }

  // Add lists entry of jobs[job] next. shownName: the name it lists as a
  // person reads it (UTF-8, ShownListed: as the file on disk spells it),
  // which progress, messages and its PDF file's name show; projectFileName:
  // the project file its header names, when not the job's (a group's member).
  void Add(std::size_t job, ProjectEntry entry, std::string shownName, std::string projectFileName = {});

  // NameFiles gives each listing of PDF files its file in the folder (made
  // when missing), or a preview into the folder its output there. Call it
  // once, after the last Add. Fails when the folder cannot be made or read.
  Status NameFiles();

  // Items: the listings, in order (for observers; valid while the plan lives).
  const std::vector<PrintItem>& Items() const { return m_items; }
  // Files: the PDF files the plan writes (the book, or each listing's).
  std::vector<std::string> Files() const;
  // HeldPdf: a preview's output into the PDF folder, else null.
  HeldPdfOutput* HeldPdf() const { return m_heldPdf.get(); }

  // Run prints the listings and tells observer of each. A book is put in
  // place at the end unless the user cancelled; when its listings come from
  // more than one project (a group's), its outline has a bookmark per
  // project above the project's listings.
  PrintPlanOutcome Run(PrintObserver& observer);

 private:
  LayoutEngine& m_engine;
  PrintMode m_mode;
  PrintDestination m_destination;
  PrintTarget m_target;
  std::vector<PrintJob> m_jobs;
  std::vector<PrintItem> m_items;
  std::unique_ptr<HeldPdfOutput> m_heldPdf;
};

}  // namespace lw
