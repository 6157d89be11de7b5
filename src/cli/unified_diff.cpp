#include "cli/unified_diff.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace lw {
namespace {

// Script collects edits and keeps the positions of both texts, so that every
// edit also knows where it stands in the other text.
class Script {
 public:
  void Keep() { Push(EditKind::Keep, m_old++, m_new++); }
  void Remove() { Push(EditKind::Remove, m_old++, m_new); }
  void Insert() { Push(EditKind::Insert, m_old, m_new++); }
  std::vector<Edit> Take() { return std::move(m_edits); }

 private:
  void Push(EditKind kind, std::size_t oldIndex, std::size_t newIndex) {
    m_edits.push_back(Edit{kind, oldIndex, newIndex});
  }
  std::vector<Edit> m_edits;
  std::size_t m_old = 0;
  std::size_t m_new = 0;
};

// Step: one move found by the backtracking, in the middle part's coordinates.
enum class Step { Diagonal, Down, Right };

// ShortestMiddle finds a shortest edit script for a[0..n) against b[0..m)
// with Myers' greedy algorithm, keeping the frontier of every round for the
// way back. Returns false when more than maxEdits edits are needed.
bool ShortestMiddle(const std::string* a, std::size_t n, const std::string* b, std::size_t m, std::size_t maxEdits,
                    std::vector<Step>& steps) {
  const long max = static_cast<long>(n + m);
  const long offset = max + 1;
  std::vector<long> v(static_cast<std::size_t>(2 * max + 3), 0);
  std::vector<std::vector<long>> trace;  // trace[d]: v over k = -d..d before round d
  auto at = [&](long k) -> long& { return v[static_cast<std::size_t>(k + offset)]; };

  long found = -1;
  for (long d = 0; d <= max; ++d) {
    if (static_cast<std::size_t>(d) > maxEdits) return false;
    trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    for (long k = -d; k <= d; k += 2) {
      long x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
      long y = x - k;
      while (x < static_cast<long>(n) && y < static_cast<long>(m) &&
             a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
      }
      at(k) = x;
      if (x >= static_cast<long>(n) && y >= static_cast<long>(m)) {
        found = d;
        break;
      }
    }
    if (found >= 0) break;
  }

  // Walk back from (n, m) to (0, 0), collecting moves in reverse.
  long x = static_cast<long>(n);
  long y = static_cast<long>(m);
  for (long d = found; d >= 0; --d) {
    const std::vector<long>& round = trace[static_cast<std::size_t>(d)];
    auto prev = [&](long k) { return round[static_cast<std::size_t>(k + d)]; };
    const long k = x - y;
    const long prevK = (k == -d || (k != d && prev(k - 1) < prev(k + 1))) ? k + 1 : k - 1;
    const long prevX = d == 0 ? 0 : prev(prevK);
    const long prevY = d == 0 ? 0 : prevX - prevK;
    while (x > prevX && y > prevY) {
      steps.push_back(Step::Diagonal);
      --x;
      --y;
    }
    if (d > 0) steps.push_back(x == prevX ? Step::Down : Step::Right);
    x = prevX;
    y = prevY;
  }
  std::reverse(steps.begin(), steps.end());
  return true;
}

constexpr std::string_view NoNewlineMarker = "\n\\ No newline at end of file\n";

void WriteLine(std::ostream& out, char prefix, const std::string& line) {
  out << prefix << line;
  if (line.empty() || line.back() != '\n') out << "\n\\ No newline at end of file\n";
}

// Range: "start,count" of a hunk header; start is 1-based, or the line
// before the hunk when it holds no line of that text.
void WriteRange(std::ostream& out, std::size_t start, std::size_t count) {
  out << (count == 0 ? start : start + 1);
  if (count != 1) out << ',' << count;
}

}  // namespace

