#pragma once

// The texts a command is refused with, and when: the window shows them in a
// message box, the command line as an error line. Formatting and printing
// refuse an empty list and an empty selection alike; a preview shows one
// file only.

#include <string_view>
#include <vector>

#include "project/project_reader.h"

namespace lw {

inline constexpr std::string_view NoProjectSelected = "No MAK/VBP file selected!";
inline constexpr std::string_view NoFilesToFormat = "There are no files to format!";
inline constexpr std::string_view NoFilesToPrint = "There are no files to print!";
inline constexpr std::string_view NothingSelected = "Select files to print!";
inline constexpr std::string_view OnePreviewOnly = "Cannot preview more than one file!";

// FormatRefusal: NoFilesToFormat for an empty list, NothingSelected when no
// entry is selected; empty when Format can run.
std::string_view FormatRefusal(const std::vector<ProjectEntry>& entries, const std::vector<bool>& selected);

// PrintRefusal: NoFilesToPrint for an empty list, NothingSelected when no
// entry is selected, OnePreviewOnly for a preview of more than one; empty
// when the command can run.
std::string_view PrintRefusal(const std::vector<ProjectEntry>& entries, const std::vector<bool>& selected,
                              bool preview);

}  // namespace lw
