#pragma once

// HeldPdfOutput: the preview's print commands when listings go to PDF files:
// the pages printed from the held listing become a PDF file in a folder,
// named after the listing's file: "Orders.bas.pdf" for all its pages,
// "orders.bas (page 3).pdf" for one, "orders.bas (pages 2-5).pdf" for some.
// The file is written whole when the document ends (PdfFileOutput), and
// written is told its path.

#include <QPageSize>
#include <functional>
#include <string>
#include <vector>

#include "components/page_output.h"

namespace lw {

class HeldPdfOutput : public PageOutput {
 public:
  // folder: where the files go; baseName: the listing's file name ("orders.bas").
  HeldPdfOutput(std::string folder, std::string baseName, QPageSize paper,
                std::function<void(const std::string& path)> written);

  // SetListingPages: how many pages the held listing has.
  void SetListingPages(int pages) { m_listingPages = pages; }

  PaperSize Paper(Orientation orientation) const override;
  Status Begin(const std::string& documentName, Orientation orientation) override;
  Status Page(const HeldPage& page, const std::vector<FontSpec>& fonts) override;
  Status End() override;
  void Abandon() override;

 private:
  std::string m_folder;
  std::string m_baseName;
  QPageSize m_paper;
  std::function<void(const std::string&)> m_written;
  int m_listingPages = 0;
  std::string m_documentName;
  Orientation m_orientation = Orientation::Portrait;
  std::vector<HeldPage> m_pages;
  std::vector<FontSpec> m_fonts;
};

}  // namespace lw
