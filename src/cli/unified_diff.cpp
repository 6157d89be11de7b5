#include "cli/unified_diff.h"

#include <algorithm>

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

}  // namespace lw
