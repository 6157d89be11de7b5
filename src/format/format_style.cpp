#include "format/format_style.h"

namespace lw {

namespace {

std::string Outside(StyleKey key, int value, int high) {
  return std::string(StyleKeyName(key)) + "=" + std::to_string(value) + " is outside 0 to " + std::to_string(high);
}

}  // namespace

std::string_view StyleKeyName(StyleKey key) {
  switch (key) {
    case StyleKey::Indent:
      return "Indent";
    case StyleKey::IndentCase:
      return "IndentCase";
    case StyleKey::ContinuationIndent:
      return "ContinuationIndent";
    case StyleKey::DirectivesColumn1:
      return "DirectivesColumn1";
    case StyleKey::CommentColumn:
      break;
  }
  return "CommentColumn";
}

int StyleValue(const FormatStyle& style, StyleKey key) {
  switch (key) {
    case StyleKey::Indent:
      return style.indent;
    case StyleKey::IndentCase:
      return style.indentCase ? 1 : 0;
    case StyleKey::ContinuationIndent:
      return style.continuationIndent;
    case StyleKey::DirectivesColumn1:
      return style.directivesColumn1 ? 1 : 0;
    case StyleKey::CommentColumn:
      break;
  }
  return style.commentColumn;
}

void SetStyleValue(FormatStyle& style, StyleKey key, int value) {
  switch (key) {
    case StyleKey::Indent:
      style.indent = value;
      return;
    case StyleKey::IndentCase:
      style.indentCase = value != 0;
      return;
    case StyleKey::ContinuationIndent:
      style.continuationIndent = value;
      return;
    case StyleKey::DirectivesColumn1:
      style.directivesColumn1 = value != 0;
      return;
    case StyleKey::CommentColumn:
      style.commentColumn = value;
      return;
  }
}

bool IsSwitchKey(StyleKey key) { return key == StyleKey::IndentCase || key == StyleKey::DirectivesColumn1; }

std::string StyleValueProblem(StyleKey key, int value) {
  switch (key) {
    case StyleKey::Indent:
      if (value < 0 || value > MaxIndent) return Outside(key, value, MaxIndent);
      return {};
    case StyleKey::ContinuationIndent:
      if (value < 0 || value > MaxContinuationIndent) return Outside(key, value, MaxContinuationIndent);
      return {};
    case StyleKey::IndentCase:
    case StyleKey::DirectivesColumn1:
      if (value != 0 && value != 1) return std::string(StyleKeyName(key)) + "=" + std::to_string(value) + " is not 0 or 1";
      return {};
    case StyleKey::CommentColumn:
      break;
  }
  if (value == CommentAfterCode || value == KeepCommentColumn || (value >= MinCommentColumn && value <= MaxCommentColumn)) {
    return {};
  }
  return "CommentColumn=" + std::to_string(value) + " is not 0, -1 (keep) or a column from " +
         std::to_string(MinCommentColumn) + " to " + std::to_string(MaxCommentColumn);
}

std::optional<StyleKey> InvalidStyleKey(const FormatStyle& style) {
  for (StyleKey key : StyleKeys) {
    if (!StyleValueProblem(key, StyleValue(style, key)).empty()) return key;
  }
  return std::nullopt;
}

std::string StyleProblem(const FormatStyle& style) {
  const std::optional<StyleKey> key = InvalidStyleKey(style);
  return key ? StyleValueProblem(*key, StyleValue(style, *key)) : std::string();
}

}  // namespace lw
