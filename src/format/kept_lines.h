#pragma once

// The lines a formatting pass leaves as they came in.
//
// Formatting switched off: a comment line (nothing but the comment, its
// marker ' or Rem) that reads "linewright: off", any letter case, blanks
// around the words free, anything after a blank following it, switches
// formatting off for the lines after it; one that reads "linewright: on"
// switches it on again. The two comment lines themselves are formatted as
// any comment line; the lines between them go out byte for byte (their
// blanks and their line ends too). An off in a region that is off
// changes nothing, the first on ends the region, and an off that no on
// follows runs to the end of the file. The engine follows every line all the
// same, so the lines after the region stand where they would have stood
// and nesting errors in it are found.
//
// Line ranges: a pass given ranges formats only the lines in them (from 1,
// both ends included), each to its line of the whole file's formatting; the
// others go out as they came in, line ends too.

#include <cstddef>
#include <vector>

#include "format/split_code_line.h"

namespace lw {

enum class FormattingSwitch { None, Off, On };

// SwitchOf: what a split line says to formatting.
FormattingSwitch SwitchOf(const CodeLine& line);

struct LineRange {
  std::size_t first = 0;  // from 1
  std::size_t last = 0;   // from first

  friend bool operator==(const LineRange&, const LineRange&) = default;
};
using LineRanges = std::vector<LineRange>;

// InRanges: line is in one of ranges.
bool InRanges(const LineRanges& ranges, std::size_t line);

// KeptLines follows the lines of one pass, in order.
class KeptLines {
 public:
  // only: the ranges to format (null: every line); owned by the caller,
  // alive for the pass.
  explicit KeptLines(const LineRanges* only = nullptr) : m_only(only) {}

  // Keep: the line number (from 1, each once, in order), split, goes out as
  // it came in.
  bool Keep(std::size_t number, const CodeLine& line) {
    if (line.code.empty() && !line.comment.empty()) {
      const FormattingSwitch change = SwitchOf(line);
      if (change == FormattingSwitch::Off && !m_off) {
        m_off = true;
        return OutOfRange(number);
      }
      if (change == FormattingSwitch::On) m_off = false;
    }
    return m_off || OutOfRange(number);
  }

 private:
  bool OutOfRange(std::size_t number) const { return m_only != nullptr && !InRanges(*m_only, number); }

  const LineRanges* m_only;
  bool m_off = false;
};

}  // namespace lw
