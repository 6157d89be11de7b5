#include "components/pdf_book_output.h"

#include <QPageLayout>
#include <QPdfWriter>

#include "components/page_painter.h"
#include "components/pdf_update.h"

namespace lw {

PdfBookOutput::PdfBookOutput(std::string path, QPageSize pageSize, std::string title)
    : m_path(std::move(path)), m_pageSize(std::move(pageSize)), m_title(std::move(title)) {}

PdfBookOutput::~PdfBookOutput() { Discard(); }

PaperSize PdfBookOutput::Paper(Orientation orientation) const { return PaperOf(m_pageSize, orientation); }

Status PdfBookOutput::Fail(Error error) {
  if (m_status) m_status = std::move(error);
  return m_status;
}

Status PdfBookOutput::Begin(const std::string& documentName, Orientation orientation) {
  if (!m_status) return m_status;
  if (!m_pdf.IsActive()) {
    // Written to a temporary file beside the file, which it replaces whole.
    const std::string& title = m_title.empty() ? documentName : m_title;
    if (Status started = m_pdf.Start(m_path, m_pageSize, orientation, title); !started) {
      return Fail(started.error());
    }
  } else {
    m_pdf.Writer().setPageLayout(FullPageLayout(m_pageSize, orientation));  // from this document's first page on
  }
  m_documentStart = m_pages;
  m_inDocument = true;
  return {};
}

Status PdfBookOutput::Page(const HeldPage& page, const std::vector<FontSpec>& fonts) {
  if (!m_status) return m_status;
  if (!m_pdf.IsActive()) return Fail(Error{"cannot write", m_path, "the file is not open"});
  if (m_pages > 0) {
    if (Status started = m_pdf.NewPage(); !started) return Fail(started.error());
  }
  PaintPageOn(m_pdf.Painter(), m_pdf.Writer(), page, fonts);
  for (const LinkArea& link : page.links) {
    m_links.push_back(PdfLink{m_pages, link.x, link.top, link.width, link.height, m_documentStart + link.targetPage - 1,
                              link.targetTop});
  }
  ++m_pages;
  if (Status written = m_pdf.Failure(); !written) return Fail(written.error());
  return {};
}

Status PdfBookOutput::End() {
  m_inDocument = false;
  return m_status;
}

void PdfBookOutput::Abandon() {
  // A document cut short has put some of its pages in the file already.
  if (m_inDocument && m_pages > m_documentStart) Fail(Error{"cannot write", m_path, "a listing stopped halfway"});
  m_inDocument = false;
}

Status PdfBookOutput::Finish(std::vector<PdfBookmark> outline) {
  if (m_status && m_pages == 0) Fail(Error{"cannot write", m_path, "no listing to write"});
  if (m_status) {
    if (Status finished = m_pdf.Finish(); !finished) Fail(finished.error());
  }
  if (m_status) {
    // The outline and links go at the file's end; the pages stay as written.
    TemporaryFile& file = m_pdf.File();
    auto update = PdfUpdate::Read(file.fd(), m_path);
    if (!update) {
      Fail(update.error());
    } else if (auto bytes = update.value().Bytes(PdfStructure{std::move(outline), std::move(m_links)}, nullptr);
               !bytes) {
      Fail(bytes.error());
    } else if (Status added = WritePdfBytes(file.fd(), update.value().FileBytes(), bytes.value(), m_path); !added) {
      Fail(added.error());
    } else if (Status moded = file.TakeModeOf(); !moded) {
      Fail(moded.error());
    } else if (Status placed = file.Place(); !placed) {
      Fail(placed.error());
    }
  }
  Status status = m_status;
  Discard();
  return status;
}

void PdfBookOutput::Discard() {
  m_pdf.Abandon();  // removes the temporary file unless it was put in place
  m_links.clear();
  m_pages = 0;
}

}  // namespace lw
