#pragma once

// The Qt outputs of the print engine: a printer (through the application's
// one QPrinter), a PDF file, and the clipboard. Need a QGuiApplication.

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QString>
#include <memory>
#include <string>

#include "components/page_output.h"
#include "platform/temporary_file.h"

class QPrinter;
class QPdfWriter;

namespace lw {

// ApplicationPrinter: the one printer of the program; the printer-setup
// dialog configures it and every print goes through it. Made on first use.
QPrinter& ApplicationPrinter();

// DefaultPageSize: A4, or Letter where the system's locale measures in inches.
QPageSize DefaultPageSize();

// PrinterOutput prints each document as one job of printer. A printer that
// does not exist, or cannot be opened, fails Begin with the reason.
class PrinterOutput : public PageOutput {
 public:
  explicit PrinterOutput(QPrinter& printer) : m_printer(printer) {}
  ~PrinterOutput() override;
  PaperSize Paper(Orientation orientation) const override;
  Status Begin(const std::string& documentName, Orientation orientation) override;
  Status Page(const HeldPage& page, const std::vector<FontSpec>& fonts) override;
  Status End() override;
  void Abandon() override;

 private:
  QPrinter& m_printer;
  QPainter m_painter;
  bool m_first = true;
};

// PaintInTwips sets writer's resolution to twips, the units pages are laid
// out and painted in, so that a PDF's page content is in whole twips.
void PaintInTwips(QPdfWriter& writer);

// PdfPainting: QPdfWriter painting a PDF into a temporary file
// (platform/temporary_file.h) that is to become the file at target. Every
// write is checked: Failure tells the first one that failed (a full disk)
// with the system's reason, and Finish fails unless the whole PDF reached
// the file.
class PdfPainting {
 public:
  PdfPainting();
  ~PdfPainting();
  PdfPainting(const PdfPainting&) = delete;
  PdfPainting& operator=(const PdfPainting&) = delete;

  // Start makes the file and begins the PDF: pages of size, as oriented,
  // in twips (PaintInTwips), title (may be empty) in its information.
  Status Start(const std::string& target, const QPageSize& size, Orientation orientation, const std::string& title);
  bool IsActive() const { return m_painter.isActive(); }
  QPainter& Painter() { return m_painter; }
  QPdfWriter& Writer() { return *m_writer; }
  // NewPage starts the next page.
  Status NewPage();
  // Failure: the first write that failed so far ("cannot write" target).
  Status Failure() const;
  // Finish ends the PDF and flushes it to the file, which stays open and
  // unnamed (File) for the caller to add to and place.
  Status Finish();
  TemporaryFile& File() { return m_file; }
  const std::string& target() const { return m_target; }
  // Abandon drops the PDF and its file.
  void Abandon();

 private:
  std::string m_target;
  TemporaryFile m_file;
  class Device;
  std::unique_ptr<Device> m_device;
  std::unique_ptr<QPdfWriter> m_writer;
  QPainter m_painter;
};

// PdfFileOutput writes each document to the PDF file at path, fonts embedded.
// The file appears only when End succeeds (written beside it, then put in
// place whole), so a failed or abandoned document leaves any earlier file as
// it was; a full disk is a failure with its reason.
class PdfFileOutput : public PageOutput {
 public:
  PdfFileOutput(std::string path, QPageSize pageSize);
  ~PdfFileOutput() override;
  PaperSize Paper(Orientation orientation) const override;
  Status Begin(const std::string& documentName, Orientation orientation) override;
  Status Page(const HeldPage& page, const std::vector<FontSpec>& fonts) override;
  Status End() override;
  void Abandon() override;

  void SetPath(std::string path) { m_path = std::move(path); }

 private:
  std::string m_path;
  QPageSize m_pageSize;
  PdfPainting m_pdf;
  bool m_first = true;
};

// ClipboardCopier puts a page on the clipboard as an image at 150 dpi.
class ClipboardCopier : public PageCopier {
 public:
  Status Copy(const HeldPage& page, const std::vector<FontSpec>& fonts, PaperSize paper) override;
};

// PaperOf: a page size in twips, as oriented.
PaperSize PaperOf(const QPageSize& size, Orientation orientation);

// QtOrientation: the orientation as Qt names it.
QPageLayout::Orientation QtOrientation(Orientation orientation);
// FullPageLayout: size as oriented, without margins: the engine places
// everything on the paper itself (PDF writers).
QPageLayout FullPageLayout(const QPageSize& size, Orientation orientation);

}  // namespace lw
