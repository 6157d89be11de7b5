#include "components/qt_outputs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QIODevice>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "components/page_painter.h"
#include "platform/file_system.h"

namespace lw {
namespace {

constexpr double TwipsPerMillimetre = TwipsPerInch / 25.4;
constexpr int ClipboardDotsPerInch = 150;

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

QPrinter& ApplicationPrinter() {
  // Kept for the program's life on purpose: a QPrinter must not outlive the
  // application object's platform plug-ins in a static destructor.
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return *printer;
}

QPageSize DefaultPageSize() {
  const QLocale::MeasurementSystem system = QLocale::system().measurementSystem();
  return QPageSize(system == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

QPageLayout::Orientation QtOrientation(Orientation orientation) {
  return orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QPageLayout FullPageLayout(const QPageSize& size, Orientation orientation) {
  return QPageLayout(size, QtOrientation(orientation), QMarginsF(0, 0, 0, 0));
}

PaperSize PaperOf(const QPageSize& size, Orientation orientation) {
  // Millimetres are exact for both paper families (Letter is 215.9 mm wide);
  // Qt rounds sizes in points and inches.
  const QSizeF mm = size.size(QPageSize::Millimeter);
  PaperSize paper{static_cast<int>(std::lround(mm.width() * TwipsPerMillimetre)),
                  static_cast<int>(std::lround(mm.height() * TwipsPerMillimetre))};
  const bool landscape = orientation == Orientation::Landscape;
  if ((paper.width > paper.height) != landscape) std::swap(paper.width, paper.height);
  return paper;
}

// PrinterOutput

PrinterOutput::~PrinterOutput() {
  if (m_painter.isActive()) Abandon();
}

PaperSize PrinterOutput::Paper(Orientation orientation) const {
  const QPageSize size = m_printer.pageLayout().pageSize();
  if (!size.isValid() || size.sizePoints().isEmpty()) return PaperOf(DefaultPageSize(), orientation);
  return PaperOf(size, orientation);
}

Status PrinterOutput::Begin(const std::string& documentName, Orientation orientation) {
  const QString name = m_printer.printerName();
  // Without any printer Qt turns the printer into a PDF writer with no file.
  // The window's own way out is named: "PDF files" in its Printer Setup.
  const std::string none = "no printer is set up (choose \"PDF files\" in Printer Setup)";
  if (m_printer.outputFormat() == QPrinter::PdfFormat && m_printer.outputFileName().isEmpty()) {
    return Error{"cannot print", "", none};
  }
  if (m_printer.outputFormat() == QPrinter::NativeFormat) {
    if (name.isEmpty()) return Error{"cannot print", "", none};
    if (QPrinterInfo::printerInfo(name).isNull()) return Error{"cannot print", Utf8(name), "no such printer"};
  }
  m_printer.setDocName(QString::fromStdString(documentName));
  m_printer.setFullPage(true);
  m_printer.setPageOrientation(QtOrientation(orientation));
  if (!m_painter.begin(&m_printer)) {
    return Error{"cannot open the printer", Utf8(name.isEmpty() ? m_printer.outputFileName() : name),
                 "the printer refused the job"};
  }
  m_first = true;
  return {};
}

Status PrinterOutput::Page(const HeldPage& page, const std::vector<FontSpec>& fonts) {
  if (!m_painter.isActive()) return Error{"cannot print", Utf8(m_printer.printerName()), "the job is not open"};
  if (!m_first && !m_printer.newPage()) return Error{"cannot print", Utf8(m_printer.printerName()), "no new page"};
  m_first = false;
  PaintPageOn(m_painter, m_printer, page, fonts);
  return {};
}

Status PrinterOutput::End() {
  if (!m_painter.isActive()) return Error{"cannot print", Utf8(m_printer.printerName()), "the job is not open"};
  const bool ended = m_painter.end();
  if (!ended || m_printer.printerState() == QPrinter::Error || m_printer.printerState() == QPrinter::Aborted) {
    return Error{"printing failed", Utf8(m_printer.printerName()), "the job was not accepted"};
  }
  return {};
}

void PrinterOutput::Abandon() {
  if (!m_painter.isActive()) return;
  m_printer.abort();
  m_painter.end();
}

// PdfPainting

// Device: what QPdfWriter writes goes to the file's descriptor, buffered;
// the first write that fails is kept with its errno (Qt's own files lose
// the reason) and every later one fails too.
class PdfPainting::Device : public QIODevice {
 public:
  explicit Device(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  ~Device() override { close(); }
  bool isSequential() const override { return true; }
  // Flush writes what is buffered; false when a write failed.
  bool Flush() {
    if (m_error == 0) m_error = WriteFully(m_fd, m_buffer);
    m_buffer.clear();
    return m_error == 0;
  }
  int Error() const { return m_error; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (m_error != 0) return -1;
    m_buffer.append(data, static_cast<std::size_t>(size));
    if (m_buffer.size() >= BufferBytes && !Flush()) return -1;
    return size;
  }

 private:
  static constexpr std::size_t BufferBytes = 256 * 1024;
  int m_fd;
  int m_error = 0;
  std::string m_buffer;
};

PdfPainting::PdfPainting() = default;

void PaintInTwips(QPdfWriter& writer) { writer.setResolution(TwipsPerInch); }

PdfPainting::~PdfPainting() { Abandon(); }

Status PdfPainting::Start(const std::string& target, const QPageSize& size, Orientation orientation,
                          const std::string& title) {
  Abandon();
  m_target = target;
  if (Status made = m_file.Create(target); !made) return made;
  m_device = std::make_unique<Device>(m_file.fd());
  m_writer = std::make_unique<QPdfWriter>(m_device.get());
  m_writer->setPageLayout(FullPageLayout(size, orientation));
  PaintInTwips(*m_writer);
  if (!title.empty()) m_writer->setTitle(QString::fromStdString(title));
  m_writer->setCreator(QStringLiteral("Linewright"));
  if (!m_painter.begin(m_writer.get())) {
    Abandon();
    return Error{"cannot write", target, "the PDF could not be started"};
  }
  return Failure();
}

Status PdfPainting::NewPage() {
  const bool started = m_writer->newPage();
  // Qt refuses a new page once its file has failed: that is the reason.
  if (Status written = Failure(); !written) return written;
  if (!started) return Error{"cannot write", m_target, "no new page"};
  return {};
}

Status PdfPainting::Failure() const {
  if (!m_device) return Error{"cannot write", m_target, "the file is not open"};
  if (m_device->Error() != 0) return SystemError("cannot write", m_target, m_device->Error());
  return {};
}

Status PdfPainting::Finish() {
  if (!m_painter.isActive()) return Error{"cannot write", m_target, "the file is not open"};
  m_painter.end();  // writes the PDF's end: fonts, cross-reference table
  m_writer.reset();
  m_device->Flush();
  Status status = Failure();
  m_device.reset();
  return status;
}

void PdfPainting::Abandon() {
  if (m_painter.isActive()) m_painter.end();
  m_writer.reset();
  m_device.reset();
  m_file.Abandon();
}

// PdfFileOutput

PdfFileOutput::PdfFileOutput(std::string path, QPageSize pageSize) : m_path(std::move(path)), m_pageSize(std::move(pageSize)) {}

PdfFileOutput::~PdfFileOutput() { Abandon(); }

PaperSize PdfFileOutput::Paper(Orientation orientation) const { return PaperOf(m_pageSize, orientation); }

Status PdfFileOutput::Begin(const std::string& documentName, Orientation orientation) {
  Abandon();
  m_first = true;
  return m_pdf.Start(m_path, m_pageSize, orientation, documentName);
}

Status PdfFileOutput::Page(const HeldPage& page, const std::vector<FontSpec>& fonts) {
  if (!m_pdf.IsActive()) return Error{"cannot write", m_path, "the file is not open"};
  if (!m_first) {
    if (Status started = m_pdf.NewPage(); !started) return started;
  }
  m_first = false;
  PaintPageOn(m_pdf.Painter(), m_pdf.Writer(), page, fonts);
  return m_pdf.Failure();
}

Status PdfFileOutput::End() {
  Status status = m_pdf.Finish();
  if (status) status = m_pdf.File().TakeModeOf();
  if (status) status = m_pdf.File().Place();
  m_pdf.Abandon();  // closes what was placed, removes what was not
  return status;
}

void PdfFileOutput::Abandon() { m_pdf.Abandon(); }

// ClipboardCopier

Status ClipboardCopier::Copy(const HeldPage& page, const std::vector<FontSpec>& fonts, PaperSize paper) {
  if (qGuiApp == nullptr) return Error{"cannot copy the page", "", "no clipboard"};
  QGuiApplication::clipboard()->setImage(RenderPageImage(page, fonts, paper, ClipboardDotsPerInch));
  return {};
}

}  // namespace lw
