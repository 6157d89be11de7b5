#include "platform/line_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lw {

// State: m_ownsFd marks a file made by Create that is not yet committed. It
// stays set after a failed Commit (when m_fd is already closed), so that
// Abandon still deletes the file; a successful Commit clears it.

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

LineWriter::~LineWriter() { Abandon(); }

Status LineWriter::Create(const std::string& path) {
  Abandon();
  m_path = path;
  m_status = Status();
  // 0666: the process's umask decides the final permissions, as for any new file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    m_status = SystemError("cannot create", path);
    return m_status;
  }
  m_fd = fd;
  m_ownsFd = true;
  m_buffer.clear();
  m_buffer.reserve(kBufferSize);
  return {};
}

void LineWriter::OpenFd(int fd, std::string name) {
  Abandon();
  m_fd = fd;
  m_ownsFd = false;
  m_path = std::move(name);
  m_status = Status();
  m_buffer.clear();
  m_buffer.reserve(kBufferSize);
}

namespace {

// WriteAll writes every byte, retrying after signals; returns 0 or the errno.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return EIO;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return 0;
}

}  // namespace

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
      if (const int err = WriteAll(m_fd, bytes.data(), bytes.size()); err != 0) {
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
  if (const int err = WriteAll(m_fd, m_buffer.data(), m_buffer.size()); err != 0) {
    m_status = SystemError("cannot write", m_path, err);
  }
  m_buffer.clear();
}

Status LineWriter::Commit() {
  if (m_fd < 0) {
    if (m_status.ok()) m_status = Error{"cannot write", m_path, "file is not open"};
    return m_status;
  }
  Flush();
  if (!m_ownsFd) {
    m_fd = -1;
    return m_status;
  }
  // Synced before closing: a rename that follows must never expose a file
  // whose blocks are not on the disk yet.
  if (m_status.ok() && ::fsync(m_fd) != 0) m_status = SystemError("cannot write", m_path);
  if (::close(m_fd) != 0 && m_status.ok()) m_status = SystemError("cannot write", m_path);
  m_fd = -1;
  if (m_status.ok()) m_ownsFd = false;  // committed: no longer ours to delete
  return m_status;
}

void LineWriter::Abandon() {
  if (m_ownsFd) {
    if (m_fd >= 0) ::close(m_fd);
    ::unlink(m_path.c_str());
  }
  m_fd = -1;
  m_ownsFd = false;
  m_buffer.clear();
}

}  // namespace lw
