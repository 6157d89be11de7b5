#include "project/entry_presence.h"

#include <sys/stat.h>

#include <algorithm>

#include "common/text.h"
#include "platform/held_folder.h"
#include "project/project_group.h"

namespace lw {
namespace {

// NamesSource: entries holds one whose file below dir is source's.
bool NamesSource(const std::string& dir, const std::vector<ProjectEntry>& entries, const struct stat& source,
                 FolderNames& names) {
  return std::any_of(entries.begin(), entries.end(), [&](const ProjectEntry& entry) {
    auto path = ProjectEntryPath(dir, entry, &names);
    struct stat info {};
    return path && ::stat(path.value().c_str(), &info) == 0 && SameFile(info, IdOf(source));
  });
}

}  // namespace

std::vector<EntryProblem> EntryProblems(const std::string& dir, const std::vector<ProjectEntry>& entries,
                                        FolderNames& names) {
  std::vector<EntryProblem> problems;
  problems.reserve(entries.size());
  for (const ProjectEntry& entry : entries) {
    const auto path = ProjectEntryPath(dir, entry, &names);
    if (path) {
      problems.push_back({});
      continue;
    }
    const auto listed = ListedFileName(entry);
    if (listed && IsAbsent(path.error())) {
      const std::string relative = EntryRelativePath(listed.value(), names.codePage());
      problems.push_back({true, "file not found: " + names.Shown(JoinName(dir, relative))});
    } else {
      problems.push_back({false, path.error().Message()});
    }
  }
  return problems;
}

std::string EntryCountText(std::size_t total, std::size_t missing, std::size_t unusable) {
  const std::string files = std::to_string(total) + (total == 1 ? " file" : " files");
  if (missing == 0 && unusable == 0) return files;
  std::string text;
  if (missing > 0) text = std::to_string(missing) + " of " + files + " not found";
  if (unusable > 0) {
    text += text.empty() ? std::to_string(unusable) + " of " + files + " cannot be used"
                         : ", " + std::to_string(unusable) + " cannot be used";
  }
  return text;
}

Result<std::vector<std::string>> ProjectsNaming(const std::string& folder, const std::string& source,
                                                FolderNames& names) {
  struct stat sourceInfo {};
  if (::stat(source.c_str(), &sourceInfo) != 0) return SystemError("cannot open", source);
  auto held = HeldFolder::Open(folder, "cannot read");
  if (!held) return held.error();
  auto listed = NamesIn(*held.value(), "cannot read");
  if (!listed) return listed.error();
  std::vector<std::string> candidates = listed.value();
  std::sort(candidates.begin(), candidates.end());

  std::vector<std::string> projects;
  for (const std::string& name : candidates) {
    if (!EndsWithIgnoreCase(name, ".mak") && !EndsWithIgnoreCase(name, ".vbp")) continue;
    auto entries = ReadProject(JoinName(folder, name), names.codePage());
    if (entries && NamesSource(folder, entries.value(), sourceInfo, names)) projects.push_back(name);
  }
  if (!projects.empty()) return projects;
  for (const std::string& name : candidates) {
    if (!IsProjectGroup(name)) continue;
    std::vector<Error> errors;
    auto entries = GroupEntries(JoinName(folder, name), names, errors);
    if (entries && NamesSource(folder, entries.value(), sourceInfo, names)) projects.push_back(name);
  }
  return projects;
}

}  // namespace lw
