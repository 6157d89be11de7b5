#include "cli/project_selection.h"

#include <sys/stat.h>

#include <string_view>
#include <utility>

#include "cli/console.h"
#include "cli/exit_codes.h"
#include "common/text.h"
#include "platform/file_system.h"
#include "platform/name_folding.h"
#include "project/entry_file.h"
#include "project/project_group.h"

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

// SameName: two names, the FILE typed (UTF-8) and one a project lists
// (decoded), alike with letter case ignored in any script.
bool SameName(const std::string& typed, const std::string& listed) {
  if (EqualsIgnoreCase(typed, listed)) return true;
  const auto a = FoldedName(typed);
  return a && a == FoldedName(listed);
}

// Names: does a FILE argument name this entry? By its listed name or the last
// part of it, letter case ignored, or by being the same file on disk.
bool Names(const std::string& file, const ProjectEntry& entry, const std::optional<FileId>& entryId,
           const FolderNames& names) {
  auto listed = ListedFileName(entry);
  if (listed) {
    const std::string want = Normalized(file);
    const std::string have = names.Shown(EntryRelativePath(listed.value(), names.codePage()));
    if (SameName(want, have) || SameName(FileNameOf(want), FileNameOf(have))) return true;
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

void NotInProject(std::ostream& err, const std::string& file, const std::string& project) {
  PrintNote(err, file + ": not a file of the project " + project);
}

std::optional<std::vector<bool>> SelectEntries(const std::string& project, const Place& place,
                                               const std::vector<ProjectEntry>& entries,
                                               const std::vector<std::string>& files, std::ostream& err,
                                               FolderNames* names, std::vector<bool>* found) {
  std::vector<std::optional<FileId>> ids;
  if (files.empty()) return std::vector<bool>(entries.size(), true);
  FolderNames once;
  FolderNames& folders = names != nullptr ? *names : once;
  ids.reserve(entries.size());
  ProjectFolders held(place.dir, folders);
  for (const ProjectEntry& entry : entries) {
    auto file = FindEntryFile(held, entry);
    ids.push_back(file ? std::optional<FileId>(file.value().Id()) : std::nullopt);
  }
  std::vector<bool> selected(entries.size(), files.empty());
  for (std::size_t f = 0; f < files.size(); ++f) {
    bool named = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (Names(files[f], entries[i], ids[i], folders)) {
        selected[i] = true;
        named = true;
      }
    }
    if (found != nullptr) {
      if (named) (*found)[f] = true;
    } else if (!named) {
      NotInProject(err, files[f], project);
      return std::nullopt;
    }
  }
  return selected;
}

namespace {

// ShownBelow: a path below folder as the user would type it (without the
// "./" of a group named without a folder).
std::string ShownBelow(const std::string& folder, const std::string& path) {
  return folder == "." && path.starts_with("./") ? path.substr(2) : path;
}

}  // namespace

std::optional<std::vector<ProjectEntry>> CommandEntries(const std::string& argument, FolderNames& names,
                                                        std::ostream& err, bool& failed) {
  if (!IsProjectGroup(argument)) {
    auto read = ReadProject(argument, names.codePage(), &names);
    if (!read) {
      PrintError(err, read.error());
      return std::nullopt;
    }
    return std::move(read.value());
  }
  std::vector<Error> errors;
  auto read = GroupEntries(argument, names, errors);
  if (!read) {
    PrintError(err, read.error());
    return std::nullopt;
  }
  for (Error& error : errors) {
    error.path = ShownBelow(GroupFolder(argument), error.path);
    PrintError(err, error);
    failed = true;
  }
  return std::move(read.value());
}

std::optional<CommandProjects> ProjectsOf(const std::string& argument, FolderNames& names, std::ostream& err) {
  CommandProjects result;
  if (!IsProjectGroup(argument)) {
    result.projects.push_back(argument);
    return result;
  }
  result.group = true;
  auto listed = ReadGroup(argument);
  if (!listed) {
    PrintError(err, listed.error());
    return std::nullopt;
  }
  const std::string folder = GroupFolder(argument);
  // Paths as the user would type them: below the group's folder as given.
  const auto shown = [&folder](const std::string& path) { return ShownBelow(folder, path); };
  for (const std::string& line : listed.value()) {
    auto path = GroupProjectPath(folder, line, &names);
    if (!path) {
      Error error = path.error();
      error.path = shown(error.path);
      PrintError(err, error);
      result.failed = true;
      continue;
    }
    result.projects.push_back(shown(path.value()));
  }
  return result;
}

namespace {

// EmptyProjects: what reading the projects of a command makes of one that
// names no file.
enum class EmptyProjects { Taken, Refused };

std::optional<CommandWork> ProjectsRead(const CommandProjects& projects, const std::string& argument,
                                        const std::vector<std::string>& files, FolderNames& names, EmptyProjects empty,
                                        std::ostream& err) {
  CommandWork work{{}, projects.failed};
  std::vector<bool> found(files.size(), false);
  for (const std::string& project : projects.projects) {
    auto read = ReadProject(project, names.codePage(), &names);
    const bool refused = read && empty == EmptyProjects::Refused && read.value().empty();
    if (!read || refused) {
      if (refused) {
        PrintNote(err, project + ": the project names no source files");
      } else {
        PrintError(err, read.error());
      }
      if (!projects.group) return std::nullopt;
      work.failed = true;
      continue;
    }
    ProjectWork one{project, PlaceOf(project), std::move(read.value()), {}};
    auto wanted = SelectEntries(project, one.place, one.entries, files, err, &names, projects.group ? &found : nullptr);
    if (!wanted) return std::nullopt;
    one.selected = std::move(*wanted);
    work.projects.push_back(std::move(one));
  }
  for (std::size_t f = 0; f < files.size() && projects.group; ++f) {
    if (!found[f]) {
      NotInProject(err, files[f], argument);
      return std::nullopt;
    }
  }
  return work;
}

}  // namespace

std::optional<CommandWork> ReadProjects(const CommandProjects& projects, const std::string& argument,
                                        const std::vector<std::string>& files, FolderNames& names, std::ostream& err) {
  return ProjectsRead(projects, argument, files, names, EmptyProjects::Taken, err);
}

std::optional<CommandWork> ReadNonEmptyProjects(const CommandProjects& projects, const std::string& argument,
                                                const std::vector<std::string>& files, FolderNames& names,
                                                std::ostream& err) {
  return ProjectsRead(projects, argument, files, names, EmptyProjects::Refused, err);
}

}  // namespace lw
