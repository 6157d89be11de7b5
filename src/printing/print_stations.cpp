#include "printing/print_stations.h"

#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "platform/temporary_file.h"

namespace lw {

PdfBookStation::PdfBookStation(LayoutEngine& engine, std::string path, QPageSize paper, std::string title,
                               bool byProject)
    : m_engine(engine), m_previousOutput(engine.Output()), m_book(std::move(path), std::move(paper), std::move(title)),
      m_byProject(byProject) {
  m_engine.SetOutput(m_book);
}

PdfBookStation::~PdfBookStation() { m_engine.SetOutput(m_previousOutput); }

void PdfBookStation::Begin(std::size_t /*k*/, const PrintItem& item) {
  m_firstPage = m_book.PagesWritten();
  m_project = {item.job, item.projectFileName};
}

void PdfBookStation::Printed(std::size_t /*k*/, const ListingOutcome& outcome) {
  if (!outcome.status || outcome.report.pages == 0) return;
  PdfBookmark bookmark{outcome.report.listedName, m_firstPage, {}};
  for (const Procedure& procedure : outcome.report.procedures) {
    bookmark.children.push_back(PdfBookmark{procedure.name, m_firstPage + procedure.page - 1, {}, procedure.top});
  }
  if (!m_byProject) {
    m_outline.push_back(std::move(bookmark));
    return;
  }
  if (m_outline.empty() || m_project != m_lastProject) {
    m_outline.push_back(PdfBookmark{outcome.report.projectName, m_firstPage, {}});
    m_lastProject = m_project;
  }
  m_outline.back().children.push_back(std::move(bookmark));
}

Status PdfBookStation::Finish() { return m_book.Finish(std::move(m_outline)); }

PdfFilesStation::PdfFilesStation(QPageSize paper, int orientation, std::tm created)
    : m_output(std::move(paper), created), m_engine(m_measurer, m_output) {
  m_engine.SetPageOrientation(orientation);
}

void PdfFilesStation::Begin(std::size_t k, const PrintItem& item) { m_output.Aim(k, item.file); }

int RemoveDeadPdfTemporaries(const std::vector<std::string>& files) {
  std::map<std::string, std::set<std::string>> folders;  // folder -> names of files
  for (const std::string& file : files) folders[DirectoryOf(file)].insert(FileNameOf(file));
  int removed = 0;
  for (const auto& [folder, names] : folders) {
    removed += RemoveDeadTemporaries(folder, [&names](std::string_view name) {
      if (IsTemporaryName(name) || EndsInRandomLetters(name, ".linewright-batch-")) return true;
      // ".NAME.XXXXXX": the name of one of the files, and six letters.
      if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return false;
      const std::string_view file = name.substr(1, name.size() - 8);
      return names.count(std::string(file)) != 0 && EndsInRandomLetters(name, name.substr(0, name.size() - 6));
    });
  }
  return removed;
}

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
