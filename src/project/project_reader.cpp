#include "project/project_reader.h"

#include <algorithm>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"

namespace lw {

namespace {

constexpr std::string_view CannotLocate = "cannot locate source file";

Error EntryError(std::string_view entry, std::string reason) {
  return Error{std::string(CannotLocate), std::string(entry), std::move(reason)};
}

}  // namespace

bool IsProjectEntryLine(std::string_view line) {
  // A plain substring test: the extension counts in any letter case, at any
  // place, also when other text follows it.
  return ContainsIgnoreCase(line, ".frm") || ContainsIgnoreCase(line, ".bas");
}

void AddSorted(std::vector<ProjectEntry>& entries, ProjectEntry entry) {
  // upper_bound: a duplicate goes after the entries equal to it.
  const auto place = std::upper_bound(entries.begin(), entries.end(), entry);
  entries.insert(place, std::move(entry));
}

std::vector<ProjectEntry> ParseProjectText(std::string_view text) {
  std::vector<ProjectEntry> entries;
  for (const TextLine& line : SplitTextLines(text)) {
    if (IsProjectEntryLine(line.content)) AddSorted(entries, ToLowerAscii(line.content));
  }
  return entries;
}

Result<std::vector<ProjectEntry>> ReadProject(const std::string& path) {
  LineReader reader;
  if (Status opened = reader.Open(path); !opened) return opened.error();
  std::vector<ProjectEntry> entries;
  std::string_view line;
  while (reader.Next(line)) {
    if (IsProjectEntryLine(line)) AddSorted(entries, ToLowerAscii(line));
  }
  if (!reader.status()) return reader.status().error();
  return entries;
}

Result<std::string> ListedFileName(std::string_view entry) {
  std::string_view name = entry;
  if (ContainsIgnoreCase(entry, "module=")) {
    // "module=name; file.bas": the file name begins two characters after the
    // first ";" (the semicolon and the blank VB writes after it).
    const std::size_t semicolon = entry.find(';');
    if (semicolon == std::string_view::npos) return EntryError(entry, "module line without \";\"");
    name = semicolon + 2 <= entry.size() ? entry.substr(semicolon + 2) : std::string_view();
  } else if (ContainsIgnoreCase(entry, "form=")) {
    name = entry.substr(entry.find('=') + 1);
  }
  // The last component must name a file: not empty (a trailing separator),
  // "." or "..".
  const std::size_t slash = name.find_last_of("\\/");
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return EntryError(entry, "no file name");
  if (IsAbsoluteEntryName(name)) return EntryError(entry, "absolute path outside the project directory");
  return std::string(name);
}

Result<std::string> ProjectEntryPath(std::string_view dir, std::string_view entry) {
  auto name = ListedFileName(entry);
  if (!name) return name.error();
  std::string relative = name.value();
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return ResolveCaseInsensitive(dir, relative);
}

}  // namespace lw
