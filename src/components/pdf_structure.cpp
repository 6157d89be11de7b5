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

#include "platform/file_system.h"

namespace lw {
namespace {

constexpr double TwipsPerPoint = 20;
// Points are written with at most this many decimals: twips give two, and
// Qt's MediaBox values need no more.
constexpr int PointDecimals = 4;

const char* const StructureStep = "cannot add the outline and links";

// PageFrame: a page and the top-left corner of its MediaBox, in points.
struct PageFrame {
  QPDFObjectHandle page;
  double left = 0;
  double top = 0;
};

QPDFObjectHandle Points(double value) { return QPDFObjectHandle::newReal(value, PointDecimals); }

// Destination: page opened at its top-left corner, the zoom left as it is.
QPDFObjectHandle Destination(const PageFrame& frame) {
  return QPDFObjectHandle::newArray({frame.page, QPDFObjectHandle::newName("/XYZ"), Points(frame.left),
                                     Points(frame.top), QPDFObjectHandle::newNull()});
}

// Reason: qpdf's own words for what went wrong, without the file name and
// offset that QPDFExc puts before them.
std::string Reason(const std::exception& e) {
  if (const auto* pdf = dynamic_cast<const QPDFExc*>(&e)) return pdf->getMessageDetail();
  return e.what();
}

std::optional<std::string> FirstPageOutOfRange(const std::vector<PdfBookmark>& bookmarks, int count) {
  for (const PdfBookmark& bookmark : bookmarks) {
    if (bookmark.page < 0 || bookmark.page >= count) {
      return "bookmark \"" + bookmark.title + "\" names page " + std::to_string(bookmark.page);
    }
    if (auto inner = FirstPageOutOfRange(bookmark.children, count)) return inner;
  }
  return std::nullopt;
}

std::optional<std::string> FirstPageOutOfRange(const PdfStructure& structure, int count) {
  if (auto bookmark = FirstPageOutOfRange(structure.outline, count)) return bookmark;
  for (const PdfLink& link : structure.links) {
    for (int page : {link.page, link.targetPage}) {
      if (page < 0 || page >= count) return "a link names page " + std::to_string(page);
    }
  }
  return std::nullopt;
}

// AddItems makes bookmarks the children of parent, every item open, and
// returns how many items they show (themselves and all below them), which
// is parent's /Count.
int AddItems(QPDF& pdf, QPDFObjectHandle parent, const std::vector<PdfBookmark>& bookmarks,
             const std::vector<PageFrame>& frames) {
  int shown = 0;
  QPDFObjectHandle previous;
  for (const PdfBookmark& bookmark : bookmarks) {
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(bookmark.title));
    item.replaceKey("/Parent", parent);
    item.replaceKey("/Dest", Destination(frames[static_cast<std::size_t>(bookmark.page)]));
    if (previous.isInitialized()) {
      previous.replaceKey("/Next", item);
      item.replaceKey("/Prev", previous);
    } else {
      parent.replaceKey("/First", item);
    }
    if (!bookmark.children.empty()) {
      const int below = AddItems(pdf, item, bookmark.children, frames);
      item.replaceKey("/Count", QPDFObjectHandle::newInteger(below));
      shown += below;
    }
    ++shown;
    previous = item;
  }
  if (previous.isInitialized()) parent.replaceKey("/Last", previous);
  return shown;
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
  annotation.replaceKey("/Dest", Destination(frames[static_cast<std::size_t>(link.targetPage)]));
  QPDFObjectHandle page = frame.page;  // a handle: changes reach the page itself
  annotation.replaceKey("/P", page);
  QPDFObjectHandle annotations = page.getKey("/Annots");
  if (!annotations.isArray()) {
    annotations = QPDFObjectHandle::newArray();
    page.replaceKey("/Annots", annotations);
  }
  annotations.appendItem(annotation);
}

// Structure adds structure to pdf, whose pages are checked first: a page
// out of range changes nothing.
Status Structure(QPDF& pdf, const std::string& path, const PdfStructure& structure) {
  std::vector<PageFrame> frames;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle box = page.getMediaBox();
    if (!box.isRectangle()) {
      return Error{"cannot read", path, "page " + std::to_string(frames.size()) + " has no MediaBox"};
    }
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    frames.push_back(PageFrame{page.getObjectHandle(), std::min(r.llx, r.urx), std::max(r.lly, r.ury)});
  }
  const int count = static_cast<int>(frames.size());
  if (auto wrong = FirstPageOutOfRange(structure, count)) {
    const std::string pages = count == 0   ? "no pages"
                              : count == 1 ? "only page 0"
                                           : std::to_string(count) + " pages, 0 to " + std::to_string(count - 1);
    return Error{StructureStep, path, *wrong + ", but the file has " + pages};
  }

  if (!structure.outline.empty()) {
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(AddItems(pdf, outlines, structure.outline, frames)));
    QPDFObjectHandle root = pdf.getRoot();
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
  }
  for (const PdfLink& link : structure.links) AddLink(pdf, link, frames);
  return {};
}

