#pragma once

// File services with the semantics that Visual Basic projects expect, on POSIX.
//
// Project entries use "\" as separator and are lower case, while the files on
// disk keep their own case (MainFrm.frm). Paths here use "/" only; the helpers
// turn entry text into such paths and find the files whatever their case.
// Every function reports failure through Status/Result with the path and the
// system's reason; none throws.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

struct dirent;

namespace lw {

// JoinPath returns dir + "/" + name, with every "\" of name turned into "/".
// A dir that already ends in "/" gets no second one; an empty dir gives name.
std::string JoinPath(std::string_view dir, std::string_view name);

// IsAbsoluteEntryName: a drive letter ("c:..."), or a leading "\" or "/".
// Such names point outside the project directory and are refused by callers.
bool IsAbsoluteEntryName(std::string_view name);

// ResolveCaseInsensitive resolves relative (components separated by "/") below
// base, which must exist as given. Each component is taken as it is when that
// name exists, else as the one directory entry that equals it with letter case
// ignored. "." and ".." are kept. Several case-insensitive matches, or none,
// is an error naming the path. The last component must exist too.
Result<std::string> ResolveCaseInsensitive(std::string_view base, std::string_view relative);

// DosWildcardMatch: "*" any run, "?" any one character, letter case ignored.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// ForEachEntry calls visit for every entry of dir ("" is the current
// directory) but "." and "..", with the open directory's descriptor (for
// fstatat). The error says openWhat when dir cannot be opened, readWhat when
// it cannot be read.
Status ForEachEntry(const std::string& dir, const std::function<void(int dirFd, const dirent& entry)>& visit,
                    const char* openWhat, const char* readWhat);

// FindMatching lists the regular files of dir (not below it) whose names match
// pattern, sorted by byte order of the name. Names only, not paths.
Result<std::vector<std::string>> FindMatching(const std::string& dir, std::string_view pattern);

// DeleteMatching deletes every regular file of dir whose name matches pattern.
// It goes on after a failure and returns the first one.
Status DeleteMatching(const std::string& dir, std::string_view pattern);

// RenameNoReplace renames from to to, failing (EEXIST) when to already exists:
// renameat2(RENAME_NOREPLACE) where the file system has it, else link + unlink.
Status RenameNoReplace(const std::string& from, const std::string& to);
// RenameByLink is that fallback on its own (link, then unlink of from); public
// so that tests reach it on file systems where renameat2 works.
Status RenameByLink(const std::string& from, const std::string& to);

// RemoveFile deletes one file; a file that is already gone is not an error.
Status RemoveFile(const std::string& path);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// LastModified returns the file's last-modified time as local time.
Result<std::tm> LastModified(const std::string& path);

// MakeDirectories creates dir and the missing directories above it with
// mode (less the umask); an existing directory is fine, an empty dir too.
Status MakeDirectories(const std::string& dir, unsigned mode = 0777);

// DirectoryOf / FileNameOf split a "/" path at its last "/".
std::string DirectoryOf(std::string_view path);
std::string FileNameOf(std::string_view path);

}  // namespace lw
