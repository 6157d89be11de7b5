#include "format/format_style.h"

namespace lw {

std::string StyleProblem(const FormatStyle& style) {
  if (style.indent < 0 || style.indent > MaxIndent) {
    return "Indent=" + std::to_string(style.indent) + " is outside 0 to " + std::to_string(MaxIndent);
  }
  if (style.continuationIndent < 0 || style.continuationIndent > MaxContinuationIndent) {
    return "ContinuationIndent=" + std::to_string(style.continuationIndent) + " is outside 0 to " +
           std::to_string(MaxContinuationIndent);
  }
  const int column = style.commentColumn;
  if (column != CommentAfterCode && column != KeepCommentColumn && (column < MinCommentColumn || column > MaxCommentColumn)) {
    return "CommentColumn=" + std::to_string(column) + " is not 0, -1 (keep) or a column from " +
           std::to_string(MinCommentColumn) + " to " + std::to_string(MaxCommentColumn);
  }
  return {};
}

}  // namespace lw
