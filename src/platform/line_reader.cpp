#include "platform/line_reader.h"

#include "common/byte_search.h"
#include "platform/file_system.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lw {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";
constexpr std::string_view kCr = "\r";
constexpr std::string_view kNoEnd = "";

// FindLineEnd returns the first CR or LF in [begin, end), or end.
const char* FindLineEnd(const char* begin, const char* end) { return FindAnyOf<'\r', '\n'>(begin, end); }

}  // namespace

LineReader::~LineReader() { Close(); }

Status LineReader::Open(const std::string& path) {
  Close();
  m_path = path;
  auto fd = OpenRegularFile(path);
  if (!fd) {
    m_status = fd.error();
    return m_status;
  }
  m_fd = fd.value();
  m_ownsFd = true;
  return {};
}

void LineReader::OpenFd(int fd, std::string name) {
  Close();
  m_fd = fd;
  m_ownsFd = false;
  m_path = std::move(name);
}

void LineReader::Adopt(int fd, std::string name) {
  OpenFd(fd, std::move(name));
  m_ownsFd = true;
}

void LineReader::OpenText(std::string_view text, std::string name) {
  Close();
  m_path = std::move(name);
  // The whole text is one fill, after which the input ends.
  m_eof = true;
  Take(text.data(), text.size());
}

bool LineReader::Take(const char* data, std::size_t size) {
  // The whole fill is checked at once: a file with a NUL byte is refused before
  // any line of this fill is handed out.
  if (size != 0 && std::memchr(data, '\0', size) != nullptr) {
    m_status = Error{"cannot read", m_path, "not a text file"};
    return false;
  }
  m_data = data;
  m_end = size;
  m_bytesRead += size;
  return true;
}

void LineReader::Close() {
  if (m_fd >= 0 && m_ownsFd) ::close(m_fd);
  m_fd = -1;
  m_ownsFd = false;
  m_data = nullptr;
  m_pos = 0;
  m_end = 0;
  m_eof = false;
  m_lastEnd = kNoEnd;
  m_bytesRead = 0;
  m_status = Status();
}

bool LineReader::Fill() {
  m_pos = 0;
  m_end = 0;
  if (m_eof || m_fd < 0 || !m_status.ok()) return false;
  if (m_buffer.size() != m_bufferSize) m_buffer.resize(m_bufferSize);
  ssize_t got;
  do {
    got = ::read(m_fd, m_buffer.data(), m_buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    m_status = SystemError("cannot read", m_path);
    return false;
  }
  if (got == 0) {
    m_eof = true;
    return false;
  }
  return Take(m_buffer.data(), static_cast<std::size_t>(got));
}

bool LineReader::Next(std::string_view& line) {
  if (!m_status.ok()) return false;
  // spanning: the line began in an earlier fill and its start is in m_line.
  bool spanning = false;
  m_line.clear();
  while (true) {
    if (m_pos == m_end && !Fill()) {
      if (!m_status.ok() || !spanning) return false;
      line = m_line;  // a last line without an end
      m_lastEnd = kNoEnd;
      return true;
    }
    const char* begin = m_data + m_pos;
    const char* stop = m_data + m_end;
    const char* found = FindLineEnd(begin, stop);
    const std::size_t length = static_cast<std::size_t>(found - begin);
    if (found == stop) {
      m_line.append(begin, length);
      spanning = true;
      m_pos = m_end;
      continue;
    }
    if (*found == '\r' && found + 1 == stop) {
      // A CR closes the fill: whether an LF follows is known only after the
      // next fill, which overwrites the buffer, so the text moves to m_line.
      m_line.append(begin, length);
      m_pos = m_end;
      const bool more = Fill();
      if (!m_status.ok()) return false;
      if (more && m_data[0] == '\n') {
        m_pos = 1;
        m_lastEnd = kCrLf;
      } else {
        m_lastEnd = kCr;
      }
      line = m_line;
      return true;
    }
    if (*found == '\n') {
      m_lastEnd = kLf;
      m_pos += length + 1;
    } else if (found[1] == '\n') {
      m_lastEnd = kCrLf;
      m_pos += length + 2;
    } else {
      m_lastEnd = kCr;
      m_pos += length + 1;
    }
    if (spanning) {
      m_line.append(begin, length);
      line = m_line;
    } else {
      line = std::string_view(begin, length);
    }
    return true;
  }
}

}  // namespace lw
