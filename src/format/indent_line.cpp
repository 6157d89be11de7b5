#include "format/indent_line.h"

#include "common/text.h"

namespace lw {
namespace {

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

  // Numbered lines go flush left (the later line of "x = 1 + _" is no
  // numbered line, whatever it starts with).
  const bool numbered = !split.code.empty() && IsDigit(split.code.front()) && !place.continues;
  const std::size_t indentation = place.depth > 0 ? static_cast<std::size_t>(step * place.depth) : 0;
  out.clear();
  if (!numbered) out.append(indentation, ' ');
  out.append(split.code);

  if (!split.comment.empty() && !split.code.empty()) {
    const std::size_t codeEnd = out.size();
    std::size_t column;
    if (style.commentColumn == CommentAfterCode) {
      // The next multiple of 4 counted as if the line stood indented, as
      // numbered lines have always had it.
      const std::size_t counted = codeEnd + (numbered ? indentation : 0);
      column = codeEnd + 4 - counted % 4;
    } else {
      column = CommentColumnAfter(codeEnd, static_cast<std::size_t>(split.comment.data() - line.data()), style);
    }
    out.append(column - codeEnd, ' ');
  }
  out.append(split.comment);
  if (split.code.empty() && split.comment.empty()) out.clear();  // blank lines are empty
}

}  // namespace lw
