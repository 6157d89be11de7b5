#pragma once

// The unified diff of `linewright format --diff`.
//
// Formatting never adds or removes lines: line i of the formatted text is
// line i of the source, re-indented. Old and new lines therefore pair one to
// one, and the diff is written as the lines come, in memory that does not
// grow with the file.

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lw {

// PairedDiffWriter writes a unified diff of two texts whose lines pair one to
// one (line i of the new text stands for line i of the old one, as formatting
// leaves them), pair by pair as the lines come, without holding either text.
//
// Lines are compared as whole byte strings including their ends, so a line
// whose only change is its end shows as changed. The output: "--- oldName"
// and "+++ newName" before the first hunk (nothing at all when no line
// differs), "@@ -a,b +a,b @@" hunks with up to context unchanged lines around
// the changes, changes at most 2 * context unchanged lines apart in one hunk,
// and within a run of changed lines first the old lines, then the new ones.
// A line without "\n" at its end is followed by
// "\n\ No newline at end of file".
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
  std::size_t m_line = 0;        // index of the next line
  bool m_inHunk = false;
  bool m_inRun = false;          // the last line changed
  std::size_t m_hunkStart = 0;   // index of the hunk's first line
  std::size_t m_hunkLines = 0;   // lines of each text in the hunk so far
  std::size_t m_unchanged = 0;   // unchanged lines since the hunk's last change
  bool m_headerWritten = false;  // "---" and "+++" are out
  Status m_status;
};

}  // namespace lw
