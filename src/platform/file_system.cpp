#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "common/text.h"
#include "platform/code_page.h"
#include "platform/name_folding.h"
#include "platform/fault_point.h"
#include "platform/held_folder.h"

namespace lw {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// ReadNames lists the entries of dir, without "." and "..".
Result<std::vector<std::string>> ReadNames(const std::string& dir, const char* what) {
  std::vector<std::string> names;
  const Status listed =
      ForEachEntry(dir, [&names](int, const dirent& entry) { names.emplace_back(entry.d_name); }, what, what);
  if (!listed) return listed.error();
  return names;
}

bool NameExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  for (char c : name) out.push_back(c == '\\' ? '/' : c);
  return out;
}

std::string JoinName(std::string_view dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

bool IsAbsoluteEntryName(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return true;
  const char letter = AsciiUpper(name[0]);
  return name.size() >= 2 && letter >= 'A' && letter <= 'Z' && name[1] == ':';
}

namespace {

// FolderKey: one spelling per folder, "dir/" and "dir" alike.
std::string FolderKey(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  return std::string(dir);
}

// HeldKey: a held folder's key, by its identity; a NUL byte keeps it apart
// from every path.
std::string HeldKey(const HeldFolder& folder) {
  std::string key(1, '\0');
  key += std::to_string(folder.id().device);
  key += ':';
  key += std::to_string(folder.id().inode);
  return key;
}

}  // namespace

Result<std::vector<std::string>> FolderNames::Matching(const std::string& dir, std::string_view name) {
  const std::string key = FolderKey(dir);
  return MatchingIn(key, name, [&key] { return ReadNames(key, "cannot locate source file"); });
}

Result<std::vector<std::string>> FolderNames::Matching(const HeldFolder& folder, std::string_view name) {
  return MatchingIn(HeldKey(folder), name, [&folder] { return NamesIn(folder, "cannot locate source file"); });
}

Result<std::vector<std::string>> FolderNames::MatchingIn(const std::string& key, std::string_view name,
                                                         const std::function<Result<std::vector<std::string>>()>& read) {
  const std::lock_guard lock(m_mutex);
  auto known = m_folders.find(key);
  if (known == m_folders.end()) {
    auto names = read();
    if (!names) return names.error();
    Folder folder;
    for (std::string& entry : names.value()) folder.lowered[ToLowerAscii(entry)].push_back(std::move(entry));
    known = m_folders.emplace(key, std::move(folder)).first;
  }
  Folder& folder = known->second;
  if (const auto match = folder.lowered.find(ToLowerAscii(name)); match != folder.lowered.end()) return match->second;
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
  if (ascii) return std::vector<std::string>();

  // Names in another script: decoded from the project's code page and
  // compared with Unicode case folding (the folder's names are UTF-8).
  if (!folder.foldedRead) {
    for (const auto& [lowered, spellings] : folder.lowered) {
      for (const std::string& spelling : spellings) {
        if (auto folded = FoldedName(spelling)) folder.folded[*folded].push_back(spelling);
      }
    }
    folder.foldedRead = true;
  }
  const auto wanted = FoldedName(DecodedText(name, m_codePage));
  if (!wanted) return std::vector<std::string>();
  const auto match = folder.folded.find(*wanted);
  if (match == folder.folded.end()) return std::vector<std::string>();
  return match->second;
}

std::string FolderNames::Shown(std::string_view bytes) const { return DecodedText(bytes, m_codePage); }

void FolderNames::KeepSpelling(std::string_view entry, std::string_view written) {
  if (entry.size() != written.size() || entry == written) return;
  const std::lock_guard lock(m_mutex);
  m_spellings.try_emplace(std::string(entry), written);
}

std::string FolderNames::Spelled(std::string_view entry) {
  const std::lock_guard lock(m_mutex);
  const auto kept = m_spellings.find(std::string(entry));
  return kept != m_spellings.end() ? kept->second : std::string(entry);
}

FolderNames::EntrySpellings FolderNames::Spellings() {
  const std::lock_guard lock(m_mutex);
  return m_spellings;
}

void FolderNames::KeepSpellings(const EntrySpellings& spellings) {
  const std::lock_guard lock(m_mutex);
  for (const auto& [entry, written] : spellings) m_spellings.try_emplace(entry, written);
}

void FolderNames::Forget(const std::string& dir) {
  const std::lock_guard lock(m_mutex);
  m_folders.erase(FolderKey(dir));
}

void FolderNames::Forget(const HeldFolder& folder) {
  const std::lock_guard lock(m_mutex);
  m_folders.erase(HeldKey(folder));
}

Result<std::string> ResolveCaseInsensitive(std::string_view base, std::string_view relative, FolderNames* names) {
  FolderNames once;
  FolderNames& folders = names != nullptr ? *names : once;
  const std::string wanted = JoinName(base, folders.Shown(relative));
  std::string current(base);
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t stop = relative.find('/', start);
    if (stop == std::string_view::npos) stop = relative.size();
    const std::string_view component = relative.substr(start, stop - start);
    start = stop + 1;
    if (component.empty()) continue;  // "a//b" or a trailing "/"

    std::string exact = JoinName(current, component);
    if (component == "." || component == "..") {
      current = std::move(exact);
      continue;
    }
    // The folder's own spelling wins even where the exact name opens too (a
    // file system without letter case): a file rewritten under the entry's
    // spelling would change its name on disk.
    auto matches = folders.Matching(current, component);
    if (!matches || matches.value().empty()) {
      // A folder that may be searched but not listed, or a name the listing
      // spells otherwise than its lookup does: the exact name, if it opens.
      if (NameExists(exact)) {
        current = std::move(exact);
        continue;
      }
      if (!matches) {
        Error error = matches.error();
        error.path = wanted;
        return error;
      }
      return SystemError("cannot locate source file", wanted, ENOENT);
    }
    const std::vector<std::string>& found = matches.value();
    if (std::find(found.begin(), found.end(), component) != found.end()) {
      current = std::move(exact);
    } else if (found.size() == 1) {
      current = JoinName(current, found.front());
    } else {
      std::vector<std::string> sorted = found;
      std::sort(sorted.begin(), sorted.end());
      std::string both;
      for (const std::string& spelling : sorted) both += (both.empty() ? "" : ", ") + spelling;
      return Error{"cannot locate source file", wanted, "several files match with letter case ignored: " + both};
    }
  }
  return current;
}

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy match with one backtrack point: the last "*" seen and where in name
  // it began to match. Linear enough for file names and never recursive.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Status ForEachEntry(const std::string& dir, const std::function<void(int dirFd, const dirent& entry)>& visit,
                    const char* openWhat, const char* readWhat) {
  DirHandle handle(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!handle) return SystemError(openWhat, dir);
  const int fd = ::dirfd(handle.get());
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(handle.get());
    if (entry == nullptr) {
      if (errno != 0) return SystemError(readWhat, dir);
      return {};
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    visit(fd, *entry);
  }
}