// WriteBeside writes pdf to a new file in target's folder, with target's
// permission bits, synced, and returns its name; on failure nothing is left.
Result<std::string> WriteBeside(QPDF& pdf, const std::string& target, bool mayBeNew = false) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    if (!mayBeNew || errno != ENOENT) return SystemError("cannot write", target);
    // A new file gets the rights any new file of this user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    info.st_mode = 0666 & ~mask;
    info.st_uid = ::geteuid();
    info.st_gid = ::getegid();
  }
  // A file its owner made read-only stays as it is, as for any other output.
  if (IsReadOnly(target, info.st_mode)) return SystemError("cannot write", target, EACCES);
  const std::string dir = DirectoryOf(target);
  // A short name of our own: the target's name may already be as long as
  // the file system allows.
  std::string temp = JoinPath(dir.empty() ? "." : dir, ".linewright-pdf-XXXXXX");
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return SystemError("cannot write", target);
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return SystemError("cannot write", target, err);
  }
  auto fail = [&](Error error) -> Result<std::string> {
    if (file != nullptr) std::fclose(file);
    ::unlink(temp.c_str());
    return error;
  };

  if (::fchmod(fd, info.st_mode & 07777) != 0) return fail(SystemError("cannot write", target));
  if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
    // Not the owner's privilege: the file becomes ours, as any rewrite would.
  }
  try {
    QPDFWriter writer(pdf, temp.c_str(), file, false);
    // The pages' streams are copied as Qt wrote them; the /ID comes from the
    // content, not the time, so that the same input gives the same bytes.
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setDeterministicID(true);
    writer.write();
  } catch (const QPDFSystemError& e) {
    return fail(SystemError("cannot write", target, e.getErrno()));
  } catch (const std::exception& e) {
    return fail(Error{"cannot write", target, Reason(e)});
  }
  if (std::fflush(file) != 0 || ::fsync(fd) != 0) return fail(SystemError("cannot write", target));
  FILE* closing = file;
  file = nullptr;
  if (std::fclose(closing) != 0) return fail(SystemError("cannot write", target));
  return temp;
}

// WriteOver writes pdf to target in one step (WriteBeside, then a rename
// over it); on failure target is as it was and nothing is left beside it. A
// failure to write names shown, the path as the caller was given it.
Status WriteOver(QPDF& pdf, const std::string& target, const std::string& shown, bool mayBeNew) {
  auto written = WriteBeside(pdf, target, mayBeNew);
  if (!written) return Error{written.error().what, shown, written.error().reason};
  if (Status replaced = ReplaceFile(written.value(), target); !replaced) {
    ::unlink(written.value().c_str());
    return replaced;
  }
  return {};
}

// Add reads the PDF at path into pdf, adds structure and puts the result in
// place. Failures to read or parse are "cannot read"; qpdf's exceptions end
// here or in WriteBeside.
Status Add(QPDF& pdf, const std::string& path, const PdfStructure& structure) {
  // A symbolic link stays one: the file it leads to is rewritten.
  auto final = FinalTarget(path);
  if (!final) return Error{"cannot read", path, final.error().reason};
  const std::string& target = final.value();

  auto fd = OpenRegularFile(target);
  if (!fd) return Error{"cannot read", path, fd.error().reason};
  FILE* file = ::fdopen(fd.value(), "rb");
  if (file == nullptr) {
    const int err = errno;
    ::close(fd.value());
    return SystemError("cannot read", path, err);
  }
  pdf.setSuppressWarnings(true);
  // What Qt wrote needs no repair; a damaged file is refused rather than
  // rewritten as qpdf guesses it.
  pdf.setAttemptRecovery(false);
  try {
    pdf.processFile(target.c_str(), file, true);  // pdf closes file from here on
    // Objects are parsed when first used, so adding reads the file as well.
    if (Status added = Structure(pdf, path, structure); !added) return added;
  } catch (const std::exception& e) {
    return Error{"cannot read", path, "not a readable PDF file: " + Reason(e)};
  }
  if (structure.outline.empty() && structure.links.empty()) return {};

  if (Status replaced = WriteOver(pdf, target, path, false); !replaced) return replaced;
  // The file is in place; a folder that cannot be synced loses nothing of it.
  SyncDirectory(DirectoryOf(target));
  return {};
}

}  // namespace

Status AddPdfStructure(const std::string& path, const PdfStructure& structure) {
  try {
    QPDF pdf;
    return Add(pdf, path, structure);
  } catch (const std::exception& e) {
    // Only what no step expects (no memory left): nothing was replaced.
    return Error{StructureStep, path, e.what()};
  }
}

namespace {

std::string PdfDate(const std::tm& t) {
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &t);
  return text;
}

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
    if (Status added = Structure(pdf, part.path, PdfStructure{{}, part.links}); !added) return added;
  }
  return WriteOver(pdf, part.path, part.path, true);
}

}  // namespace

std::vector<Status> SplitPdf(const std::string& source, const std::vector<PdfPart>& parts, const std::tm& created) {
  std::vector<Status> results(parts.size());
  const auto failAll = [&](const Error& error) {
    for (std::size_t i = 0; i < parts.size(); ++i) results[i] = Error{error.what, parts[i].path, error.reason};
    return results;
  };
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    pdf.processFile(source.c_str());
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::string producer;
    if (QPDFObjectHandle info = pdf.getTrailer().getKey("/Info"); info.isDictionary()) {
      if (QPDFObjectHandle value = info.getKey("/Producer"); value.isString()) producer = value.getUTF8Value();
    }
    std::set<std::string> folders;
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
      if (results[i]) folders.insert(DirectoryOf(part.path).empty() ? "." : DirectoryOf(part.path));
    }
    // The files are in place; a folder that cannot be synced loses nothing of them.
    for (const std::string& folder : folders) SyncDirectory(folder);
  } catch (const std::exception& e) {
    return failAll(Error{"cannot write", source, "the listings could not be read back: " + Reason(e)});
  }
  return results;
}

}  // namespace lw
