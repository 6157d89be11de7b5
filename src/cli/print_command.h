#pragma once

// The print command of the command line: listings to PDF files or a printer.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lw {

struct PrintRequest {
  std::string project;
  std::vector<std::string> files;  // empty: every entry of the project
  std::string output;              // -o: a directory, or a .pdf file for one entry
  std::string printer;             // --printer; empty: the system's default printer
  std::string ini;                 // --ini
  // Options; unset ones come from the options file.
  std::optional<std::string> title;
  std::optional<std::string> headerFont;
  std::optional<std::string> codeFont;
  std::optional<int> headerSize;
  std::optional<int> codeSize;
  std::optional<bool> boldComments;
  std::optional<bool> italComments;
  std::optional<bool> index;
  std::optional<bool> formDefinitions;
  std::optional<bool> clock24;
  std::optional<bool> lineNumbers;
  std::optional<bool> pageOfPages;
  std::optional<int> codePage;  // --codepage: a number of SourceCodePages
  // Paper: the printer's own (or A4/Letter by locale for PDF) unless given.
  std::string paper;  // "a4", "letter", "legal", "a3", "a5"
  bool landscape = false;
  std::optional<int> jobs;  // --jobs: listings laid out at once for PDF files (default: one per processor, at most 8)
  bool progress = false;  // report pages on err as they are done
};

// PrintCommand prints the listings. Files that printed with characters
// their fonts lack (they print in a fallback font) get one warning line on
// err for the whole command, naming them; the exit code stays as it is.
int PrintCommand(const PrintRequest& request, std::ostream& out, std::ostream& err);

// PaperNames: the names --paper accepts.
inline constexpr const char* PaperNames = "a3, a4, a5, letter, legal";
bool IsPaperName(const std::string& name);

// CodePageChoices: the code pages --codepage and CodePage take, for a message:
// "1252 Windows-1252 (Western), 932 Shift-JIS (Japanese), ...".
std::string CodePageChoices();

}  // namespace lw
