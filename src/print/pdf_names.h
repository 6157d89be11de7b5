#pragma once

// The PDF files listings are written to, one per listing, in a folder: the
// command line's `print -o DIR` and the window's "PDF files" alike.

#include <string>
#include <vector>

#include "common/result.h"
#include "platform/file_system.h"
#include "project/project_reader.h"

namespace lw {

// PdfFileBases: for each entry, the name of its listing's PDF file without
// ".pdf": the name of the file it lists (its last part, decoded from names'
// code page), or the entry itself when it lists none; a name that comes
// again (letter case ignored: two files of one name in different folders)
// gets " (2)", " (3)" and so on.
std::vector<std::string> PdfFileBases(const std::vector<ProjectEntry>& entries, const FolderNames& names);

// PdfFileNames: for each entry, the file of its listing in folder: its
// PdfFileBases name with ".pdf". The folder is made when it is missing.
Result<std::vector<std::string>> PdfFileNames(const std::string& folder, const std::vector<ProjectEntry>& entries,
                                              const FolderNames& names);

}  // namespace lw
