#include "lsp/positions.h"

#include <cstring>

namespace lw::lsp {
namespace {

// SequenceLength: the bytes of the UTF-8 character that starts with lead
// (1 for a byte that starts none: the text is checked UTF-8, so only a
// continuation byte reached by a bad offset).
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

void LineIndex::Rebuild(std::string_view text) {
  m_starts.clear();
  m_ends.clear();
  m_starts.push_back(0);
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t pos = 0;
  while (pos < size) {
    // The next CR or LF; memchr for each keeps long lines fast.
    const void* lf = std::memchr(data + pos, '\n', size - pos);
    const std::size_t lfAt = lf == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
    const void* cr = std::memchr(data + pos, '\r', lfAt - pos);
    const std::size_t at = cr == nullptr ? lfAt : static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    if (at == size) break;
    m_ends.push_back(at);
    pos = at + 1;
    if (data[at] == '\r' && pos < size && data[pos] == '\n') ++pos;
    m_starts.push_back(pos);
  }
  m_ends.push_back(size);
}

std::size_t ColumnToByte(std::string_view line, std::size_t column, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf8) {
    std::size_t offset = column < line.size() ? column : line.size();
    while (offset > 0 && offset < line.size() && IsContinuation(static_cast<unsigned char>(line[offset]))) --offset;
    return offset;
  }
  std::size_t units = 0;
  std::size_t offset = 0;
  while (offset < line.size()) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(line[offset]));
    const std::size_t width = length == 4 ? 2 : 1;  // a surrogate pair beyond the basic plane
    if (units + width > column) break;
    units += width;
    offset += length;
  }
  return offset < line.size() ? offset : line.size();
}

std::size_t ByteToColumn(std::string_view line, std::size_t offset, PositionEncoding encoding) {
  if (offset > line.size()) offset = line.size();
  if (encoding == PositionEncoding::Utf8) {
    while (offset > 0 && offset < line.size() && IsContinuation(static_cast<unsigned char>(line[offset]))) --offset;
    return offset;
  }
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < offset) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(line[at]));
    if (at + length > offset) break;
    units += length == 4 ? 2 : 1;
    at += length;
  }
  return units;
}

std::size_t OffsetOf(std::string_view text, const LineIndex& index, Position position, PositionEncoding encoding) {
  if (position.line >= index.LineCount()) return text.size();
  const std::string_view line = index.Line(text, position.line);
  return index.LineStart(position.line) + ColumnToByte(line, position.character, encoding);
}

}  // namespace lw::lsp
