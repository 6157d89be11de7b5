#include "project/project_group.h"

#include <optional>
#include <set>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"

namespace lw {

namespace {

// ProjectLineValue: the value of a StartupProject= or Project= line, or
// nothing for any other line.
std::optional<std::string_view> ProjectLineValue(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(line.substr(0, equals), " \t");
  if (!EqualsIgnoreCase(key, "Project") && !EqualsIgnoreCase(key, "StartupProject")) return std::nullopt;
  const std::string_view value = Trim(line.substr(equals + 1), " \t");
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

bool IsProjectGroup(std::string_view path) { return EndsWithIgnoreCase(path, GroupExtension); }

std::string GroupFolder(std::string_view path) {
  const std::string folder = DirectoryOf(path);
  return folder.empty() ? std::string(".") : folder;
}

Result<std::vector<std::string>> ReadGroupLines(LineReader& reader) {
  std::vector<std::string> projects;
  std::set<std::string> seen;
  std::string_view line;
  for (bool first = true; reader.Next(line); first = false) {
    if (first) line = WithoutByteOrderMark(line);
    if (auto value = ProjectLineValue(line); value && seen.insert(ToLowerAscii(*value)).second) {
      projects.emplace_back(*value);
    }
  }
  if (!reader.status()) return reader.status().error();
  return projects;
}

Result<std::vector<std::string>> ParseGroupText(std::string_view text) {
  LineReader reader;
  reader.OpenText(text, "group text");
  return ReadGroupLines(reader);
}

Result<std::vector<std::string>> ReadGroup(const std::string& path) {
  LineReader reader;
  if (Status opened = reader.Open(path); !opened) return opened.error();
  return ReadGroupLines(reader);
}

Result<std::string> GroupProjectPath(std::string_view groupDir, std::string_view listed, FolderNames* names) {
  const int codePage = names != nullptr ? names->codePage() : DefaultCodePage;
  const std::string shown = DecodedText(listed, codePage);
  if (IsAbsoluteEntryName(listed)) {
    return Error{"cannot locate project", shown, "absolute path outside the group's folder"};
  }
  const std::string relative = EntryRelativePath(listed, codePage);
  if (!EndsWithIgnoreCase(relative, ".vbp") && !EndsWithIgnoreCase(relative, ".mak")) {
    return Error{"refused", JoinName(groupDir, shown), "not a project file (.vbp or .mak)"};
  }
  auto path = ResolveCaseInsensitive(groupDir, relative, names);
  if (!path) {
    Error error = path.error();
    error.what = "cannot locate project";
    return error;
  }
  return path;
}

std::string ProjectPrefix(std::string_view listed, int codePage) {
  const std::string relative = EntryRelativePath(listed, codePage);
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string::npos) return {};
  // The folder part as the group line spells it, in entry form: "\" and
  // lower case, so that the rebased entries read as the others.
  return ReplacedByteIn(ToLowerAsciiIn(listed.substr(0, slash + 1), codePage), '/', '\\', codePage);
}

ProjectEntry RebasedEntry(std::string_view entry, std::string_view prefix) {
  if (prefix.empty()) return ProjectEntry(entry);
  auto listed = ListedFileName(entry);
  if (!listed) return ProjectEntry(entry);
  // The listed name is always the entry's tail.
  const std::size_t start = entry.size() - listed.value().size();
  ProjectEntry rebased(entry.substr(0, start));
  rebased += prefix;
  rebased += listed.value();
  // An odd line whose name starts inside the words that tell its kind
  // ("=m;module=...") would read otherwise once rebased: it stays as it is.
  auto moved = ListedFileName(rebased);
  if (!moved || moved.value().size() != prefix.size() + listed.value().size()) return ProjectEntry(entry);
  return rebased;
}

Result<std::vector<ProjectEntry>> GroupEntries(const std::string& path, FolderNames& names, std::vector<Error>& errors,
                                               std::vector<std::string>* projects) {
  auto listedProjects = ReadGroup(path);
  if (!listedProjects) return listedProjects.error();
  const std::string groupDir = GroupFolder(path);
  std::vector<ProjectEntry> entries;
  if (projects != nullptr) projects->clear();
  for (const std::string& listed : listedProjects.value()) {
    auto project = GroupProjectPath(groupDir, listed, &names);
    if (!project) {
      errors.push_back(project.error());
      continue;
    }
    auto read = ReadProject(project.value(), names.codePage(), &names);
    if (!read) {
      errors.push_back(read.error());
      continue;
    }
    const std::string prefix = ProjectPrefix(listed, names.codePage());
    for (const ProjectEntry& entry : read.value()) {
      entries.push_back(RebasedEntry(entry, prefix));
      names.KeepSpelling(entries.back(), RebasedEntry(names.Spelled(entry), prefix));
    }
    if (projects != nullptr) projects->resize(entries.size(), FileNameOf(project.value()));
  }
  return entries;
}

}  // namespace lw
