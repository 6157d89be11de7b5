#include "components/held_pdf_output.h"

#include "components/qt_outputs.h"
#include "platform/file_system.h"

namespace lw {

HeldPdfOutput::HeldPdfOutput(std::string folder, std::string baseName, QPageSize paper,
                             std::function<void(const std::string&)> written)
    : m_folder(std::move(folder)), m_baseName(std::move(baseName)), m_paper(std::move(paper)),
      m_written(std::move(written)) {}

PaperSize HeldPdfOutput::Paper(Orientation orientation) const { return PaperOf(m_paper, orientation); }

Status HeldPdfOutput::Begin(const std::string& documentName, Orientation orientation) {
  m_documentName = documentName;
  m_orientation = orientation;
  m_pages.clear();
  return {};
}

Status HeldPdfOutput::Page(const HeldPage& page, const std::vector<FontSpec>& fonts) {
  m_pages.push_back(page);
  m_fonts = fonts;
  return {};
}

Status HeldPdfOutput::End() {
  if (m_pages.empty()) return Error{"cannot write", m_folder, "no page to write"};
  std::string name = m_baseName;
  const int count = static_cast<int>(m_pages.size());
  if (count == 1 && m_listingPages != 1) {
    name += " (page " + std::to_string(m_pages.front().number) + ")";
  } else if (count != m_listingPages) {
    name += " (pages " + std::to_string(m_pages.front().number) + "-" + std::to_string(m_pages.back().number) + ")";
  }
  if (!IsDirectory(m_folder)) {
    if (Status made = MakeDirectories(m_folder); !made) return made;
  }
  const std::string path = JoinName(m_folder, name + ".pdf");
  PdfFileOutput file(path, m_paper);
  Status status = file.Begin(m_documentName, m_orientation);
  for (std::size_t i = 0; status && i < m_pages.size(); ++i) status = file.Page(m_pages[i], m_fonts);
  if (status) status = file.End();
  if (!status) {
    file.Abandon();
    return status;
  }
  m_pages.clear();
  if (m_written) m_written(path);
  return {};
}

void HeldPdfOutput::Abandon() { m_pages.clear(); }

}  // namespace lw
