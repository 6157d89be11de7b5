#include "components/pdf_batch_output.h"

#include <QPageLayout>
#include <QPdfWriter>

#include "components/page_painter.h"
#include "components/pdf_update.h"

namespace lw {

PdfBatchOutput::PdfBatchOutput(QPageSize pageSize, std::tm created)
    : m_pageSize(std::move(pageSize)), m_created(created) {}

PdfBatchOutput::~PdfBatchOutput() { Discard(); }

void PdfBatchOutput::Aim(std::size_t k, std::string path) {
  m_next = k;
  m_nextPath = std::move(path);
}

PaperSize PdfBatchOutput::Paper(Orientation orientation) const { return PaperOf(m_pageSize, orientation); }

Status PdfBatchOutput::Open(const std::string& firstPath, Orientation orientation) {
  if (Status started = m_pdf.Start(firstPath, m_pageSize, orientation, ""); !started) return started;
  m_pages = 0;
  m_status = {};
  return {};
}

Status PdfBatchOutput::Begin(const std::string& documentName, Orientation orientation) {
  if (!m_pdf.IsActive()) {
    if (Status opened = Open(m_nextPath, orientation); !opened) return opened;
  } else {
    if (!m_status) return Error{m_status.error().what, m_nextPath, m_status.error().reason};
    m_pdf.Writer().setPageLayout(FullPageLayout(m_pageSize, orientation));
  }
  Document document;
  document.number = m_next;
  document.part.path = m_nextPath;
  document.part.title = documentName;
  document.part.firstPage = m_pages;
  m_documents.push_back(std::move(document));
  return {};
}

Status PdfBatchOutput::Page(const HeldPage& page, const std::vector<FontSpec>& fonts) {
  if (m_documents.empty() || !m_pdf.IsActive()) return Error{"cannot write", m_nextPath, "the file is not open"};
  PdfPart& part = m_documents.back().part;
  if (!m_status) return Error{m_status.error().what, part.path, m_status.error().reason};
  if (m_pages > 0) {
    if (Status started = m_pdf.NewPage(); !started) {
      m_status = Error{started.error().what, part.path, started.error().reason};
      return m_status;
    }
  }
  PaintPageOn(m_pdf.Painter(), m_pdf.Writer(), page, fonts);
  for (const LinkArea& link : page.links) {
    part.links.push_back(PdfLink{part.pages, link.x, link.top, link.width, link.height, link.targetPage - 1, link.targetTop});
  }
  ++m_pages;
  ++part.pages;
  if (Status written = m_pdf.Failure(); !written) {
    m_status = Error{written.error().what, part.path, written.error().reason};
    return m_status;
  }
  return {};
}

Status PdfBatchOutput::End() {
  if (m_documents.empty()) return Error{"cannot write", m_nextPath, "the file is not open"};
  m_documents.back().ended = true;
  if (!m_status) return Error{m_status.error().what, m_documents.back().part.path, m_status.error().reason};
  return {};
}

void PdfBatchOutput::Abandon() {
  // Its pages stay in the batch file; no file is made of them.
  if (!m_documents.empty()) m_documents.back().ended = false;
}

Status PdfBatchOutput::Whole(const PdfPart& part) {
  TemporaryFile& file = m_pdf.File();
  auto update = PdfUpdate::Read(file.fd(), part.path);
  if (!update) return update.error();
  const PdfDocumentInfo info{part.title, "Linewright", m_created};
  auto bytes = update.value().Bytes(PdfStructure{{}, part.links}, &info);
  if (!bytes) return bytes.error();
  // The date Qt gave the file is made the print time, as the update's is:
  // the same listing gives the same bytes.
  if (auto patch = update.value().CreationDatePatch(m_created)) {
    if (Status patched = WritePdfBytes(file.fd(), patch->offset, patch->bytes, part.path); !patched) return patched;
  }
  if (Status added = WritePdfBytes(file.fd(), update.value().FileBytes(), bytes.value(), part.path); !added) {
    return added;
  }
  if (Status moded = file.TakeModeOf(); !moded) return moded;
  return file.Place();
}

std::vector<std::pair<std::size_t, Error>> PdfBatchOutput::Settle() {
  std::vector<std::pair<std::size_t, Error>> failures;
  std::vector<const Document*> ended;
  std::vector<PdfPart> parts;
  for (const Document& document : m_documents) {
    if (!document.ended) continue;
    ended.push_back(&document);
    parts.push_back(document.part);
  }
  if (!parts.empty() && m_pdf.IsActive()) {
    if (m_status) {
      if (Status finished = m_pdf.Finish(); !finished) {
        m_status = Error{finished.error().what, parts.front().path, finished.error().reason};
      }
    }
    if (m_status && parts.size() == 1 && parts.front().firstPage == 0 && parts.front().pages == m_pages &&
        parts.front().path == m_pdf.target()) {
      if (Status whole = Whole(parts.front()); !whole) failures.emplace_back(ended.front()->number, whole.error());
    } else if (m_status) {
      const std::vector<Status> results = SplitPdf(m_pdf.File().fd(), m_pdf.target(), parts, m_created);
      for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i]) failures.emplace_back(ended[i]->number, results[i].error());
      }
    } else {
      for (const Document* document : ended) {
        failures.emplace_back(document->number, Error{m_status.error().what, document->part.path, m_status.error().reason});
      }
    }
  }
  Discard();
  return failures;
}

void PdfBatchOutput::Discard() {
  m_pdf.Abandon();  // removes the batch file, unless it became a document's file
  m_documents.clear();
  m_pages = 0;
  m_status = {};
}

}  // namespace lw
