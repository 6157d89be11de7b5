#pragma once

// The project file reader: which source files a .mak or .vbp project names.
//
// Every line of the project file that, lower-cased, contains ".frm" or ".bas"
// anywhere becomes one ProjectEntry: the whole line lower-cased and otherwise
// unchanged (leading blanks kept, nothing cut). Other lines are skipped; the
// file kind is not examined. Entries are sorted by plain byte order of the
// lower-cased texts; duplicates stay.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lw {

// ProjectEntry: one line of the "Forms and Modules" list, e.g. "form=mainfrm.frm",
// "module=module1; module1.bas" or "..\common\about.frm".
using ProjectEntry = std::string;

// IsProjectEntryLine: does this project line name a form or module file?
bool IsProjectEntryLine(std::string_view line);

// AddSorted inserts entry at its sorted place (after equal entries).
void AddSorted(std::vector<ProjectEntry>& entries, ProjectEntry entry);

// ParseProjectText reads entries from the text of a project file (any line ends).
std::vector<ProjectEntry> ParseProjectText(std::string_view text);

// ReadProject reads the project file at path. A file that cannot be opened or
// read, or holds a NUL byte, is an error with the reason.
Result<std::vector<ProjectEntry>> ReadProject(const std::string& path);

// ListedFileName: the file-name part of an entry. With "module=": the text two
// characters after its first ";"; else with "form=": the text after the first
// "="; else the whole entry. A "module=" entry without ";", or a name that is
// absolute (drive letter, leading "\" or "/") or empty, is an error
// "cannot locate source file" naming the entry.
Result<std::string> ListedFileName(std::string_view entry);

// ProjectEntryPath: the path of the entry's source file below dir, each path
// component found with letter case ignored (the entry is lower case, the file
// on disk need not be). Errors: those of ListedFileName, and a file that does
// not exist (or matches several names that differ only in case).
Result<std::string> ProjectEntryPath(std::string_view dir, std::string_view entry);

}  // namespace lw
