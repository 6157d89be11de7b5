#include "project/project_reader.h"

#include <algorithm>
#include <utility>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "project/entry_file.h"

namespace lw {

namespace {

constexpr std::string_view CannotLocate = "cannot locate source file";

Error EntryError(std::string_view entry, std::string reason) {
  return Error{std::string(CannotLocate), std::string(entry), std::move(reason)};
}

// MemberKeyOf: the one of MemberKeys that is line's key, or empty.
std::string_view MemberKeyOf(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view key = Trim(line.substr(0, equals), " \t");
  for (std::string_view member : MemberKeys) {
    if (EqualsIgnoreCase(key, member)) return member;
  }
  return {};
}

// AfterSemicolon: the file name of a "name; file" value, two characters after
// the first ";" (the semicolon and the blank VB writes after it).
Result<std::string_view> AfterSemicolon(std::string_view entry, std::string_view kind) {
  const std::size_t semicolon = entry.find(';');
  if (semicolon == std::string_view::npos) return EntryError(entry, std::string(kind) + " line without \";\"");
  return semicolon + 2 <= entry.size() ? entry.substr(semicolon + 2) : std::string_view();
}

}  // namespace

bool IsProjectEntryLine(std::string_view line) {
  // A plain substring test: the extension counts in any letter case, at any
  // place, also when other text follows it.
  return ContainsIgnoreCase(line, ".frm") || ContainsIgnoreCase(line, ".bas") || !MemberKeyOf(line).empty();
}

Result<std::vector<ProjectEntry>> ReadProjectLines(LineReader& reader, int codePage, FolderNames* spellings) {
  std::vector<ProjectEntry> entries;
  std::vector<std::pair<std::size_t, std::string>> written;  // lines written otherwise than their entries
  std::string_view line;
  for (bool first = true; reader.Next(line); first = false) {
    if (first) line = WithoutByteOrderMark(line);
    if (!IsProjectEntryLine(line)) continue;
    entries.push_back(ToLowerAsciiIn(line, codePage));
    if (spellings != nullptr && entries.back() != line) written.emplace_back(entries.size() - 1, line);
  }
  if (!reader.status()) return reader.status().error();
  for (const auto& [at, text] : written) spellings->KeepSpelling(entries[at], text);
  // Sorted once: inserting each at its place is quadratic in the entries.
  std::sort(entries.begin(), entries.end());
  return entries;
}

Result<std::vector<ProjectEntry>> ParseProjectText(std::string_view text, int codePage) {
  LineReader reader;
  reader.OpenText(text, "project text");
  return ReadProjectLines(reader, codePage);
}

Result<std::vector<ProjectEntry>> ReadProject(const std::string& path, int codePage, FolderNames* spellings) {
  LineReader reader;
  if (Status opened = reader.Open(path); !opened) return opened.error();
  return ReadProjectLines(reader, codePage, spellings);
}

bool IsVisualBasicSource(std::string_view name) {
  for (std::string_view extension : {".frm", ".bas", ".cls", ".ctl", ".pag", ".dob", ".dsr"}) {
    if (EndsWithIgnoreCase(name, extension)) return true;
  }
  return false;
}

Result<std::string> ListedFileName(std::string_view entry) {
  std::string_view name = entry;
  const std::string_view member = MemberKeyOf(entry);
  if (member == "Class" || (member.empty() && ContainsIgnoreCase(entry, "module="))) {
    auto file = AfterSemicolon(entry, member.empty() ? "module" : "class");
    if (!file) return file.error();
    name = file.value();
  } else if (!member.empty() || ContainsIgnoreCase(entry, "form=")) {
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

std::string EntryRelativePath(std::string_view listed, int codePage) {
  return ReplacedByteIn(listed, '\\', '/', codePage);
}

Result<std::string> ProjectEntryPath(std::string_view dir, std::string_view entry, FolderNames* names) {
  FolderNames once;
  ProjectFolders folders(std::string(dir), names != nullptr ? *names : once);
  auto file = FindEntryFile(folders, entry);
  if (!file) return file.error();
  return file.value().path;
}

}  // namespace lw