Result<std::vector<std::string>> FindMatching(const std::string& dir, std::string_view pattern) {
  auto folder = HeldFolder::Open(dir, "cannot read directory");
  if (!folder) return folder.error();
  return FindMatchingIn(*folder.value(), pattern);
}

Status DeleteMatching(const std::string& dir, std::string_view pattern) {
  auto names = FindMatching(dir, pattern);
  if (!names) return names.error();
  Status first;
  for (const std::string& name : names.value()) {
    Status removed = RemoveFile(JoinPath(dir, name));
    if (!removed && first.ok()) first = std::move(removed);
  }
  return first;
}

Status RenameByLink(const std::string& from, const std::string& to) {
  return RenameByLinkAt(*HeldFolder::Current(), from, to);
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
  return RenameNoReplaceAt(*HeldFolder::Current(), from, to);
}

LinkOutcome LinkFile(const std::string& from, const std::string& to) {
  return LinkFileAt(*HeldFolder::Current(), from, to);
}

Status ReplaceFile(const std::string& from, const std::string& to) {
  return ReplaceFileAt(*HeldFolder::Current(), from, to);
}

Status SyncDirectory(const std::string& dir) {
  auto folder = HeldFolder::Open(dir, "cannot sync");
  if (!folder) {
    FaultPoint(FaultStep::SyncFolder);  // the step is counted whether or not the folder opens
    return folder.error();
  }
  return SyncFolder(*folder.value());
}

