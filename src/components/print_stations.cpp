#include "components/print_stations.h"

#include <utility>

namespace lw {

PdfBookStation::PdfBookStation(LayoutEngine& engine, std::string path, QPageSize paper)
    : m_engine(engine), m_previousOutput(engine.Output()), m_book(std::move(path), std::move(paper)) {
  m_engine.SetOutput(m_book);
}

PdfBookStation::~PdfBookStation() { m_engine.SetOutput(m_previousOutput); }

void PdfBookStation::Begin(std::size_t /*k*/, const PrintItem& /*item*/) { m_firstPage = m_book.PagesWritten(); }

void PdfBookStation::Printed(std::size_t /*k*/, const ListingOutcome& outcome) {
  if (!outcome.status || outcome.report.pages == 0) return;
  PdfBookmark bookmark{outcome.report.listedName, m_firstPage, {}};
  for (const Procedure& procedure : outcome.report.procedures) {
    bookmark.children.push_back(PdfBookmark{procedure.name, m_firstPage + procedure.page - 1, {}});
  }
  m_outline.push_back(std::move(bookmark));
}

Status PdfBookStation::Finish() { return m_book.Finish(std::move(m_outline)); }

PdfFilesStation::PdfFilesStation(QPageSize paper, int orientation, std::tm created)
    : m_output(std::move(paper), created), m_engine(m_measurer, m_output) {
  m_engine.SetPageOrientation(orientation);
}

void PdfFilesStation::Begin(std::size_t k, const PrintItem& item) { m_output.Aim(k, item.file); }

PrintRunSettings PdfFilesRun(QPageSize paper, int orientation, std::tm created, int jobs) {
  PrintRunSettings settings;
  settings.makeStation = [paper = std::move(paper), orientation, created] {
    return std::make_unique<PdfFilesStation>(paper, orientation, created);
  };
  settings.jobs = jobs;
  settings.batch = BatchLimits{16, 128 * 1024};
  return settings;
}

}  // namespace lw
