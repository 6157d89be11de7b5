#pragma once

// Formatting a document as edits. The engine re-indents every line exactly
// as `format --stdin` does (FormatLines over the whole text, in the style of
// the document's folder); each changed stretch of blanks of a line becomes
// one edit, so that applying the edits gives each line its formatted text
// while the line ends, and everything but blanks, stay as they are.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "format/format_style.h"
#include "lsp/positions.h"

namespace lw::lsp {

// BlankEdit: bytes [from, to) of a line become text (blanks).
struct BlankEdit {
  std::size_t line = 0;  // from 0
  std::size_t from = 0;
  std::size_t to = 0;
  std::string text;
};

// BlankEdits appends to edits the stretches in which formatted differs from
// original, line being their line. Both are expected to differ in blanks and
// tabs only; should they differ otherwise, the rest of the line from the
// first such byte is one edit, so that the edits always give formatted.
void BlankEdits(std::size_t line, std::string_view original, std::string_view formatted, std::vector<BlankEdit>& edits);

// LineSpan: the lines from first to last (from 0, both included).
struct LineSpan {
  std::size_t first = 0;
  std::size_t last = 0;
};

// EditReceiver takes the edits of a pass as they are made, one line's at a
// time; line is that line's text, in which their offsets count.
class EditReceiver {
 public:
  virtual ~EditReceiver() = default;
  virtual void Edits(std::string_view line, const std::vector<BlankEdit>& edits) = 0;
  // Indentation: the one edit of a line (number, from 0) whose indentation
  // alone changes, most lines' edit: its first to bytes, all blanks, become
  // blanks. Passed on to Edits unless a receiver takes it faster.
  virtual void Indentation(std::string_view line, std::size_t number, std::size_t to, std::string_view blanks) {
    Edits(line, {BlankEdit{number, 0, to, std::string(blanks)}});
  }
};

// NestingProblem: one nesting error of a pass, on the line (from 0) format
// reports it at, with the engine's words for what does not balance.
struct NestingProblem {
  std::size_t line = 0;
  std::string message;
};

// FormattingPass runs the engine over the whole of text in style as format
// --stdin does; the edits of every line go to receiver (none when it is
// null). Returns the nesting errors, in line order. Fails for text with a
// NUL byte (not a text file), naming the line.
Result<std::vector<NestingProblem>> FormattingPass(std::string_view text, const LineIndex& lines,
                                                   const FormatStyle& style, EditReceiver* receiver);

// FormattingEdits: the edits that format the lines of spans (all lines when
// spans is empty) as the whole text formats them in style. Lines after the
// last span are not read. Fails as FormattingPass.
Result<std::vector<BlankEdit>> FormattingEdits(std::string_view text, const LineIndex& lines, const FormatStyle& style,
                                               const std::vector<LineSpan>& spans = {});

// OnTypeEdits: the edits after the user ended line `ended` with a line end:
// that line re-indented, and the line after it given the indentation its
// code will have; a blank line after it gets the indentation a plain
// statement would have there.
Result<std::vector<BlankEdit>> OnTypeEdits(std::string_view text, const LineIndex& lines, const FormatStyle& style,
                                           std::size_t ended);

// ClosesBlockTyped: the text of line up to column (bytes) is a statement that
// closes or divides a block and was just completed by its last letter ("End
// If", "Next", "Loop", "Case", ...), letter case and blanks between words
// aside.
bool ClosesBlockTyped(std::string_view line, std::size_t column);

// OnTypeTriggers: the characters that end the words ClosesBlockTyped knows.
std::string_view OnTypeTriggers();

}  // namespace lw::lsp
