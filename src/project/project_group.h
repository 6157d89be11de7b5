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
class LineReader;

inline constexpr std::string_view GroupExtension = ".vbg";

// IsProjectGroup: path names a group file (ends in .vbg, letter case ignored).
bool IsProjectGroup(std::string_view path);

// GroupFolder: the folder of the group file at path ("." for a bare name).
std::string GroupFolder(std::string_view path);

// ReadGroupLines: the project paths of the group lines reader hands out, as
// they hold them (blanks around the value removed), in order, each once
// (letter case ignored); a UTF-8 byte-order mark at the start of the first
// line is not part of it. The one parser of group files: ReadGroup and
// ParseGroupText are it over a file and over a text. The reader's error (a
// read error, a NUL byte) is the error.
Result<std::vector<std::string>> ReadGroupLines(LineReader& reader);

// ParseGroupText: ReadGroupLines over a group's text, named "group text" in
// an error.
Result<std::vector<std::string>> ParseGroupText(std::string_view text);

// ReadGroup: ReadGroupLines over the group file at path; a file that cannot
// be opened or read is an error too.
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
// ("Client.vbp"): what a listing's header names. names keeps how the
// projects spell the entries (FolderNames::Spelled), rebased too.
Result<std::vector<ProjectEntry>> GroupEntries(const std::string& path, FolderNames& names,
                                               std::vector<Error>& errors,
                                               std::vector<std::string>* projects = nullptr);

}  // namespace lw
