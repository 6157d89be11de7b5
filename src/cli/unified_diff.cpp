#include "cli/unified_diff.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/file_system.h"

namespace lw {
namespace {

constexpr std::string_view NoNewlineMarker = "\n\\ No newline at end of file\n";

// Range: "start,count" of a hunk header; start is 1-based, or the line
// before the hunk when it holds no line of that text.
void WriteRange(std::ostream& out, std::size_t start, std::size_t count) {
  out << (count == 0 ? start : start + 1);
  if (count != 1) out << ',' << count;
}

// CopyChunk: bytes read back from a temporary file at a time.
constexpr std::size_t CopyChunk = 64 * 1024;

std::string TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

Error OutputFailed() { return Error{"cannot write the diff to the output", "", ""}; }

Status WriteAll(int fd, std::string_view bytes, const std::string& dir) {
  if (const int err = WriteFully(fd, bytes); err != 0) {
    return SystemError("cannot write the temporary file of the diff", dir, err);
  }
  return {};
}

}  // namespace

// PendingText: bytes that wait for a hunk or a run to close. They stay in
// memory up to the bound; past it they go to a temporary file, made at the
// first need and kept (emptied) for the next hunk.
class PairedDiffWriter::PendingText {
 public:
  explicit PendingText(std::size_t bound) : m_bound(bound) {}
  ~PendingText() {
    if (m_fd >= 0) ::close(m_fd);
  }
  PendingText(const PendingText&) = delete;
  PendingText& operator=(const PendingText&) = delete;

  Status Append(std::string_view bytes) {
    if (m_memory.size() + bytes.size() <= m_bound) {
      m_memory.append(bytes);
      return {};
    }
    if (Status flushed = Flush(); !flushed) return flushed;
    if (bytes.size() <= m_bound) {
      m_memory.append(bytes);
      return {};
    }
    return WriteAll(m_fd, bytes, m_dir);
  }

  // Drain hands all bytes in order to take, a Status(std::string_view), and
  // leaves the text empty.
  template <typename Take>
  Status Drain(Take take) {
    if (!m_inFile) {
      Status taken = take(std::string_view(m_memory));
      m_memory.clear();
      return taken;
    }
    if (Status flushed = Flush(); !flushed) return flushed;
    if (::lseek(m_fd, 0, SEEK_SET) < 0) return SystemError("cannot read the temporary file of the diff", m_dir);
    std::vector<char> chunk(CopyChunk);
    while (true) {
      const ssize_t n = ::read(m_fd, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return SystemError("cannot read the temporary file of the diff", m_dir);
      if (n == 0) break;
      if (Status taken = take(std::string_view(chunk.data(), static_cast<std::size_t>(n))); !taken) return taken;
    }
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) < 0) {
      return SystemError("cannot empty the temporary file of the diff", m_dir);
    }
    m_inFile = false;
    return {};
  }

 private:
  // Flush moves the bytes in memory to the end of the file.
  Status Flush() {
    if (m_fd < 0) {
      if (Status made = Make(); !made) return made;
    }
    m_inFile = true;
    Status written = WriteAll(m_fd, m_memory, m_dir);
    m_memory.clear();
    return written;
  }

  Status Make() {
    m_dir = TemporaryDirectory();
    std::string path = m_dir + "/linewright-diff.XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return SystemError("cannot create a temporary file for the diff", m_dir);
    // Without a name the file goes when it is closed, however the run ends.
    if (::unlink(path.c_str()) != 0) {
      Error error = SystemError("cannot remove the temporary file of the diff", path);
      ::close(fd);
      return error;
    }
    m_fd = fd;
    return {};
  }

  std::size_t m_bound;
  std::string m_memory;
  int m_fd = -1;
  bool m_inFile = false;  // the file holds the first bytes
  std::string m_dir;      // where the file is, for messages
};

PairedDiffWriter::PairedDiffWriter(std::ostream& out, std::string oldName, std::string newName, std::size_t context,
                                   std::size_t memoryBound)
    : m_out(out),
      m_oldName(std::move(oldName)),
      m_newName(std::move(newName)),
      m_context(context),
      m_hunk(std::make_unique<PendingText>(memoryBound)),
      m_added(std::make_unique<PendingText>(memoryBound)),
      m_recent(context) {}

