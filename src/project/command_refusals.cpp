#include "project/command_refusals.h"

#include <algorithm>

namespace lw {
namespace {

std::size_t SelectedCount(const std::vector<ProjectEntry>& entries, const std::vector<bool>& selected) {
  const std::size_t n = std::min(entries.size(), selected.size());
  return static_cast<std::size_t>(std::count(selected.begin(), selected.begin() + static_cast<std::ptrdiff_t>(n), true));
}

}  // namespace

std::string_view FormatRefusal(const std::vector<ProjectEntry>& entries, const std::vector<bool>& selected) {
  if (entries.empty()) return NoFilesToFormat;
  if (SelectedCount(entries, selected) == 0) return NothingSelected;
  return {};
}

std::string_view PrintRefusal(const std::vector<ProjectEntry>& entries, const std::vector<bool>& selected,
                              bool preview) {
  if (entries.empty()) return NoFilesToPrint;
  const std::size_t count = SelectedCount(entries, selected);
  if (count == 0) return NothingSelected;
  if (preview && count > 1) return OnePreviewOnly;
  return {};
}

}  // namespace lw