bool IsLockedByAnother(const std::string& path) { return IsLockedByAnotherAt(*HeldFolder::Current(), path); }

Status RemoveFile(const std::string& path) { return RemoveAt(*HeldFolder::Current(), path); }

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Result<std::string> FinalTarget(const std::string& path) {
  constexpr int MaxLinks = 40;  // as the kernel allows
  std::string current = path;
  for (int hop = 0; hop < MaxLinks; ++hop) {
    if (!IsSymbolicLink(current)) return current;
    std::string target(256, '\0');
    while (true) {
      const ssize_t got = ::readlink(current.c_str(), target.data(), target.size());
      if (got < 0) return SystemError("cannot locate source file", path);
      if (static_cast<std::size_t>(got) < target.size()) {
        target.resize(static_cast<std::size_t>(got));
        break;
      }
      target.resize(target.size() * 2);
    }
    // Not JoinPath: in the text of a link a backslash is an ordinary character.
    const std::string dir = DirectoryOf(current);
    if (target.starts_with('/') || dir.empty()) {
      current = std::move(target);
    } else {
      current = dir + (dir.ends_with('/') ? "" : "/") + target;
    }
  }
  return SystemError("cannot locate source file", path, ELOOP);
}

bool IsReadOnly(const std::string& path, unsigned mode) { return IsReadOnlyAt(*HeldFolder::Current(), path, mode); }

std::string OwnerName(unsigned uid, unsigned gid) {
  std::vector<char> buffer(16384);
  std::string text = std::to_string(uid);
  passwd user {};
  passwd* foundUser = nullptr;
  if (::getpwuid_r(uid, &user, buffer.data(), buffer.size(), &foundUser) == 0 && foundUser != nullptr) {
    text = foundUser->pw_name;
  }
  text += ':';
  group team {};
  group* foundGroup = nullptr;
  if (::getgrgid_r(gid, &team, buffer.data(), buffer.size(), &foundGroup) == 0 && foundGroup != nullptr) {
    text += foundGroup->gr_name;
  } else {
    text += std::to_string(gid);
  }
  return text;
}

OwnedFd::~OwnedFd() {
  if (m_fd >= 0) ::close(m_fd);
}

int WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return 0;
}

Result<std::string> ReadWhole(int fd, const std::string& path, std::size_t most, std::string_view tooLarge) {
  std::string text;
  char buffer[8192];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return SystemError("cannot read", path);
    }
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > most) return Error{"cannot read", path, std::string(tooLarge)};
  }
}

bool PathExists(const std::string& path) { return NameExists(path); }

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Result<std::tm> LastModified(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return SystemError("cannot read the date of", path);
  std::tm local{};
  if (::localtime_r(&info.st_mtime, &local) == nullptr) return SystemError("cannot read the date of", path);
  return local;
}

Result<std::tm> LastModified(int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return SystemError("cannot read the date of", path);
  std::tm local{};
  if (::localtime_r(&info.st_mtime, &local) == nullptr) return SystemError("cannot read the date of", path);
  return local;
}

std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

Status MakeDirectories(const std::string& dir, unsigned mode) {
  if (dir.empty() || IsDirectory(dir)) return {};
  std::size_t from = dir.front() == '/' ? 1 : 0;
  while (from <= dir.size()) {
    std::size_t slash = dir.find('/', from);
    if (slash == std::string::npos) slash = dir.size();
    const std::string prefix = dir.substr(0, slash);
    from = slash + 1;
    if (prefix.empty() || prefix.back() == '/') continue;
    if (::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
      return SystemError("cannot create directory", prefix);
    }
    if (!IsDirectory(prefix)) return SystemError("cannot create directory", prefix, ENOTDIR);
  }
  return {};
}

}  // namespace lw
