#include "components/pdf_book_output.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <cstdio>

#include "components/page_painter.h"
#include "components/qt_outputs.h"
#include "platform/file_system.h"

namespace lw {

PdfBookOutput::PdfBookOutput(std::string path, QPageSize pageSize)
    : m_path(std::move(path)), m_pageSize(std::move(pageSize)) {}

PdfBookOutput::~PdfBookOutput() { Discard(); }

PaperSize PdfBookOutput::Paper(Orientation orientation) const { return PaperOf(m_pageSize, orientation); }

Status PdfBookOutput::Fail(Error error) {
  if (m_status) m_status = std::move(error);
  return m_status;
}

Status PdfBookOutput::Begin(const std::string& documentName, Orientation orientation) {
  if (!m_status) return m_status;
  const QPageLayout layout = FullPageLayout(m_pageSize, orientation);
  if (!m_file) {
    // Written under a temporary name beside the file, which it replaces whole.
    const QFileInfo target(QString::fromStdString(m_path));
    m_file = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                              QStringLiteral(".XXXXXX"));
    if (!m_file->open()) {
      Error error{"cannot write", m_path, m_file->errorString().toStdString()};
      m_file.reset();
      return Fail(std::move(error));
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setPageLayout(layout);
    m_writer->setResolution(1440);
    m_writer->setTitle(QString::fromStdString(documentName));
    m_writer->setCreator(QStringLiteral("Linewright"));
    if (!m_painter.begin(m_writer.get())) return Fail(Error{"cannot write", m_path, "the PDF could not be started"});
  } else {
    m_writer->setPageLayout(layout);  // from this document's first page on
  }
  m_documentStart = m_pages;
  m_inDocument = true;
  return {};
}

Status PdfBookOutput::Page(const HeldPage& page, const std::vector<FontSpec>& fonts) {
  if (!m_status) return m_status;
  if (!m_painter.isActive()) return Fail(Error{"cannot write", m_path, "the file is not open"});
  if (m_pages > 0 && !m_writer->newPage()) return Fail(Error{"cannot write", m_path, "no new page"});
  PaintPageOn(m_painter, *m_writer, page, fonts);
  for (const LinkArea& link : page.links) {
    m_links.push_back(PdfLink{m_pages, link.x, link.top, link.width, link.height, m_documentStart + link.targetPage - 1});
  }
  ++m_pages;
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
  if (!m_status) {
    Discard();
    return m_status;
  }
  m_painter.end();
  m_writer.reset();
  const std::string written = m_file->fileName().toStdString();
  m_file->close();
  // The file keeps the rights of the one it replaces, or the usual ones.
  struct stat old {};
  const mode_t mode = ::stat(m_path.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0644;
  if (::chmod(written.c_str(), mode) != 0) {
    Fail(SystemError("cannot write", m_path));
  } else if (Status structured = AddPdfStructure(written, PdfStructure{std::move(outline), std::move(m_links)});
             !structured) {
    Fail(structured.error());
  } else if (std::rename(written.c_str(), m_path.c_str()) != 0) {
    Fail(SystemError("cannot write", m_path));
  } else {
    m_file->setAutoRemove(false);  // it is the file now
    m_file.reset();
    return SyncDirectory(DirectoryOf(m_path));
  }
  Discard();
  return m_status;
}

void PdfBookOutput::Discard() {
  if (m_painter.isActive()) m_painter.end();
  m_writer.reset();
  m_file.reset();  // removes the temporary file
  m_links.clear();
  m_pages = 0;
}

}  // namespace lw
