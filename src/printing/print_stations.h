#pragma once

// The stations a print run sends its listings to (print/print_run.h): a
// printer or a preview through an engine the caller keeps, one PDF file of
// all listings with an outline, or one PDF file per listing on an engine of
// the station's own, one per worker. Need a QGuiApplication.

#include <QPageSize>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "components/layout_engine.h"
#include "components/pdf_batch_output.h"
#include "components/pdf_book_output.h"
#include "components/qt_outputs.h"
#include "components/qt_text_measurer.h"
#include "print/print_run.h"

namespace lw {

// EngineStation: listings go where the caller's engine prints them (the
// printer, or held for a preview).
class EngineStation : public PrintStation {
 public:
  explicit EngineStation(PrintEngine& engine) : m_engine(engine) {}
  PrintEngine& Engine() override { return m_engine; }

 private:
  PrintEngine& m_engine;
};

// PdfBookStation: every listing into the one PDF file at path, titled title
// (empty: its first listing's name), on the caller's engine (its output is
// the book while the station lives). The file's outline has a bookmark per
// listing and below it its procedures; byProject puts a bookmark per project
// (its project file, as the headers name it) above its listings, at the first
// page of the first of them.
// The jobs must lay each listing out once first (PrintJob::checkFirst), so
// that none stops halfway in the file. Finish puts the file in place.
class PdfBookStation : public PrintStation {
 public:
  PdfBookStation(LayoutEngine& engine, std::string path, QPageSize paper, std::string title = {},
                 bool byProject = false);
  ~PdfBookStation() override;
  PdfBookStation(const PdfBookStation&) = delete;
  PdfBookStation& operator=(const PdfBookStation&) = delete;

  PrintEngine& Engine() override { return m_engine; }
  void Begin(std::size_t k, const PrintItem& item) override;
  void Printed(std::size_t k, const ListingOutcome& outcome) override;
  Status Finish();

 private:
  LayoutEngine& m_engine;
  PageOutput& m_previousOutput;
  PdfBookOutput m_book;
  const bool m_byProject;
  int m_firstPage = 0;
  std::pair<const PrintJob*, std::string> m_project;         // the listing's, as Begin was told
  std::pair<const PrintJob*, std::string> m_lastProject;     // of the outline's last project bookmark
  std::vector<PdfBookmark> m_outline;
};

// PdfFilesStation: each listing into its own PDF file (PrintItem::file),
// replaced whole or not at all, on an engine of the station's own. The
// files of a batch are written when it settles (PdfBatchOutput); every file
// gets created (the print time) as its creation date.
class PdfFilesStation : public PrintStation {
 public:
  PdfFilesStation(QPageSize paper, int orientation, std::tm created);
  PrintEngine& Engine() override { return m_engine; }
  void Begin(std::size_t k, const PrintItem& item) override;
  std::vector<std::pair<std::size_t, Error>> Settle() override { return m_output.Settle(); }

 private:
  QtTextMeasurer m_measurer;
  PdfBatchOutput m_output;
  LayoutEngine m_engine;
};

// RemoveDeadPdfTemporaries removes, from the folders of files (the PDF
// files a command is about to write), what runs that were killed left there
// and can be proven dead (platform/temporary_file.h: a regular file no run
// holds a lock on): temporary files of ours, the batch files and the
// ".FILE.XXXXXX" temporaries of each of files that earlier versions wrote.
// Nothing else is touched. Returns how many were removed.
int RemoveDeadPdfTemporaries(const std::vector<std::string>& files);

// PdfFilesRun: the settings of a run of PDF files (PrintItem::file) on up to
// jobs workers, each with a PdfFilesStation, in batches of listings large
// enough that fonts are embedded rarely and small enough that the workers
// share a run's listings evenly; a long listing is a batch of its own.
PrintRunSettings PdfFilesRun(QPageSize paper, int orientation, std::tm created, int jobs);

}  // namespace lw
