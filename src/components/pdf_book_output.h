#pragma once

// PdfBookOutput: several documents (the listings of a project) one after the
// other in one PDF file, with an outline and the documents' links.
//
// Each document the engine begins and ends adds its pages to the file, with
// its own page numbers; orientation may change from one document to the
// next. The pages' link areas (HeldPage::links, to pages of their own
// document) become links in the file. Finish adds the outline the caller
// gives and puts the file in place in one step: until then nothing exists
// under its name, and an earlier file of that name stays as it was until it
// is replaced whole. Pages are painted into the file as they come and the
// outline and links are appended to it (components/pdf_update.h), so that
// memory does not grow with the pages; a write that fails (a full disk)
// fails the file with its reason. A document that is abandoned after it added pages, or
// an output failure, makes the whole file fail; the caller makes sure that a
// listing cannot fail halfway (by laying it out once before it prints it).

#include <QPageSize>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "components/page_output.h"
#include "components/pdf_structure.h"
#include "components/qt_outputs.h"

namespace lw {

class PdfBookOutput : public PageOutput {
 public:
  // title: the file's title (its information); empty: the first document's name.
  PdfBookOutput(std::string path, QPageSize pageSize, std::string title = {});
  ~PdfBookOutput() override;
  PdfBookOutput(const PdfBookOutput&) = delete;
  PdfBookOutput& operator=(const PdfBookOutput&) = delete;

  PaperSize Paper(Orientation orientation) const override;
  Status Begin(const std::string& documentName, Orientation orientation) override;
  Status Page(const HeldPage& page, const std::vector<FontSpec>& fonts) override;
  Status End() override;
  void Abandon() override;

  // PagesWritten: the pages of the file so far, which is where (from 0) the
  // next document starts.
  int PagesWritten() const { return m_pages; }

  // Finish ends the file with outline (pages from 0, as PagesWritten counts
  // them) and puts it at the path. An error when no document added a page.
  Status Finish(std::vector<PdfBookmark> outline);

 private:
  Status Fail(Error error);
  void Discard();

  std::string m_path;
  QPageSize m_pageSize;
  std::string m_title;
  PdfPainting m_pdf;
  int m_pages = 0;          // pages painted into the file
  int m_documentStart = 0;  // the first page of the document being added
  bool m_inDocument = false;
  std::vector<PdfLink> m_links;
  Status m_status;          // the first failure; the file is then lost
};

}  // namespace lw
