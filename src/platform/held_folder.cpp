#include "platform/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/fault_point.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace lw {
namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// OpenFolderAt opens name (relative to dirFd) as a folder. A folder that may
// be searched but not read is held all the same (O_PATH): names below it can
// still be opened, only listing and syncing it fail.
int OpenFolderAt(int dirFd, const char* name, int flags) {
  const int fd = ::openat(dirFd, name, FolderFlags | flags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::openat(dirFd, name, O_PATH | O_DIRECTORY | O_CLOEXEC | flags);
}

std::string Label(const HeldFolder& folder, const std::string& from, const std::string& to) {
  return folder.PathOf(from) + " -> " + folder.PathOf(to);
}

bool NameExistsAt(const HeldFolder& folder, const std::string& name) {
  struct stat info {};
  return StatAt(folder, name, info);
}

// NoHardLinks: err says the file system has no hard links (vfat and the like
// answer EPERM, some network file systems EOPNOTSUPP or ENOSYS), or none more
// for this file (EMLINK).
bool NoHardLinks(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK; }

// MoveByLink: link, then unlink of from. *unsupported (when given) tells that
// the file system has no hard links, in which case nothing was changed.
Status MoveByLink(const HeldFolder& folder, const std::string& from, const std::string& to, bool* unsupported) {
  FaultPoint(FaultStep::Link);
  int err = 0;
  if (HardLinksRefused()) {
    err = EPERM;
  } else if (::linkat(folder.fd(), from.c_str(), folder.fd(), to.c_str(), 0) != 0) {
    err = errno;
  }
  if (err != 0) {
    if (unsupported != nullptr) *unsupported = NoHardLinks(err);
    return SystemError("cannot rename", Label(folder, from, to), err);
  }
  FaultPoint(FaultStep::Delete);
  if (::unlinkat(folder.fd(), from.c_str(), 0) != 0) {
    err = errno;
    ::unlinkat(folder.fd(), to.c_str(), 0);  // undo: the file keeps only its old name
    return SystemError("cannot rename", Label(folder, from, to), err);
  }
  return {};
}

// RegularFileError: why a file of this type is not read (none for a regular file).
std::optional<Error> RegularFileError(const std::string& path, mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISDIR(mode)) return SystemError("cannot open", path, EISDIR);
  if (S_ISLNK(mode)) return Error{"cannot open", path, "the name is a symbolic link"};
  return Error{"cannot open", path, "not a regular file"};
}

// OpenRegular: OpenRegularFileAt, following a symbolic link of the name when
// follow says so (a path the user gave).
Result<int> OpenRegular(int dirFd, const std::string& name, const std::string& shown, bool follow,
                        const FileId* expected, struct stat* opened) {
  struct stat info {};
  if (::fstatat(dirFd, name.c_str(), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    return SystemError("cannot open", shown);
  }
  if (auto refused = RegularFileError(shown, info.st_mode)) return *refused;
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (errno == ELOOP && !follow) return Error{"cannot open", shown, "the name is a symbolic link"};
    return SystemError("cannot open", shown);
  }
  std::optional<Error> refused;
  if (::fstat(fd, &info) != 0) {
    refused = SystemError("cannot open", shown);
  } else if (expected != nullptr && !SameFile(info, *expected)) {
    refused = Error{"cannot open", shown, "the file was replaced while it was being read"};
  } else {
    refused = RegularFileError(shown, info.st_mode);
  }
  // Reads of a regular file never wait anyway; blocking mode is what readers
  // expect. O_NONBLOCK is the open's only flag that F_SETFL changes.
  if (!refused && ::fcntl(fd, F_SETFL, 0) != 0) refused = SystemError("cannot open", shown);
  if (refused) {
    ::close(fd);
    return *refused;
  }
  if (opened != nullptr) *opened = info;
  return fd;
}

}  // namespace

Result<HeldFolderPtr> HeldFolder::Adopt(int fd, std::string path, const char* what) {
  if (fd < 0) return SystemError(what, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    return SystemError(what, path, err);
  }
  return HeldFolderPtr(new HeldFolder(fd, std::move(path), IdOf(info)));
}

