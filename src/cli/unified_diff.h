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
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace lw
