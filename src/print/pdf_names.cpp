#include "print/pdf_names.h"

#include <map>

#include "common/text.h"

namespace lw {
namespace {

// ShownName: the file name an entry lists (its last part), decoded, or the
// entry itself when it lists none.
std::string ShownName(const ProjectEntry& entry, const FolderNames& names) {
  auto listed = ListedFileName(entry);
  if (!listed) return names.Shown(entry);
  return names.Shown(FileNameOf(EntryRelativePath(listed.value(), names.codePage())));
}

}  // namespace

std::vector<std::string> PdfFileBases(const std::vector<ProjectEntry>& entries, const FolderNames& names) {
  std::vector<std::string> bases;
  std::map<std::string, int> used;
  for (const ProjectEntry& entry : entries) {
    std::string base = ShownName(entry, names);
    const int seen = ++used[ToLowerAscii(base)];
    if (seen > 1) base += " (" + std::to_string(seen) + ")";
    bases.push_back(std::move(base));
  }
  return bases;
}

Result<std::vector<std::string>> PdfFileNames(const std::string& folder, const std::vector<ProjectEntry>& entries,
                                              const FolderNames& names) {
  if (!IsDirectory(folder)) {
    Status made = MakeDirectories(folder);
    if (!made) return made.error();
  }
  std::vector<std::string> files;
  for (const std::string& base : PdfFileBases(entries, names)) files.push_back(JoinName(folder, base + ".pdf"));
  return files;
}

}  // namespace lw
