#include "components/pdf_structure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

#include "components/pdf_update.h"
#include "platform/file_system.h"
#include "platform/temporary_file.h"

namespace lw {
namespace {

constexpr double TwipsPerPoint = 20;
// Points are written with at most this many decimals: twips give two, and
// Qt's MediaBox values need no more.
constexpr int PointDecimals = 4;

// PageFrame: a page and the top-left corner of its MediaBox, in points.
struct PageFrame {
  QPDFObjectHandle page;
  double left = 0;
  double top = 0;
};

QPDFObjectHandle Points(double value) { return QPDFObjectHandle::newReal(value, PointDecimals); }

// Destination: page opened top twips below its top edge, the zoom left as it is.
QPDFObjectHandle Destination(const PageFrame& frame, int top) {
  return QPDFObjectHandle::newArray({frame.page, QPDFObjectHandle::newName("/XYZ"), Points(frame.left),
                                     Points(frame.top - top / TwipsPerPoint), QPDFObjectHandle::newNull()});
}

// Reason: qpdf's own words for what went wrong, without the file name and
// offset that QPDFExc puts before them.
std::string Reason(const std::exception& e) {
  if (const auto* pdf = dynamic_cast<const QPDFExc*>(&e)) return pdf->getMessageDetail();
  return e.what();
}

void AddLink(QPDF& pdf, const PdfLink& link, const std::vector<PageFrame>& frames) {
  const PageFrame& frame = frames[static_cast<std::size_t>(link.page)];
  const double x1 = frame.left + link.x / TwipsPerPoint;
  const double x2 = x1 + link.width / TwipsPerPoint;
  const double y1 = frame.top - link.top / TwipsPerPoint;
  const double y2 = y1 - link.height / TwipsPerPoint;
  QPDFObjectHandle annotation = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  annotation.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
  annotation.replaceKey("/Rect", QPDFObjectHandle::newArray({Points(std::min(x1, x2)), Points(std::min(y1, y2)),
                                                             Points(std::max(x1, x2)), Points(std::max(y1, y2))}));
  annotation.replaceKey("/Border",
                        QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                                    QPDFObjectHandle::newInteger(0)}));
  annotation.replaceKey("/Dest", Destination(frames[static_cast<std::size_t>(link.targetPage)], link.targetTop));
  QPDFObjectHandle page = frame.page;  // a handle: changes reach the page itself
  annotation.replaceKey("/P", page);
  QPDFObjectHandle annotations = page.getKey("/Annots");
  if (!annotations.isArray()) {
    annotations = QPDFObjectHandle::newArray();
    page.replaceKey("/Annots", annotations);
  }
  annotations.appendItem(annotation);
}

// AddLinks adds links to pdf, whose pages are checked first: a page out of
// range changes nothing.
Status AddLinks(QPDF& pdf, const std::string& path, const std::vector<PdfLink>& links) {
  std::vector<PageFrame> frames;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle box = page.getMediaBox();
    if (!box.isRectangle()) {
      return Error{"cannot read", path, "page " + std::to_string(frames.size()) + " has no MediaBox"};
    }
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    frames.push_back(PageFrame{page.getObjectHandle(), std::min(r.llx, r.urx), std::max(r.lly, r.ury)});
  }
  if (auto wrong = PdfPagesError(PdfStructure{{}, links}, static_cast<int>(frames.size()), path)) return *wrong;
  for (const PdfLink& link : links) AddLink(pdf, link, frames);
  return {};
}

// FdPipeline: qpdf's output straight to a descriptor, every write checked,
// so that a full disk is an error with its reason rather than a short file.
// The first failure stops qpdf (an exception from write); qpdf may still
// finish its pipelines while that exception passes, so nothing is thrown
// after it: Failure tells it.
class FdPipeline : public Pipeline {
 public:
  explicit FdPipeline(int fd) : Pipeline("linewright output", nullptr), m_fd(fd) {}
  using Pipeline::write;
  void write(unsigned char const* data, size_t len) override {
    if (m_error != 0) return;
    m_buffer.append(reinterpret_cast<const char*>(data), len);
    if (m_buffer.size() >= BufferBytes && !Flush()) throw QPDFSystemError("write", m_error);
  }
  void finish() override { Flush(); }
  // Failure: the errno of the first write that failed, 0 when none did.
  int Failure() const { return m_error; }

 private:
  static constexpr std::size_t BufferBytes = 256 * 1024;
  bool Flush() {
    if (m_error != 0) return false;
    m_error = WriteFully(m_fd, m_buffer);
    if (m_error != 0) return false;
    m_buffer.clear();
    return true;
  }
  int m_fd;
  int m_error = 0;
  std::string m_buffer;
};

