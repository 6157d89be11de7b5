#pragma once

// A small line diff and its unified-diff output, for `linewright format --diff`.
//
// Lines are compared as whole byte strings including their line ends, so a
// line whose only change is its end (LF becoming CRLF) shows as changed.
// DiffLines finds a shortest edit script (Myers' greedy algorithm) after the
// common head and tail are set aside. Its memory grows with the square of the
// number of edits; past a limit it pairs the remaining lines by position
// instead, which for re-indented text (same line count, line i stays line i)
// is the natural pairing anyway.

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lw {

enum class EditKind { Keep, Remove, Insert };

// Edit: one step of an edit script. Keep names a line of both texts, Remove a
// line of the old text (oldIndex), Insert a line of the new one (newIndex).
struct Edit {
  EditKind kind = EditKind::Keep;
  std::size_t oldIndex = 0;
  std::size_t newIndex = 0;
};

// DiffLines returns an edit script that turns oldLines into newLines, in order
// of the texts. maxEdits bounds the exact search (see above).
std::vector<Edit> DiffLines(const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines,
                            std::size_t maxEdits = 2000);

// WriteUnifiedDiff writes the differences as a unified diff with context lines
// of context: the headers "--- oldName" and "+++ newName", then "@@" hunks.
// Each line is written with its own end; a line without "\n" at its end is
// followed by "\n\ No newline at end of file". Writes nothing when the texts
// are equal.
void WriteUnifiedDiff(std::ostream& out, std::string_view oldName, std::string_view newName,
                      const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines,
                      std::size_t context = 3);

// PairedDiffWriter writes a unified diff of two texts whose lines pair one to
// one (line i of the new text stands for line i of the old one, as formatting
// leaves them), pair by pair as the lines come, without holding either text.
//
// Lines are compared as whole byte strings including their ends, so a line
// whose only change is its end shows as changed. The output is that of
// WriteUnifiedDiff for this pairing: "--- oldName" and "+++ newName" before
// the first hunk (nothing at all when no line differs), "@@ -a,b +a,b @@"
// hunks with up to context unchanged lines around the changes, changes at
// most 2 * context unchanged lines apart in one hunk, and within a run of
// changed lines first the old lines, then the new ones. A line without "\n"
// at its end is followed by "\n\ No newline at end of file".
//
// Memory: a hunk's header needs its line count, and a run's new lines come
// after all its old ones, so the hunk's text and the run's new lines wait
// until they close: each up to memoryBound bytes in memory, beyond that in an
// unnamed temporary file in $TMPDIR (else /tmp). Besides, the writer keeps
// the last context unchanged lines. Memory depends neither on the length of
// the texts nor on that of a hunk.
//
// Failures: a temporary file that cannot be made, written or read back, or a
// failing out, stops the writer; later calls do nothing and status() says
// what failed. Hunks written before stay written.
class PairedDiffWriter {
 public:
  static constexpr std::size_t DefaultMemoryBound = std::size_t{1} << 20;

  PairedDiffWriter(std::ostream& out, std::string oldName, std::string newName, std::size_t context = 3,
                   std::size_t memoryBound = DefaultMemoryBound);
  ~PairedDiffWriter();
  PairedDiffWriter(const PairedDiffWriter&) = delete;
  PairedDiffWriter& operator=(const PairedDiffWriter&) = delete;

  // Add takes the next line of each text, each with its own end (a last line
  // may have none).
  void Add(std::string_view oldLine, std::string_view newLine);
  // Finish writes the hunk still open and flushes out, after the last Add;
  // returns status().
  Status Finish();
  const Status& status() const { return m_status; }

 private:
  class PendingText;

  void Keep(std::string_view line);
  void Change(std::string_view oldLine, std::string_view newLine);
  void Put(PendingText& text, char prefix, std::string_view line);
  void Remember(std::string_view line);
  void TakeRemembered();
  void EndRun();
  void CloseHunk();
  void Fail(Status status);

  std::ostream& m_out;
  std::string m_oldName;
  std::string m_newName;
  std::size_t m_context;
  std::unique_ptr<PendingText> m_hunk;   // the open hunk's lines but the run's new ones
  std::unique_ptr<PendingText> m_added;  // the new lines of the current run
  std::vector<std::string> m_recent;     // ring of the last unchanged lines not in a hunk
  std::size_t m_recentFirst = 0;
  std::size_t m_recentCount = 0;
  std::size_t m_line = 0;  // index of the next line
  bool m_inHunk = false;
  bool m_inRun = false;          // the last line changed
  std::size_t m_hunkStart = 0;   // index of the hunk's first line
  std::size_t m_hunkLines = 0;   // lines of each text in the hunk so far
  std::size_t m_unchanged = 0;   // unchanged lines since the hunk's last change
  bool m_headerWritten = false;
  Status m_status;
};

}  // namespace lw
