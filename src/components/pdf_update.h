#pragma once

// PdfUpdate: an outline, links and document information added to a PDF file
// by an update appended to its end (PDF's incremental update), so that a
// listing of any length gets them without the file being read whole or
// written again: memory grows with the pages (a few bytes each) and the
// structure added, not with the file.
//
// The file must have classic cross-reference tables (as QPdfWriter writes
// them; earlier updates are followed through /Prev). Reading parses the
// trailer, the catalog and the page tree, and later the objects the update
// changes; every count and offset is checked against the file, so that any
// bytes give an error rather than a crash or a wrong file. The update:
//  - the outline replaces any outline the file had, and viewers are told
//    to open it (/PageMode /UseOutlines);
//  - links are added to the annotations a page has;
//  - the document information, when given, replaces the file's.
// Positions follow pdf_structure.h: twips from a page's top-left corner,
// pages from 0. The same file, structure and information always give the
// same bytes.

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "components/pdf_structure.h"

namespace lw {

// PdfDocumentInfo: the document information an update gives a file; the
// producer stays the file's own.
struct PdfDocumentInfo {
  std::string title;  // UTF-8
  std::string creator;
  std::tm created{};  // local time
};

// PdfPatch: bytes that replace as many bytes of the file at offset.
struct PdfPatch {
  std::uint64_t offset = 0;
  std::string bytes;
};

class PdfUpdate {
 public:
  // Read reads the PDF on fd (from its start; the descriptor stays the
  // caller's). Errors: "cannot read" shown, "not a readable PDF file: ..."
  // or the system's reason.
  static Result<PdfUpdate> Read(int fd, const std::string& shown);

  PdfUpdate(PdfUpdate&&) noexcept;
  PdfUpdate& operator=(PdfUpdate&&) noexcept;
  ~PdfUpdate();

  int PageCount() const;
  // FileBytes: the file's length as read, where the update goes.
  std::uint64_t FileBytes() const;

  // Bytes: what to append to the file, as it was read, for structure and
  // info (may be null: the information stays). A page out of range is
  // "cannot add the outline and links", as AddPdfStructure says it;
  // objects the update needs that cannot be read are "cannot read".
  Result<std::string> Bytes(const PdfStructure& structure, const PdfDocumentInfo* info) const;

  // CreationDatePatch: the file's own information's creation date made
  // created (padded with blanks to its length), so that a file that gets new
  // information keeps no trace of the time it was written; none when there
  // is no such date or the new one does not fit.
  std::optional<PdfPatch> CreationDatePatch(const std::tm& created) const;

 private:
  struct File;
  explicit PdfUpdate(std::unique_ptr<File> file);
  std::unique_ptr<File> m_file;
};

// WritePdfBytes writes bytes into the file on fd at offset (its end, for an
// update), every write checked: a full disk is "cannot write" shown with the
// system's reason.
Status WritePdfBytes(int fd, std::uint64_t offset, std::string_view bytes, const std::string& shown);

// PdfDate: a creation date as PDF writes it, "D:YYYYMMDDHHmmSS".
std::string PdfDate(const std::tm& t);

// PdfPagesError: the error for a structure that names a page outside the
// count pages of the file shown ("cannot add the outline and links"); none
// when every page is in range.
std::optional<Error> PdfPagesError(const PdfStructure& structure, int count, const std::string& shown);

}  // namespace lw