// WriteOver writes pdf to target in one step (a temporary file beside it,
// placed over it); on failure target is as it was and nothing is left
// beside it. A failure names shown, the path as the caller was given it. A
// target that exists lends the new file its permission bits.
Status WriteOver(QPDF& pdf, const std::string& target, const std::string& shown) {
  const auto named = [&](const Status& status) -> Status {
    if (status) return status;
    return Error{status.error().what, shown, status.error().reason};
  };
  TemporaryFile file;
  if (Status made = file.Create(target); !made) return named(made);
  if (Status moded = file.TakeModeOf(); !moded) return named(moded);
  FdPipeline output(file.fd());
  try {
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&output);
    // The pages' streams are copied as Qt wrote them; the /ID comes from the
    // content, not the time, so that the same input gives the same bytes.
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setDeterministicID(true);
    writer.write();
    output.finish();
  } catch (const std::exception& e) {
    if (output.Failure() == 0) return Error{"cannot write", shown, Reason(e)};
  }
  if (output.Failure() != 0) return SystemError("cannot write", shown, output.Failure());
  return named(file.Place());
}

// CopyFile copies the file on from to the file on to, every write checked.
Status CopyFile(int from, int to, const std::string& shown) {
  std::string buffer(1 << 20, '\0');
  std::uint64_t offset = 0;
  while (true) {
    const ssize_t got = ::pread(from, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemError("cannot read", shown);
    if (got == 0) return {};
    if (const int err = WriteFully(to, std::string_view(buffer.data(), static_cast<std::size_t>(got))); err != 0) {
      return SystemError("cannot write", shown, err);
    }
    offset += static_cast<std::uint64_t>(got);
  }
}

}  // namespace

Status AddPdfStructure(const std::string& path, const PdfStructure& structure) {
  // A symbolic link stays one: the file it leads to is rewritten.
  auto final = FinalTarget(path);
  if (!final) return Error{"cannot read", path, final.error().reason};
  const std::string& target = final.value();
  auto fd = OpenRegularFile(target);
  if (!fd) return Error{"cannot read", path, fd.error().reason};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd.value()};

  // The whole file is read before anything is written: a file that is no
  // PDF is an error even when there is nothing to add.
  auto update = PdfUpdate::Read(fd.value(), path);
  if (!update) return update.error();
  auto bytes = update.value().Bytes(structure, nullptr);
  if (!bytes) return bytes.error();
  if (bytes.value().empty()) return {};

  TemporaryFile file;
  const auto named = [&](const Status& status) -> Status {
    if (status) return status;
    return Error{status.error().what, path, status.error().reason};
  };
  if (Status made = file.Create(target); !made) return named(made);
  if (Status moded = file.TakeModeOf(); !moded) return named(moded);
  if (Status copied = CopyFile(fd.value(), file.fd(), path); !copied) return copied;
  if (Status appended = WritePdfBytes(file.fd(), update.value().FileBytes(), bytes.value(), path); !appended) {
    return appended;
  }
  return named(file.Place());
}

namespace {

// WritePart makes one part of source a file of its own.
Status WritePart(const std::vector<QPDFPageObjectHelper>& pages, const PdfPart& part,
                 const std::string& producer, const std::tm& created) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper document(pdf);
  for (int i = 0; i < part.pages; ++i) document.addPage(pages[static_cast<std::size_t>(part.firstPage + i)], false);
  QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(part.title));
  info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("Linewright"));
  if (!producer.empty()) info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer));
  info.replaceKey("/CreationDate", QPDFObjectHandle::newString(PdfDate(created)));
  pdf.getTrailer().replaceKey("/Info", info);
  if (!part.links.empty()) {
    if (Status added = AddLinks(pdf, part.path, part.links); !added) return added;
  }
  return WriteOver(pdf, part.path, part.path);
}

}  // namespace

std::vector<Status> SplitPdf(int source, const std::string& shown, const std::vector<PdfPart>& parts,
                             const std::tm& created) {
  std::vector<Status> results(parts.size());
  const auto failAll = [&](const Error& error) {
    for (std::size_t i = 0; i < parts.size(); ++i) results[i] = Error{error.what, parts[i].path, error.reason};
    return results;
  };
  const int own = ::dup(source);
  FILE* file = own < 0 ? nullptr : ::fdopen(own, "rb");
  if (file == nullptr) {
    const int err = errno;
    if (own >= 0) ::close(own);
    return failAll(SystemError("cannot read", shown, err));
  }
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    std::rewind(file);
    pdf.processFile(shown.c_str(), file, true);  // pdf closes file from here on
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::string producer;
    if (QPDFObjectHandle info = pdf.getTrailer().getKey("/Info"); info.isDictionary()) {
      if (QPDFObjectHandle value = info.getKey("/Producer"); value.isString()) producer = value.getUTF8Value();
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const PdfPart& part = parts[i];
      if (part.firstPage < 0 || part.pages < 1 || part.firstPage + part.pages > static_cast<int>(pages.size())) {
        results[i] = Error{"cannot write", part.path, "its pages are not in the file"};
        continue;
      }
      try {
        results[i] = WritePart(pages, part, producer, created);
      } catch (const std::exception& e) {
        results[i] = Error{"cannot write", part.path, Reason(e)};
      }
    }
  } catch (const std::exception& e) {
    return failAll(Error{"cannot write", shown, "the listings could not be read back: " + Reason(e)});
  }
  return results;
}

}  // namespace lw
