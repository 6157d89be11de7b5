#pragma once

// Positions in a document as the protocol gives them: a line (from 0) and a
// column counted in UTF-16 code units (the protocol's default) or in bytes
// of UTF-8 (when the client offers "utf-8"). Documents are held as UTF-8
// bytes; these functions turn columns into byte offsets and back.
//
// Lines end at CR LF, a lone LF or a lone CR, as the protocol and the
// formatter's line reader both count them. A line's text never includes its
// end. Columns past the end of a line mean its end; a column inside a
// character (the second half of a surrogate pair) means that character's
// start, so that an edit never splits a character.

#include <cstddef>
#include <string_view>
#include <vector>

namespace lw::lsp {

enum class PositionEncoding { Utf16, Utf8 };

struct Position {
  std::size_t line = 0;
  std::size_t character = 0;
  bool operator==(const Position&) const = default;
};

// LineIndex: where each line of a text starts, and where its text ends.
class LineIndex {
 public:
  LineIndex() = default;
  explicit LineIndex(std::string_view text) { Rebuild(text); }
  void Rebuild(std::string_view text);

  // LineCount: lines of the text; a text that ends with a line end has an
  // empty last line after it (the protocol's count), an empty text one line.
  std::size_t LineCount() const { return m_starts.size(); }
  std::size_t LineStart(std::size_t line) const { return m_starts[line]; }
  // LineEnd: the offset just after the line's text, before its line end.
  std::size_t LineEnd(std::size_t line) const { return m_ends[line]; }
  std::string_view Line(std::string_view text, std::size_t line) const {
    return text.substr(m_starts[line], m_ends[line] - m_starts[line]);
  }

 private:
  std::vector<std::size_t> m_starts;
  std::vector<std::size_t> m_ends;
};

// ColumnToByte: the byte offset within line of column (in encoding),
// clamped to the line's length and moved back to the start of a character.
std::size_t ColumnToByte(std::string_view line, std::size_t column, PositionEncoding encoding);

// ByteToColumn: the column (in encoding) of byte offset within line; an
// offset inside a character counts as its start.
std::size_t ByteToColumn(std::string_view line, std::size_t offset, PositionEncoding encoding);

// OffsetOf: the byte offset in text of position (a line past the last means
// the end of the text).
std::size_t OffsetOf(std::string_view text, const LineIndex& index, Position position, PositionEncoding encoding);

}  // namespace lw::lsp