std::vector<Edit> DiffLines(const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines,
                            std::size_t maxEdits) {
  std::size_t head = 0;
  while (head < oldLines.size() && head < newLines.size() && oldLines[head] == newLines[head]) ++head;
  std::size_t tail = 0;
  while (tail < oldLines.size() - head && tail < newLines.size() - head &&
         oldLines[oldLines.size() - 1 - tail] == newLines[newLines.size() - 1 - tail]) {
    ++tail;
  }
  const std::size_t n = oldLines.size() - head - tail;
  const std::size_t m = newLines.size() - head - tail;

  Script script;
  for (std::size_t i = 0; i < head; ++i) script.Keep();
  std::vector<Step> steps;
  if (n > 0 || m > 0) {
    if (ShortestMiddle(oldLines.data() + head, n, newLines.data() + head, m, maxEdits, steps)) {
      for (Step step : steps) {
        if (step == Step::Diagonal) script.Keep();
        if (step == Step::Right) script.Remove();
        if (step == Step::Down) script.Insert();
      }
    } else {
      // Too many edits for the exact search: pair lines by position.
      const std::size_t both = std::min(n, m);
      for (std::size_t i = 0; i < both; ++i) {
        if (oldLines[head + i] == newLines[head + i]) {
          script.Keep();
        } else {
          script.Remove();
          script.Insert();
        }
      }
      for (std::size_t i = both; i < n; ++i) script.Remove();
      for (std::size_t i = both; i < m; ++i) script.Insert();
    }
  }
  for (std::size_t i = 0; i < tail; ++i) script.Keep();
  return script.Take();
}

void WriteUnifiedDiff(std::ostream& out, std::string_view oldName, std::string_view newName,
                      const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines,
                      std::size_t context) {
  const std::vector<Edit> edits = DiffLines(oldLines, newLines);
  const std::size_t count = edits.size();
  auto isKeep = [&](std::size_t i) { return edits[i].kind == EditKind::Keep; };

  bool headerWritten = false;
  std::size_t i = 0;
  while (i < count) {
    while (i < count && isKeep(i)) ++i;
    if (i == count) break;
    const std::size_t start = i >= context ? i - context : 0;
    // Extend the hunk over later changes closer than two contexts.
    std::size_t j = i;
    std::size_t lastChangeEnd = i;
    while (true) {
      while (j < count && !isKeep(j)) ++j;
      lastChangeEnd = j;
      std::size_t k = j;
      while (k < count && isKeep(k)) ++k;
      if (k < count && k - j <= 2 * context) {
        j = k;
        continue;
      }
      break;
    }
    const std::size_t end = std::min(count, lastChangeEnd + context);

    if (!headerWritten) {
      out << "--- " << oldName << "\n+++ " << newName << "\n";
      headerWritten = true;
    }
    std::size_t oldCount = 0;
    std::size_t newCount = 0;
    for (std::size_t e = start; e < end; ++e) {
      if (edits[e].kind != EditKind::Insert) ++oldCount;
      if (edits[e].kind != EditKind::Remove) ++newCount;
    }
    out << "@@ -";
    WriteRange(out, edits[start].oldIndex, oldCount);
    out << " +";
    WriteRange(out, edits[start].newIndex, newCount);
    out << " @@\n";

    // Within a run of changes the removed lines come first, then the new ones.
    std::size_t e = start;
    while (e < end) {
      if (edits[e].kind == EditKind::Keep) {
        WriteLine(out, ' ', oldLines[edits[e].oldIndex]);
        ++e;
        continue;
      }
      std::size_t runEnd = e;
      while (runEnd < end && edits[runEnd].kind != EditKind::Keep) ++runEnd;
      for (std::size_t r = e; r < runEnd; ++r) {
        if (edits[r].kind == EditKind::Remove) WriteLine(out, '-', oldLines[edits[r].oldIndex]);
      }
      for (std::size_t r = e; r < runEnd; ++r) {
        if (edits[r].kind == EditKind::Insert) WriteLine(out, '+', newLines[edits[r].newIndex]);
      }
      e = runEnd;
    }
    i = end;
  }
}

namespace {

// CopyChunk: bytes read back from a temporary file at a time.
constexpr std::size_t CopyChunk = 64 * 1024;

std::string TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

Error OutputFailed() { return Error{"cannot write the diff to the output", "", ""}; }

Status WriteAll(int fd, std::string_view bytes, const std::string& dir) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError("cannot write the temporary file of the diff", dir);
    bytes.remove_prefix(static_cast<std::size_t>(n));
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
