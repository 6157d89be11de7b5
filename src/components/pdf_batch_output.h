#pragma once

// PdfBatchOutput: documents bound for PDF files of their own (one per
// listing), painted into one PDF for a batch of them and written out to
// their files when the batch settles.
//
// Design note: Qt embeds every font of a PDF when the file ends, and doing
// so costs more than the pages of most listings. Painting a batch into one
// file embeds each font once for the batch; SplitPdf (pdf_structure.h) then
// copies each document's pages, with the fonts they use, into its own file.
// A batch of one document (a long listing is one: see PdfFilesRun) needs no
// copy: the batch file becomes its file, with its information and links
// appended (components/pdf_update.h), so that a listing of any length is
// written with memory for a page. The batch file is a temporary file in the
// folder of its first document's file (platform/temporary_file.h), gone once
// the batch settles. A document that is abandoned leaves its pages in the
// batch file, where nothing takes them; a failure of the batch file (a full
// disk) fails every document of the batch with its reason.

#include <QPageSize>
#include <QPainter>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "components/page_output.h"
#include "components/pdf_structure.h"
#include "components/qt_outputs.h"

namespace lw {

class PdfBatchOutput : public PageOutput {
 public:
  // created: the creation date every file gets (the print time).
  PdfBatchOutput(QPageSize pageSize, std::tm created);
  ~PdfBatchOutput() override;
  PdfBatchOutput(const PdfBatchOutput&) = delete;
  PdfBatchOutput& operator=(const PdfBatchOutput&) = delete;

  // Aim: the next document is number k, for the file at path.
  void Aim(std::size_t k, std::string path);

  PaperSize Paper(Orientation orientation) const override;
  Status Begin(const std::string& documentName, Orientation orientation) override;
  Status Page(const HeldPage& page, const std::vector<FontSpec>& fonts) override;
  Status End() override;
  void Abandon() override;

  // Settle writes the files of the documents ended since the last Settle and
  // returns the failures, by document number.
  std::vector<std::pair<std::size_t, Error>> Settle();

 private:
  struct Document {
    std::size_t number = 0;
    PdfPart part;
    bool ended = false;
  };
  Status Open(const std::string& firstPath, Orientation orientation);
  // Whole makes the batch file the file of part, its only document.
  Status Whole(const PdfPart& part);
  void Discard();

  QPageSize m_pageSize;
  std::tm m_created;
  std::size_t m_next = 0;
  std::string m_nextPath;
  PdfPainting m_pdf;
  int m_pages = 0;
  std::vector<Document> m_documents;
  Status m_status;  // the batch file's first failure
};

}  // namespace lw
