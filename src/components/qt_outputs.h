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

class QPrinter;
class QPdfWriter;
class QSaveFile;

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

// PdfFileOutput writes each document to the PDF file at path, fonts embedded.
// The file appears only when End succeeds (written beside it, then renamed),
// so a failed or abandoned document leaves any earlier file as it was.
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
  std::unique_ptr<QSaveFile> m_file;
  std::unique_ptr<QPdfWriter> m_writer;
  QPainter m_painter;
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