Result<HeldFolderPtr> HeldFolder::Open(const std::string& path, const char* what) {
  return Adopt(OpenFolderAt(AT_FDCWD, path.empty() ? "." : path.c_str(), 0), path, what);
}

const HeldFolderPtr& HeldFolder::Current() {
  static const HeldFolderPtr current(new HeldFolder(AT_FDCWD, std::string(), FileId{}));
  return current;
}

Result<HeldFolderPtr> HeldFolder::Child(const std::string& name, const char* what) const {
  const std::string path = PathOf(name);
  struct stat info {};
  if (StatAt(*this, name, info) && S_ISLNK(info.st_mode)) {
    return Error{what, path, "the folder is a symbolic link"};
  }
  const int fd = OpenFolderAt(m_fd, name.c_str(), O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) return Error{what, path, "the folder is a symbolic link"};
  return Adopt(fd, path, what);
}

Result<HeldFolderPtr> HeldFolder::Beyond(const std::string& relative, const char* what) const {
  std::string path = relative.starts_with('/') ? relative : PathOf(relative);
  return Adopt(OpenFolderAt(m_fd, relative.c_str(), 0), std::move(path), what);
}

HeldFolder::~HeldFolder() {
  if (m_fd >= 0) ::close(m_fd);
}

bool StatAt(const HeldFolder& folder, const std::string& name, struct stat& info) {
  return ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<std::vector<std::string>> NamesIn(const HeldFolder& folder, const char* what) {
  // A descriptor of its own: the listing moves its offset, and closedir closes it.
  const int fd = ::openat(folder.fd(), ".", FolderFlags);
  if (fd < 0) return SystemError(what, folder.path());
  DIR* handle = ::fdopendir(fd);
  if (handle == nullptr) {
    const int err = errno;
    ::close(fd);
    return SystemError(what, folder.path(), err);
  }
  std::vector<std::string> names;
  int err = 0;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(handle);
    if (entry == nullptr) {
      err = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(handle);
  if (err != 0) return SystemError(what, folder.path(), err);
  return names;
}

Result<std::vector<std::string>> FindMatchingIn(const HeldFolder& folder, std::string_view pattern) {
  auto names = NamesIn(folder, "cannot read directory");
  if (!names) return names.error();
  std::vector<std::string> found;
  for (std::string& name : names.value()) {
    // A symbolic link is never taken for the file (or folder) it points to.
    if (struct stat info {}; !DosWildcardMatch(pattern, name) || !StatAt(folder, name, info) || !S_ISREG(info.st_mode)) {
      continue;
    }
    found.push_back(std::move(name));
  }
  std::sort(found.begin(), found.end());
  return found;
}

Result<std::string> ReadLinkAt(const HeldFolder& folder, const std::string& name) {
  std::string target(256, '\0');
  while (true) {
    const ssize_t got = ::readlinkat(folder.fd(), name.c_str(), target.data(), target.size());
    if (got < 0) return SystemError("cannot locate source file", folder.PathOf(name));
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

Result<int> OpenRegularFileAt(const HeldFolder& folder, const std::string& name, const FileId* expected,
                              struct stat* opened) {
  return OpenRegular(folder.fd(), name, folder.PathOf(name), false, expected, opened);
}

// The path-based open of file_system.h, beside the one it shares its steps with.
Result<int> OpenRegularFile(const std::string& path) {
  return OpenRegular(AT_FDCWD, path, path, true, nullptr, nullptr);
}

LinkOutcome LinkFileAt(const HeldFolder& folder, const std::string& from, const std::string& to) {
  FaultPoint(FaultStep::Link);
  if (HardLinksRefused()) return LinkOutcome{true, SystemError("cannot link", Label(folder, from, to), EPERM)};
  if (::linkat(folder.fd(), from.c_str(), folder.fd(), to.c_str(), 0) == 0) return {};
  const int err = errno;
  return LinkOutcome{NoHardLinks(err), SystemError("cannot link", Label(folder, from, to), err)};
}

Status ReplaceFileAt(const HeldFolder& folder, const std::string& from, const std::string& to) {
  FaultPoint(FaultStep::Rename);
  if (::renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) != 0) {
    return SystemError("cannot rename", Label(folder, from, to));
  }
  return {};
}

Status RenameByLinkAt(const HeldFolder& folder, const std::string& from, const std::string& to) {
  return MoveByLink(folder, from, to, nullptr);
}

Status RenameNoReplaceAt(const HeldFolder& folder, const std::string& from, const std::string& to) {
  FaultPoint(FaultStep::Rename);
  if (NoReplaceRenamesRefused()) {
    errno = EINVAL;
  } else if (::syscall(SYS_renameat2, folder.fd(), from.c_str(), folder.fd(), to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) return SystemError("cannot rename", Label(folder, from, to));
  // The file system (or kernel) cannot rename without replacing: a hard link
  // fails with EEXIST when to exists, which is the check we need.
  bool unsupported = false;
  Status moved = MoveByLink(folder, from, to, &unsupported);
  if (moved || !unsupported) return moved;
  // Nor hard links (FAT): look, then rename. Not one atomic step, but all
  // that such a file system offers.
  if (NameExistsAt(folder, to)) return SystemError("cannot rename", Label(folder, from, to), EEXIST);
  FaultPoint(FaultStep::Rename);
  if (::renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) != 0) {
    return SystemError("cannot rename", Label(folder, from, to));
  }
  return {};
}

Status RemoveAt(const HeldFolder& folder, const std::string& name) {
  FaultPoint(FaultStep::Delete);
  if (::unlinkat(folder.fd(), name.c_str(), 0) != 0 && errno != ENOENT) {
    return SystemError("cannot delete", folder.PathOf(name));
  }
  return {};
}

namespace {

// SyncedErrno: sync on a descriptor of folder ("." opened for the purpose
// where folder is the current folder), as an errno value, 0 when it worked.
int SyncedErrno(const HeldFolder& folder, int (*sync)(int)) {
  int fd = folder.fd();
  bool own = false;
  if (fd == AT_FDCWD) {
    fd = ::open(".", FolderFlags);
    if (fd < 0) return errno;
    own = true;
  }
  const int err = sync(fd) == 0 ? 0 : errno;
  if (own) ::close(fd);
  return err;
}

}  // namespace

Status SyncFolder(const HeldFolder& folder) {
  FaultPoint(FaultStep::SyncFolder);
  int err = SyncedErrno(folder, ::fsync);
  if (err == EINVAL || err == EROFS || err == EBADF) err = 0;  // no sync for folders here (or held by O_PATH)
  if (err != 0) return SystemError("cannot sync", folder.path(), err);
  return {};
}

bool SyncsWholeFileSystem(const HeldFolder& folder) {
  if (WholeFileSystemSyncsRefused()) return false;
  struct statfs info {};
  if ((folder.fd() == AT_FDCWD ? ::statfs(".", &info) : ::fstatfs(folder.fd(), &info)) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

Status SyncFileSystemOf(const HeldFolder& folder, const char* step) {
  FaultPoint(step);
  const int err = SyncedErrno(folder, ::syncfs);
  if (err != 0) return SystemError("cannot sync", folder.path(), err);
  return {};
}

bool IsLockedByAnotherAt(const HeldFolder& folder, const std::string& name) {
  struct stat info {};
  if (!StatAt(folder, name, info) || !S_ISREG(info.st_mode)) return false;
  const int fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // also gives up the lock just taken
  return locked;
}

bool IsReadOnlyAt(const HeldFolder& folder, const std::string& name, unsigned mode) {
  if (::geteuid() == 0) return (mode & 0222) == 0;
  int refused = ::faccessat(folder.fd(), name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW);
  if (refused != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A kernel without faccessat2: the name was just checked to be no link.
    refused = ::faccessat(folder.fd(), name.c_str(), W_OK, AT_EACCESS);
  }
  return refused != 0 && errno == EACCES;
}

}  // namespace lw
