#include "components/pdf_batch_output.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTemporaryFile>

#include "components/page_painter.h"
#include "components/qt_outputs.h"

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
  const QFileInfo target(QString::fromStdString(firstPath));
  m_file = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.linewright-batch-XXXXXX"));
  if (!m_file->open()) {
    Error error{"cannot write", firstPath, m_file->errorString().toStdString()};
    m_file.reset();
    return error;
  }
  m_writer = std::make_unique<QPdfWriter>(m_file.get());
  m_writer->setPageLayout(FullPageLayout(m_pageSize, orientation));
  m_writer->setResolution(1440);
  m_writer->setCreator(QStringLiteral("Linewright"));
  if (!m_painter.begin(m_writer.get())) {
    m_writer.reset();
    m_file.reset();
    return Error{"cannot write", firstPath, "the PDF could not be started"};
  }
  m_pages = 0;
  m_status = {};
  return {};
}

Status PdfBatchOutput::Begin(const std::string& documentName, Orientation orientation) {
  if (!m_file) {
    if (Status opened = Open(m_nextPath, orientation); !opened) return opened;
  } else {
    if (!m_status) return Error{m_status.error().what, m_nextPath, m_status.error().reason};
    m_writer->setPageLayout(FullPageLayout(m_pageSize, orientation));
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
  if (m_documents.empty() || !m_painter.isActive()) return Error{"cannot write", m_nextPath, "the file is not open"};
  PdfPart& part = m_documents.back().part;
  if (!m_status) return Error{m_status.error().what, part.path, m_status.error().reason};
  if (m_pages > 0 && !m_writer->newPage()) {
    m_status = Error{"cannot write", part.path, "no new page"};
    return m_status;
  }
  PaintPageOn(m_painter, *m_writer, page, fonts);
  for (const LinkArea& link : page.links) {
    part.links.push_back(PdfLink{part.pages, link.x, link.top, link.width, link.height, link.targetPage - 1});
  }
  ++m_pages;
  ++part.pages;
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

std::vector<std::pair<std::size_t, Error>> PdfBatchOutput::Settle() {
  std::vector<std::pair<std::size_t, Error>> failures;
  std::vector<const Document*> ended;
  std::vector<PdfPart> parts;
  for (const Document& document : m_documents) {
    if (!document.ended) continue;
    ended.push_back(&document);
    parts.push_back(document.part);
  }
  if (!parts.empty() && m_file) {
    m_painter.end();
    m_writer.reset();
    const bool written = m_file->flush();
    if (!written && m_status) m_status = Error{"cannot write", parts.front().path, m_file->errorString().toStdString()};
    if (m_status) {
      const std::vector<Status> results = SplitPdf(m_file->fileName().toStdString(), parts, m_created);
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
  if (m_painter.isActive()) m_painter.end();
  m_writer.reset();
  m_file.reset();  // removes the batch file
  m_documents.clear();
  m_pages = 0;
  m_status = {};
}

}  // namespace lw
