// fuzz_pdf_update: PdfUpdate over any bytes as a PDF file. Reading may fail,
// but never crash, hang or read past the file; a file that is read gets an
// update for an outline, links and information (which may fail the same
// way). Aborts when
//  - an update that was made does not end the file with a cross-reference
//    section and "%%EOF", or reading the file with it appended fails or
//    counts other pages;
//  - a creation date patch reaches past the file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "components/pdf_update.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done <= 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("fuzz.pdf", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (!WriteAll(fd, data, size)) {
    ::close(fd);
    return 0;
  }
  auto read = lw::PdfUpdate::Read(fd, "fuzz.pdf");
  if (read) {
    const lw::PdfUpdate& update = read.value();
    const int pages = update.PageCount();
    lw::PdfStructure structure;
    if (pages > 0) {
      structure.outline = {{"Fuzz.bas", 0, {{"Sub Main", pages - 1, {}}}}};
      structure.links = {{0, 1440, 1440, 2880, 240, pages - 1}, {pages - 1, 0, 0, 20, 20, 0}};
    }
    const lw::PdfDocumentInfo info{"fuzz", "Linewright", std::tm{}};
    if (auto patch = update.CreationDatePatch(std::tm{})) Check(patch->offset + patch->bytes.size() <= size);
    auto bytes = update.Bytes(structure, &info);
    if (bytes) {
      const std::string& added = bytes.value();
      Check(added.size() > 6 && added.ends_with("%%EOF\n") && added.find("\nxref\n") != std::string::npos);
      Check(lw::WritePdfBytes(fd, update.FileBytes(), added, "fuzz.pdf").ok());
      auto again = lw::PdfUpdate::Read(fd, "fuzz.pdf");
      Check(again.ok() && again.value().PageCount() == pages);
    }
  }
  ::close(fd);
  return 0;
}
