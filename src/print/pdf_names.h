#pragma once

// The PDF files listings are written to, one per listing, in a folder: the
// command line's `print -o DIR` and the window's "PDF files" alike.

#include <string>
#include <vector>

#include "common/result.h"

namespace lw {

// PdfFileBases: for each listing, the name of its PDF file without ".pdf":
// the last part (after its last "\\" or "/") of its shown name (UTF-8,
// ShownListed: as the file on disk spells it); a name that comes again
// (letter case ignored: two files of one name in different folders) gets
// " (2)", " (3)" and so on.
std::vector<std::string> PdfFileBases(const std::vector<std::string>& shownNames);

// PdfFileNames: for each listing, its file in folder: its PdfFileBases name
// with ".pdf". The folder is made when it is missing.
Result<std::vector<std::string>> PdfFileNames(const std::string& folder, const std::vector<std::string>& shownNames);

}  // namespace lw
