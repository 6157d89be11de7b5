#include "print/pdf_names.h"

#include <map>

#include "common/text.h"
#include "platform/file_system.h"

namespace lw {

std::vector<std::string> PdfFileBases(const std::vector<std::string>& shownNames) {
  std::vector<std::string> bases;
  std::map<std::string, int> used;
  for (const std::string& shown : shownNames) {
    const std::size_t slash = shown.find_last_of("\\/");
    std::string base = slash == std::string::npos ? shown : shown.substr(slash + 1);
    const int seen = ++used[ToLowerAscii(base)];
    if (seen > 1) base += " (" + std::to_string(seen) + ")";
    bases.push_back(std::move(base));
  }
  return bases;
}

Result<std::vector<std::string>> PdfFileNames(const std::string& folder, const std::vector<std::string>& shownNames) {
  if (!IsDirectory(folder)) {
    Status made = MakeDirectories(folder);
    if (!made) return made.error();
  }
  std::vector<std::string> files;
  for (const std::string& base : PdfFileBases(shownNames)) files.push_back(JoinName(folder, base + ".pdf"));
  return files;
}

}  // namespace lw
