#pragma once

// Which entries of a loaded project have a file, and which projects of a
// folder name a given source: what the window shows about a project before
// anything is done with it.

#include <string>
#include <vector>

#include "common/result.h"
#include "platform/file_system.h"
#include "project/project_reader.h"

namespace lw {

// EntryProblem: why an entry's file cannot be used, for people to read; an
// empty text when it can. missing: the file (or a folder on its way) does
// not exist, and text is "file not found: PATH" with the path the entry
// leads to below the project's folder.
struct EntryProblem {
  bool missing = false;
  std::string text;
};

// EntryProblems: one for each entry, in order, as found below dir (the
// project's folder, or a group's) with names' code page. Reads folders only.
std::vector<EntryProblem> EntryProblems(const std::string& dir, const std::vector<ProjectEntry>& entries,
                                        FolderNames& names);

// EntryCountText: the status of a loaded project: "55 files", "6 of 55
// files not found", "1 of 55 files cannot be used", or both counts.
std::string EntryCountText(std::size_t total, std::size_t missing, std::size_t unusable);

// ProjectsNaming: the file names of the projects (.mak, .vbp) in folder that
// have an entry whose file is source (the same file, however it is
// spelled), sorted; when no project does, the groups (.vbg) that do. A
// project or group that cannot be read is passed over; a folder that cannot
// be read, or a source that does not exist, is an error.
Result<std::vector<std::string>> ProjectsNaming(const std::string& folder, const std::string& source,
                                                FolderNames& names);

}  // namespace lw
