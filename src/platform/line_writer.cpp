#include "platform/line_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_point.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"

namespace lw {

// State: m_ownsFd marks a file made by Create that is not yet committed. It
// stays set after a failed Commit (when m_fd is already closed), so that
// Abandon still deletes the file; a successful Commit clears it.

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

LineWriter::~LineWriter() { Abandon(); }

Status LineWriter::Create(const std::string& path, unsigned mode) {
  return Create(HeldFolder::Current(), path, mode);
}

Status LineWriter::Create(std::shared_ptr<const HeldFolder> folder, const std::string& name, unsigned mode) {
  Abandon();
  m_folder = std::move(folder);
  m_name = name;
  m_path = m_folder->PathOf(name);
  m_status = Status();
  FaultPoint(FaultStep::Create);
  // O_EXCL never follows a link of the name: one there is an existing name.
  const int fd = ::openat(m_folder->fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
  if (fd < 0) {
    m_status = SystemError("cannot create", m_path);
    return m_status;
  }
  // A file just made exclusively: nobody else holds a lock on it yet.
  ::flock(fd, LOCK_EX | LOCK_NB);
  m_fd = fd;
  m_ownsFd = true;
  m_id = FileId{};
  m_buffer.clear();
  m_buffer.reserve(kBufferSize);
  return {};
}

void LineWriter::OpenFd(int fd, std::string name) {
  Abandon();
  m_fd = fd;
  m_ownsFd = false;
  m_id = FileId{};
  m_folder.reset();
  m_name.clear();
  m_path = std::move(name);
  m_status = Status();
  m_buffer.clear();
  m_buffer.reserve(kBufferSize);
}

void LineWriter::Write(std::string_view bytes) {
  if (!m_status.ok()) return;
  if (m_fd < 0) {
    m_status = Error{"cannot write", m_path, "file is not open"};
    return;
  }
  if (m_buffer.size() + bytes.size() > kBufferSize) {
    Flush();
    if (!m_status.ok()) return;
    if (bytes.size() >= kBufferSize) {
      // Larger than the buffer: straight through, without growing it.
      if (const int err = WriteFully(m_fd, bytes); err != 0) {
        m_status = SystemError("cannot write", m_path, err);
      }
      return;
    }
  }
  m_buffer.append(bytes);
}

void LineWriter::WriteLine(std::string_view line) {
  Write(line);
  Write(m_lineEnd);
}

// Out of line: inlined into callers, g++ 12 warns falsely (-Wrestrict) about
// the string assignment.
void LineWriter::SetLineEnd(std::string_view end) { m_lineEnd.assign(end.data(), end.size()); }

void LineWriter::Flush() {
  if (m_buffer.empty() || !m_status.ok() || m_fd < 0) return;
  FaultPoint(FaultStep::Write);
  if (const int err = WriteFully(m_fd, m_buffer); err != 0) {
    m_status = SystemError("cannot write", m_path, err);
  }
  m_buffer.clear();
}

Status LineWriter::Sync() {
  if (m_fd < 0) {
    if (m_status.ok()) m_status = Error{"cannot write", m_path, "file is not open"};
    return m_status;
  }
  Flush();
  if (!m_ownsFd) return m_status;
  // Synced before any rename: a rename must never expose a file whose blocks
  // are not on the disk yet.
  FaultPoint(FaultStep::SyncFile);
  if (m_status.ok() && ::fsync(m_fd) != 0) m_status = SystemError("cannot write", m_path);
  return m_status;
}

Status LineWriter::SyncedWith(const Status& synced) {
  if (Finish() && !synced) m_status = Error{"cannot write", m_path, synced.error().reason};
  return m_status;
}

Status LineWriter::Finish() {
  if (m_fd < 0) {
    if (m_status.ok()) m_status = Error{"cannot write", m_path, "file is not open"};
    return m_status;
  }
  Flush();
  std::string().swap(m_buffer);
  return m_status;
}

Status LineWriter::StartSync() {
  if (!Finish() || !m_ownsFd) return m_status;
  // Only a start: errors of the writing itself show in the Sync that waits.
  FaultPoint(FaultStep::StartSync);
  (void)::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return m_status;
}

Status LineWriter::Commit() {
  if (!Sync()) return m_status;
  if (!m_ownsFd) {
    m_fd = -1;
    return m_status;
  }
  if (::close(m_fd) != 0 && m_status.ok()) m_status = SystemError("cannot write", m_path);
  m_fd = -1;
  if (m_status.ok()) m_ownsFd = false;  // committed: no longer ours to delete
  return m_status;
}

bool LineWriter::AdoptOwnerAndMode(const struct stat& model) {
  if (m_fd < 0) return false;
  struct stat now {};
  const auto sameOwner = [&] {
    return ::fstat(m_fd, &now) == 0 && now.st_uid == model.st_uid && now.st_gid == model.st_gid;
  };
  // The whole owner where allowed, else at least the group (a user may give
  // a file any group it belongs to); nothing to change for a file that has
  // them already, as a user's own file has. Failures show in the fstat.
  bool same = sameOwner();
  if (!same) {
    if (::fchown(m_fd, model.st_uid, model.st_gid) != 0) (void)::fchown(m_fd, static_cast<uid_t>(-1), model.st_gid);
    same = sameOwner();
  }
  if (now.st_ino != 0) m_id = FileId{static_cast<unsigned long long>(now.st_dev), static_cast<unsigned long long>(now.st_ino)};
  mode_t mode = model.st_mode & 07777;
  // Set-ID bits on a file of another owner would hand that owner's rights
  // to whoever wrote the text.
  if (!same) mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
  // After fchown, which may clear set-ID bits. A file system without
  // permission bits (vfat) keeps its own: nothing to report.
  (void)::fchmod(m_fd, mode);
  return same;
}

bool LineWriter::IsNamedBy(int dirFd, const std::string& name) const {
  if (m_fd < 0) return false;
  FileId mine = m_id;
  if (struct stat info {}; mine.inode == 0) {
    if (::fstat(m_fd, &info) != 0) return false;
    mine = FileId{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
  }
  struct stat there {};
  return ::fstatat(dirFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
         static_cast<unsigned long long>(there.st_dev) == mine.device &&
         static_cast<unsigned long long>(there.st_ino) == mine.inode;
}

bool LineWriter::IsStillAt(const std::string& path) const { return IsNamedBy(AT_FDCWD, path); }

bool LineWriter::IsStillThere() const { return m_folder != nullptr && IsNamedBy(m_folder->fd(), m_name); }

void LineWriter::Release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_ownsFd = false;
  m_folder.reset();
  m_buffer.clear();
}

void LineWriter::Abandon() {
  if (m_ownsFd) {
    // Another program's file may have taken the name meanwhile: that one
    // stays. (A file closed by a failed Commit can no longer be told apart.)
    if (m_folder != nullptr && (m_fd < 0 || IsStillThere())) ::unlinkat(m_folder->fd(), m_name.c_str(), 0);
    if (m_fd >= 0) ::close(m_fd);
  }
  m_fd = -1;
  m_ownsFd = false;
  m_folder.reset();
  m_buffer.clear();
}

}  // namespace lw
