#pragma once

// Which project the command line works on, and which of its entries.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "project/project_reader.h"

namespace lw {

class FolderNames;

// Place: where the project's files are found, and how to show their paths.
struct Place {
  std::string dir;         // the project's directory ("." when it was given without one)
  bool implicit = false;   // the project was named without a directory

  // Shown: a resolved source path as the user would type it.
  std::string Shown(const std::string& path) const;
  // Relative: a resolved source path below the project directory.
  std::string Relative(const std::string& path) const;
};

Place PlaceOf(const std::string& project);

// SelectEntries: the entries the FILE arguments name (by their listed name,
// its last part, letter case ignored, also in another script once decoded
// from the code page of names, or by being the same file on disk), or all
// entries when there are no FILE arguments. Without found, a FILE that names
// no entry is reported on err and gives nothing; with found (one flag per
// FILE), the FILEs that name an entry are marked there and the others are
// left to the caller (a group's FILE need only be in one of its projects).
std::optional<std::vector<bool>> SelectEntries(const std::string& project, const Place& place,
                                               const std::vector<ProjectEntry>& entries,
                                               const std::vector<std::string>& files, std::ostream& err,
                                               FolderNames* names = nullptr, std::vector<bool>* found = nullptr);

// NotInProject reports a FILE that names no entry of project (or group).
void NotInProject(std::ostream& err, const std::string& file, const std::string& project);

// ProjectsOf: the projects a PROJECT argument stands for: itself, or every
// project of a group (.vbg) in the group's order, as paths the user can read
// (below the group's folder as given). A project of the group that cannot be
// located is reported on err and sets failed; a group that cannot be read is
// reported and gives nothing.
struct CommandProjects {
  std::vector<std::string> projects;
  bool group = false;
  bool failed = false;
};
std::optional<CommandProjects> ProjectsOf(const std::string& argument, FolderNames& names, std::ostream& err);

// CommandEntries: the entries of a PROJECT argument as the window lists
// them: a project's own, or every entry of every project of a group (.vbg),
// rebased to the group's folder (GroupEntries), in the group's order. A
// project of the group that cannot be found or read is reported on err and
// sets failed; a project or group that cannot be read is reported and gives
// nothing.
std::optional<std::vector<ProjectEntry>> CommandEntries(const std::string& argument, FolderNames& names,
                                                        std::ostream& err, bool& failed);

// ProjectWork: one project of a command, read, with its wanted entries.
struct ProjectWork {
  std::string project;
  Place place;
  std::vector<ProjectEntry> entries;
  std::vector<bool> selected;
};

// CommandWork: the projects of a command, read, with their wanted entries.
// failed: a project of the group was left out, reported on err: one that
// could not be located (CommandProjects::failed), read, or, for
// ReadNonEmptyProjects, that names no file.
struct CommandWork {
  std::vector<ProjectWork> projects;
  bool failed = false;
};

// ReadProjects reads every project of the command and picks the entries the
// FILE arguments name (SelectEntries), before anything is done: a FILE that
// names no entry (of any project of a group) stops the command. A project
// that cannot be read is reported; it stops the command when it is the
// command's one project, else it is left out. Nothing: the command stops
// (exit 2).
std::optional<CommandWork> ReadProjects(const CommandProjects& projects, const std::string& argument,
                                        const std::vector<std::string>& files, FolderNames& names, std::ostream& err);

// ReadNonEmptyProjects: ReadProjects, where a project that names no file is
// refused as one that cannot be read is (print has nothing to make of it).
std::optional<CommandWork> ReadNonEmptyProjects(const CommandProjects& projects, const std::string& argument,
                                                const std::vector<std::string>& files, FolderNames& names,
                                                std::ostream& err);

}  // namespace lw
