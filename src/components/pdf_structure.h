#pragma once

// AddPdfStructure: the outline (bookmarks) and the internal links of a PDF
// file that QPdfWriter wrote, added afterwards (Qt can make neither) by an
// update appended to the file (components/pdf_update.h); and SplitPdf, which
// cuts a PDF into files of its pages with qpdf.
//
// Positions are twips (1/1440 inch) from the top-left corner of the page, y
// growing downwards, as the rest of the print engine uses them; pages count
// from 0. A twip is 1/20 point: a position maps to PDF points as twips / 20
// from the top-left corner of the page's own MediaBox (a landscape page has
// its own size). Pages with a /Rotate are taken as unrotated (Qt writes none).

#include <ctime>
#include <string>
#include <vector>

#include "common/result.h"

namespace lw {

// PdfBookmark: one entry of the outline, which opens page at top (twips
// below its top edge, at its left edge); children are shown below it, open.
struct PdfBookmark {
  std::string title;  // UTF-8, any characters
  int page = 0;
  std::vector<PdfBookmark> children;
  int top = 0;
};

// PdfLink: a rectangle of page that, clicked, opens targetPage at
// targetTop (twips below its top edge, at its left edge). It has no visible
// border.
struct PdfLink {
  int page = 0;
  int x = 0;    // twips from the left edge
  int top = 0;  // twips from the top edge
  int width = 0;
  int height = 0;
  int targetPage = 0;
  int targetTop = 0;
};

struct PdfStructure {
  std::vector<PdfBookmark> outline;
  std::vector<PdfLink> links;
};

// AddPdfStructure adds the outline and the links to the PDF at path (through
// a symbolic link: to the file it leads to). An outline given replaces any
// outline the file had, and viewers are told to open it; links are added to
// those a page has. The file is replaced in one step: written beside it under
// a temporary name, synced and renamed over it, keeping its permission bits;
// on any failure it is left as it was and no temporary file remains
// (platform/temporary_file.h). The same file and structure always give the
// same bytes. An empty structure leaves
// the file untouched (it is still read: a file that is no PDF is an error
// either way).
// Errors: "cannot read" (the file cannot be opened, or is no PDF); "cannot
// add the outline and links" (a page number out of range); "cannot write" or
// "cannot rename" (a read-only file or folder, a full disk).
Status AddPdfStructure(const std::string& path, const PdfStructure& structure);

// PdfPart: pages of a PDF that become a file of their own.
struct PdfPart {
  std::string path;            // the file written
  std::string title;           // its document title (UTF-8)
  int firstPage = 0;           // in the source, from 0
  int pages = 0;
  std::vector<PdfLink> links;  // pages counted from the part's first page
};

// SplitPdf writes each part of the PDF on the descriptor source (shown: its
// name in messages; the descriptor stays the caller's) to its own file: its
// pages (with the fonts and images they use), its title, "Linewright" as
// creator, created (local time) as creation date, and its links. Each file
// is replaced whole, as AddPdfStructure replaces one, or not at all; a new
// one gets the usual permission bits. Every write is checked: a full disk
// fails the part with its reason. The same pages, title and date always
// give the same bytes. Returns a status per part, in order. qpdf holds every
// object of source and of a part while it works: meant for batches of short
// listings.
std::vector<Status> SplitPdf(int source, const std::string& shown, const std::vector<PdfPart>& parts,
                             const std::tm& created);

}  // namespace lw
