#include "cli/project_selection.h"

#include <sys/stat.h>

#include <string_view>
#include <utility>

#include "cli/exit_codes.h"
#include "common/text.h"
#include "platform/file_system.h"

namespace lw {
namespace {

std::string Normalized(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// IdOf: the identity of the file path leads to (through links).
std::optional<FileId> IdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// Names: does a FILE argument name this entry? By its listed name or the last
// part of it, letter case ignored, or by being the same file on disk.
bool Names(const std::string& file, const ProjectEntry& entry, const std::optional<FileId>& entryId) {
  auto listed = ListedFileName(entry);
  if (listed) {
    const std::string want = Normalized(file);
    const std::string have = Normalized(listed.value());
    if (EqualsIgnoreCase(want, have) || EqualsIgnoreCase(FileNameOf(want), FileNameOf(have))) return true;
  }
  if (entryId) {
    const auto fileId = IdOf(file);
    if (fileId && *fileId == *entryId) return true;
  }
  return false;
}

}  // namespace

std::string Place::Shown(const std::string& path) const {
  if (implicit && path.starts_with("./")) return path.substr(2);
  return path;
}

std::string Place::Relative(const std::string& path) const {
  const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  if (path.starts_with(prefix)) return path.substr(prefix.size());
  return path;
}

Place PlaceOf(const std::string& project) {
  const auto slash = project.rfind('/');
  if (slash == std::string::npos) return Place{".", true};
  if (slash == 0) return Place{"/", false};
  return Place{project.substr(0, slash), false};
}

std::optional<std::vector<bool>> SelectEntries(const std::string& project, const Place& place,
                                               const std::vector<ProjectEntry>& entries,
                                               const std::vector<std::string>& files, std::ostream& err,
                                               FolderNames* names) {
  std::vector<std::optional<FileId>> ids;
  if (files.empty()) return std::vector<bool>(entries.size(), true);
  ids.reserve(entries.size());
  for (const ProjectEntry& entry : entries) {
    auto path = ProjectEntryPath(place.dir, entry, names);
    ids.push_back(path ? IdOf(path.value()) : std::nullopt);
  }
  std::vector<bool> selected(entries.size(), files.empty());
  for (const std::string& file : files) {
    bool found = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (Names(file, entries[i], ids[i])) {
        selected[i] = true;
        found = true;
      }
    }
    if (!found) {
      err << ProgramName << ": " << file << ": not a form or module of " << project << '\n';
      return std::nullopt;
    }
  }
  return selected;
}

}  // namespace lw