PairedDiffWriter::~PairedDiffWriter() = default;

void PairedDiffWriter::Add(std::string_view oldLine, std::string_view newLine) {
  if (!m_status) return;
  if (oldLine == newLine) {
    Keep(oldLine);
  } else {
    Change(oldLine, newLine);
  }
  ++m_line;
}

Status PairedDiffWriter::Finish() {
  if (m_status && m_inHunk) CloseHunk();
  // A full disk shows only when the stream's buffer goes out.
  if (m_status && m_headerWritten && !m_out.flush()) Fail(OutputFailed());
  return m_status;
}

void PairedDiffWriter::Keep(std::string_view line) {
  if (!m_inHunk) {
    Remember(line);
    return;
  }
  if (m_inRun) EndRun();
  ++m_unchanged;
  // The first context lines after a change belong to the hunk whatever comes
  // next; the later ones only if another change follows soon enough.
  if (m_unchanged <= m_context) {
    Put(*m_hunk, ' ', line);
    ++m_hunkLines;
  } else {
    Remember(line);
  }
  if (m_unchanged > 2 * m_context) CloseHunk();
}

void PairedDiffWriter::Change(std::string_view oldLine, std::string_view newLine) {
  if (!m_inHunk) {
    m_inHunk = true;
    m_hunkStart = m_line - m_recentCount;
    m_hunkLines = 0;
  }
  if (!m_inRun) TakeRemembered();
  m_inRun = true;
  m_unchanged = 0;
  Put(*m_hunk, '-', oldLine);
  Put(*m_added, '+', newLine);
  ++m_hunkLines;
}

void PairedDiffWriter::Put(PendingText& text, char prefix, std::string_view line) {
  if (!m_status) return;
  Status put = text.Append(std::string_view(&prefix, 1));
  if (put) put = text.Append(line);
  if (put && (line.empty() || line.back() != '\n')) put = text.Append(NoNewlineMarker);
  if (!put) Fail(std::move(put));
}

void PairedDiffWriter::Remember(std::string_view line) {
  if (m_context == 0) return;
  if (m_recentCount < m_context) {
    m_recent[(m_recentFirst + m_recentCount) % m_context].assign(line);
    ++m_recentCount;
  } else {
    m_recent[m_recentFirst].assign(line);
    m_recentFirst = (m_recentFirst + 1) % m_context;
  }
}

void PairedDiffWriter::TakeRemembered() {
  for (std::size_t i = 0; i < m_recentCount; ++i) Put(*m_hunk, ' ', m_recent[(m_recentFirst + i) % m_context]);
  m_hunkLines += m_recentCount;
  m_recentFirst = 0;
  m_recentCount = 0;
}

void PairedDiffWriter::EndRun() {
  m_inRun = false;
  if (!m_status) return;
  if (Status moved = m_added->Drain([this](std::string_view bytes) { return m_hunk->Append(bytes); }); !moved) {
    Fail(std::move(moved));
  }
}

void PairedDiffWriter::CloseHunk() {
  if (m_inRun) EndRun();
  m_inHunk = false;
  if (!m_status) return;
  if (!m_headerWritten) {
    m_out << "--- " << m_oldName << "\n+++ " << m_newName << "\n";
    m_headerWritten = true;
  }
  // Lines pair one to one, so both texts have the same lines in a hunk.
  m_out << "@@ -";
  WriteRange(m_out, m_hunkStart, m_hunkLines);
  m_out << " +";
  WriteRange(m_out, m_hunkStart, m_hunkLines);
  m_out << " @@\n";
  Status copied = m_hunk->Drain([this](std::string_view bytes) -> Status {
    m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return m_out ? Status() : Status(OutputFailed());
  });
  if (!copied) Fail(std::move(copied));
}

void PairedDiffWriter::Fail(Status status) {
  if (m_status) m_status = std::move(status);
}

}  // namespace lw
