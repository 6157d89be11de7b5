#include "platform/temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <random>

#include "platform/fault_point.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"

namespace lw {
namespace {

constexpr int NameAttempts = 100;
constexpr std::string_view NameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RandomLetters = 6;

std::string FolderOf(const std::string& target) {
  const std::string dir = DirectoryOf(target);
  return dir.empty() ? "." : dir;
}

// HiddenName: a new temporary name in dir.
std::string HiddenName(const std::string& dir) {
  thread_local std::mt19937_64 random(std::random_device{}() ^
                                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                      static_cast<std::uint64_t>(::getpid()));
  std::string name(TemporaryPrefix);
  for (std::size_t i = 0; i < RandomLetters; ++i) name += NameLetters[random() % NameLetters.size()];
  return JoinName(dir, name);
}

// LinkDescriptor gives the unnamed file fd the name to: through /proc where
// it is mounted, else by AT_EMPTY_PATH (which needs a privilege). Returns 0
// or the errno.
int LinkDescriptor(int fd, const std::string& to) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int err = errno;
  if (err != ENOENT) return err;
  if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno == ENOENT || errno == EPERM ? err : errno;
}

}  // namespace

TemporaryFile::~TemporaryFile() { Abandon(); }

Status TemporaryFile::Fail(int err) { return SystemError("cannot write", m_target, err); }

Status TemporaryFile::Create(const std::string& target, bool unnamed) {
  Abandon();
  m_target = target;
  const std::string dir = FolderOf(target);
  FaultPoint(FaultStep::Create);
  int fd = unnamed ? ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1;
  if (fd >= 0) {
    // Placed through /proc, or by AT_EMPTY_PATH, which only a privileged
    // process may use.
    if (::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0 || ::geteuid() == 0) {
      ::flock(fd, LOCK_EX);  // a file nobody else can reach: taken at once
      m_fd = fd;
      return {};
    }
    ::close(fd);
  } else if (unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    // Any other errno than these says more than that O_TMPFILE is missing.
    return Fail(errno);
  }
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    std::string name = HiddenName(dir);
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail(errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Another run's RemoveDeadTemporaries holds it, and removes it.
      ::close(fd);
      continue;
    }
    m_fd = fd;
    m_name = std::move(name);
    return {};
  }
  return Fail(EEXIST);
}

Status TemporaryFile::TakeModeOf() {
  if (m_fd < 0) return Fail(EBADF);
  struct stat info {};
  if (::stat(m_target.c_str(), &info) != 0) return errno == ENOENT ? Status{} : Fail(errno);
  if (IsReadOnly(m_target, info.st_mode)) return Fail(EACCES);
  if (::fchmod(m_fd, info.st_mode & 07777) != 0) return Fail(errno);
  if (::fchown(m_fd, info.st_uid, info.st_gid) != 0) {
    // Not the owner's privilege: the file becomes ours, as any rewrite would.
  }
  return {};
}

Status TemporaryFile::Place() {
  if (m_fd < 0 || m_placed) return Fail(EBADF);
  // Synced before it gets the name: a name must never lead to blocks that
  // are not on the disk yet.
  FaultPoint(FaultStep::SyncFile);
  if (::fsync(m_fd) != 0) return Fail(errno);
  if (m_name.empty()) {
    int err = LinkDescriptor(m_fd, m_target);
    if (err == EEXIST) {
      // A file is there: the new one gets a hidden name first, locked as
      // this descriptor is, then replaces it in one rename.
      std::string name;
      for (int attempt = 0; attempt < NameAttempts && err == EEXIST; ++attempt) {
        name = HiddenName(FolderOf(m_target));
        err = LinkDescriptor(m_fd, name);
      }
      if (err != 0) return Fail(err);
      FaultPoint(FaultStep::Rename);
      if (::rename(name.c_str(), m_target.c_str()) != 0) {
        err = errno;
        ::unlink(name.c_str());
        return Fail(err);
      }
    } else if (err != 0) {
      return Fail(err);
    }
  } else {
    FaultPoint(FaultStep::Rename);
    if (::rename(m_name.c_str(), m_target.c_str()) != 0) return Fail(errno);
    m_name.clear();
  }
  m_placed = true;
  // The file is in place; a folder that cannot be synced loses nothing of it.
  SyncDirectory(FolderOf(m_target));
  return {};
}

void TemporaryFile::Abandon() {
  if (m_fd < 0) return;
  if (!m_placed && !m_name.empty()) {
    // Only the file made here: another may have taken the name since.
    struct stat mine {};
    struct stat named {};
    if (::fstat(m_fd, &mine) == 0 && ::lstat(m_name.c_str(), &named) == 0 && SameFile(mine, IdOf(named))) {
      ::unlink(m_name.c_str());
    }
  }
  ::close(m_fd);
  m_fd = -1;
  m_name.clear();
  m_placed = false;
}

bool EndsInRandomLetters(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + RandomLetters || !name.starts_with(prefix)) return false;
  return name.substr(prefix.size()).find_first_not_of(NameLetters) == std::string_view::npos;
}

bool IsTemporaryName(std::string_view name) { return EndsInRandomLetters(name, TemporaryPrefix); }

int RemoveDeadTemporaries(const std::string& dir, const std::function<bool(std::string_view name)>& ours) {
  auto folder = HeldFolder::Open(dir);
  if (!folder) return 0;
  auto names = NamesIn(*folder.value(), "cannot read directory");
  if (!names) return 0;
  const int dirFd = folder.value()->fd();
  int removed = 0;
  for (const std::string& name : names.value()) {
    struct stat named {};
    if (!ours(name) || !StatAt(*folder.value(), name, named) || !S_ISREG(named.st_mode)) continue;
    const OwnedFd file(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) continue;
    struct stat opened {};
    // Removed only while locked here: the run that made it is gone.
    if (::fstat(file.get(), &opened) == 0 && SameFile(opened, IdOf(named)) && S_ISREG(opened.st_mode) &&
        ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirFd, name.c_str(), 0) == 0) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace lw
