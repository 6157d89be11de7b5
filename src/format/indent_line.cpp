#include "format/indent_line.h"

#include "common/text.h"

namespace lw {
namespace {

void AppendSpaces(std::string& out, long count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
}

// CommentColumnAfter: the column (from 0) an end-of-line comment starts in,
// after code that ends at codeEnd; source is where it stood in the line.
// Always at least one blank after the code.
std::size_t CommentColumnAfter(std::size_t codeEnd, std::size_t source, const FormatStyle& style) {
  const std::size_t afterCode = codeEnd + 4 - codeEnd % 4;  // the next multiple of 4
  if (style.commentColumn == KeepCommentColumn) return source > codeEnd ? source : afterCode;
  if (style.commentColumn >= MinCommentColumn) {
    const auto column = static_cast<std::size_t>(style.commentColumn - 1);
    return column > codeEnd ? column : codeEnd + 1;
  }
  return afterCode;
}

}  // namespace

void IndentLine(std::string_view line, const FormatStyle& style, IndentState& state, std::string& out) {
  SplitCodeLine(line, state.split);
  const CodeLine& split = state.split;
  const long step = style.indent > 0 ? style.indent : 0;

  const LinePlacement place = PlaceLine(split, state.level, style, state.engine);
  state.level = place.levelAfter;

  out.clear();
  AppendSpaces(out, step * place.depth);
  const std::size_t indent = out.size();
  out.append(split.code);

  if (!split.comment.empty() && !split.code.empty()) {
    out.append(CommentColumnAfter(out.size(), static_cast<std::size_t>(split.comment.data() - line.data()), style) -
                   out.size(),
               ' ');
  }
  out.append(split.comment);

  // Blank lines and numbered lines go flush left. Only the indentation can
  // stand before the code or the comment, so the line needs no scan.
  if (split.code.empty()) {
    if (split.comment.empty()) out.clear();
  } else if (IsDigit(split.code.front())) {
    out.erase(0, indent);
  }
}

}  // namespace lw
