#pragma once

// Project groups (.vbg): the projects a group names, and the entries of all
// of them as one list for a window that works in the group's folder.
//
// A group names its projects on lines "StartupProject=PATH" and
// "Project=PATH" (keys in any letter case), PATH relative to the group's
// folder with "\" as separator, in the group's order. A project named twice
// counts once.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/code_page.h"
#include "project/project_reader.h"

namespace lw {

class FolderNames;

inline constexpr std::string_view GroupExtension = ".vbg";

// IsProjectGroup: path names a group file (ends in .vbg, letter case ignored).
bool IsProjectGroup(std::string_view path);

// GroupFolder: the folder of the group file at path ("." for a bare name).
std::string GroupFolder(std::string_view path);

// ParseGroupText: the project paths of a group's text, as its lines hold them
// (blanks around the value removed), in order, each once (letter case
// ignored).
std::vector<std::string> ParseGroupText(std::string_view text);

// ReadGroup reads the group file at path as ParseGroupText does; a file that
// cannot be read, or holds a NUL byte, is an error.
Result<std::vector<std::string>> ReadGroup(const std::string& path);

// GroupProjectPath: the file of a group's project line below the group's
// folder, each component found as ProjectEntryPath finds them. An absolute
// path, or one that does not name a .vbp or .mak file, is an error, as is a
// file that does not exist.
Result<std::string> GroupProjectPath(std::string_view groupDir, std::string_view listed, FolderNames* names = nullptr);

// RebasedEntry: entry of a project in the folder prefix (relative to the
// group's folder, "\" separators, ending in "\"; empty for the group's own
// folder) as an entry of the group's folder: the prefix goes before the file
// name the entry lists, so that ProjectEntryPath below the group's folder
// finds the same file. An entry whose listed name is absolute, that lists
// none, or that would list another name once rebased, stays as it is.
ProjectEntry RebasedEntry(std::string_view entry, std::string_view prefix);

// ProjectPrefix: the folder part of a group's project line, lower-cased in
// codePage as entries are, with a "\" at its end; empty when it has none.
std::string ProjectPrefix(std::string_view listed, int codePage);

// GroupEntries: the entries of every project of the group at path, each
// project's in its own order and rebased to the group's folder, in the
// group's order. A project that cannot be found or read is left out and its
// error added to errors. projects (may be null) gets, for each entry, the
// file name of the project it came from, as the disk spells it
// ("Client.vbp"): what a listing's header names.
Result<std::vector<ProjectEntry>> GroupEntries(const std::string& path, FolderNames& names,
                                               std::vector<Error>& errors,
                                               std::vector<std::string>* projects = nullptr);

}  // namespace lw
