#include <string>

#include "cli/print_command.h"
#include "common/text.h"
#include "platform/code_page.h"

// The parts of the print command's options that the command line checks
// before anything of Qt is loaded.

namespace lw {

std::string FontSizeRange() { return std::to_string(SmallestFontSize) + " to " + std::to_string(LargestFontSize); }

bool IsPaperName(const std::string& name) {
  const std::string lower = ToLowerAscii(name);
  for (const char* paper : {"a3", "a4", "a5", "letter", "legal"}) {
    if (lower == paper) return true;
  }
  return false;
}

std::string CodePageChoices() {
  std::string text;
  for (const CodePageInfo& page : SourceCodePages()) {
    if (!text.empty()) text += ", ";
    text += std::to_string(page.number) + " " + std::string(page.label);
  }
  return text + ", or auto (detected in each file)";
}

}  // namespace lw
