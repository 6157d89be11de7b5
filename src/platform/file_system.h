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
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "platform/code_page.h"

struct dirent;

namespace lw {

class HeldFolder;

// JoinPath returns dir + "/" + name, with every "\" of name turned into "/".
// A dir that already ends in "/" gets no second one; an empty dir gives name.
std::string JoinPath(std::string_view dir, std::string_view name);
// JoinName is JoinPath for a name whose bytes all count: nothing in it is
// turned (a "\" may be the second byte of a Shift-JIS character).
std::string JoinName(std::string_view dir, std::string_view name);

// IsAbsoluteEntryName: a drive letter ("c:..."), or a leading "\" or "/".
// Such names point outside the project directory and are refused by callers.
bool IsAbsoluteEntryName(std::string_view name);

// FolderNames keeps the names of folders for lookups with letter case
// ignored, each folder read once: finding thousands of files whose case
// differs from their entries costs one read of their folder, not one per
// file. Names that change after a folder was read are not seen until Forget.
// One object serves one run; it may be used from several threads at once.
//
// It also knows the code page the project's names are written in (the
// sources' code page): a project saved on Windows holds "Módulo1.bas" in
// Windows-1252 bytes, while the disk holds UTF-8 names ("MÓDULO1.BAS").
class FolderNames {
 public:
  explicit FolderNames(int codePage = DefaultCodePage) : m_codePage(codePage) {}

  // Matching: the names of dir's entries that equal name with ASCII letter
  // case ignored; when there is none and name has a byte beyond ASCII, those
  // that equal it decoded from the code page with Unicode case folding and
  // normalization (FoldedName). In no particular order; an error when dir
  // cannot be read.
  Result<std::vector<std::string>> Matching(const std::string& dir, std::string_view name);
  // The same for a held folder, read through its descriptor.
  Result<std::vector<std::string>> Matching(const HeldFolder& folder, std::string_view name);
  // Forget drops what is known of dir, after its names were changed.
  void Forget(const std::string& dir);
  void Forget(const HeldFolder& folder);

  int codePage() const { return m_codePage; }
  // Shown: bytes of the project's text (an entry, a name it lists) as UTF-8
  // for people to read.
  std::string Shown(std::string_view bytes) const;

  // The project files' own spelling of their entries (which are lower-cased
  // when read), kept as the projects are read, for naming a file that is
  // not on disk as the user wrote it. KeepSpelling: entry was written as
  // written (the same bytes but for ASCII letter case); the first kept for
  // an entry stays. Spelled: entry as kept, or entry itself when none was.
  void KeepSpelling(std::string_view entry, std::string_view written);
  std::string Spelled(std::string_view entry);
  // Spellings and KeepSpellings: all that is kept, to hand to another run's names.
  using EntrySpellings = std::unordered_map<std::string, std::string>;
  EntrySpellings Spellings();
  void KeepSpellings(const EntrySpellings& spellings);

 private:
  struct Folder {
    std::unordered_map<std::string, std::vector<std::string>> lowered;  // ASCII lower case -> names
    std::unordered_map<std::string, std::vector<std::string>> folded;   // FoldedName -> names, once needed
    bool foldedRead = false;
  };
  Result<std::vector<std::string>> MatchingIn(const std::string& key, std::string_view name,
                                              const std::function<Result<std::vector<std::string>>()>& read);

  const int m_codePage;
  std::mutex m_mutex;
  std::unordered_map<std::string, Folder> m_folders;
  EntrySpellings m_spellings;  // by entry
};

// ResolveCaseInsensitive resolves relative (components separated by "/") below
// base, which must exist as given. Each component is taken as it is when that
// name exists, else as the one directory entry that FolderNames::Matching
// gives for it (read through names when given). "." and ".." are kept.
// Several matches (the error names them), or none, is an error naming the
// path, relative shown decoded from the names' code page. The last component
// must exist too.
Result<std::string> ResolveCaseInsensitive(std::string_view base, std::string_view relative,
                                           FolderNames* names = nullptr);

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

// OpenRegularFile opens path for reading and never blocks: a FIFO, device or
// socket is refused by its type before any open, and the open itself is
// non-blocking, so that one swapped in meanwhile is refused too (by fstat)
// instead of hanging the program. Returns the descriptor, in blocking mode,
// or "cannot open" with "Is a directory", "not a regular file" or the
// system's reason. The caller closes it.
Result<int> OpenRegularFile(const std::string& path);

// OwnedFd: an open descriptor, closed when it goes (-1: none).
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : m_fd(fd) {}
  ~OwnedFd();
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// WriteFully writes every byte of bytes to fd, again after a signal; returns
// 0, or the errno of the write that failed (EIO for one that wrote nothing).
int WriteFully(int fd, std::string_view bytes);

// ReadWhole reads the open file fd from where it stands to its end, at most
// most bytes: a longer one is "cannot read" with reason tooLarge. path names
// the file in errors.
Result<std::string> ReadWhole(int fd, const std::string& path, std::size_t most, std::string_view tooLarge);

// LinkOutcome: what LinkFile did. unsupported: the file system has no hard
// links (or none for this file), and nothing was changed.
struct LinkOutcome {
  bool unsupported = false;
  Status status;
};

// LinkFile gives from's file the second name to (a hard link), failing
// (EEXIST) when to exists.
LinkOutcome LinkFile(const std::string& from, const std::string& to);

// ReplaceFile renames from to to in one atomic step, replacing the file
// that to names: there is no moment at which to is missing.
Status ReplaceFile(const std::string& from, const std::string& to);

// SyncDirectory makes the names in dir durable (after renames in it). File
// systems that cannot sync a directory are not an error.
Status SyncDirectory(const std::string& dir);

// IsLockedByAnother: path is a file some other open holds an exclusive lock
// on (flock): the temporary file of a run that is still going, which must
// not be taken for a leftover. A run that died holds no lock any more.
bool IsLockedByAnother(const std::string& path);

// RemoveFile deletes one file; a file that is already gone is not an error.
Status RemoveFile(const std::string& path);

// FileId: a file's identity, the same under each of its names.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  auto operator<=>(const FileId&) const = default;
};

// IsSymbolicLink: path itself is a symbolic link (whatever it points to).
bool IsSymbolicLink(const std::string& path);

// FinalTarget: where path leads when every symbolic link of its last part is
// followed, possibly to a file that is missing: the file that replacing path
// must rewrite. path itself when it is no link. A loop of links is an error.
Result<std::string> FinalTarget(const std::string& path);

// IsReadOnly: the permission bits of the file at path (its mode) forbid
// this process to write it: for root, no write bit is set at all; for
// others, access(2) refuses (EACCES; ACLs count).
bool IsReadOnly(const std::string& path, unsigned mode);

// OwnerName: "user:group", by name where the system knows it, else by number.
std::string OwnerName(unsigned uid, unsigned gid);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// LastModified returns the file's last-modified time as local time.
Result<std::tm> LastModified(const std::string& path);
// The same for an open file, which path names in the error.
Result<std::tm> LastModified(int fd, const std::string& path);

// MakeDirectories creates dir and the missing directories above it with
// mode (less the umask); an existing directory is fine, an empty dir too.
Status MakeDirectories(const std::string& dir, unsigned mode = 0777);

// DirectoryOf / FileNameOf split a "/" path at its last "/".
std::string DirectoryOf(std::string_view path);
std::string FileNameOf(std::string_view path);

}  // namespace lw
