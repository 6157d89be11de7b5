#include "format/indent_line.h"

#include "common/text.h"

namespace lw {
namespace {

void AppendSpaces(std::string& out, long count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
}

}  // namespace

void IndentLine(std::string_view line, int width, IndentState& state, std::string& out) {
  SplitCodeLine(line, state.split);
  const CodeLine& split = state.split;
  const long step = width > 0 ? width : 0;

  const LinePlacement place = PlaceLine(split, state.level, state.engine);
  state.level = place.levelAfter;

  out.clear();
  AppendSpaces(out, step * place.depth);
  const std::size_t indent = out.size();
  out.append(split.code);

  if (!split.comment.empty() && !split.code.empty()) {
    // The comment starts in the column after the next multiple of 4.
    out.append(4 - out.size() % 4, ' ');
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
