#pragma once

// FormatStyle: how the formatter lays code out. The default is the classic
// layout: Case at its Select's depth, continuation lines at the depth the
// block rules give them, conditional compilation indented like any block, and
// end-of-line comments after the code at the next multiple of 4 columns.
// Every style changes blanks only: the code and comment texts, the line count
// and the block structure stay, and formatting twice equals formatting once.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lw {

// CommentColumn values besides a column of its own.
inline constexpr int CommentAfterCode = 0;    // the next multiple of 4 after the code
inline constexpr int KeepCommentColumn = -1;  // the source's column, where the code still ends before it
inline constexpr int MinCommentColumn = 20;
inline constexpr int MaxCommentColumn = 120;
inline constexpr int MaxIndent = 20;
inline constexpr int MaxContinuationIndent = 4;

struct FormatStyle {
  int indent = 2;                  // spaces per block level, 0 to MaxIndent
  bool indentCase = false;         // Case lines one level inside their Select, their bodies two
  int continuationIndent = 0;      // levels the later lines of a statement continued with " _" stand deeper
  bool directivesColumn1 = false;  // #If, #ElseIf, #Else, #End If and #Const in column 1, opening no level
  int commentColumn = CommentAfterCode;  // CommentAfterCode, KeepCommentColumn, or a column from 1 (20 to 120)

  bool operator==(const FormatStyle&) const = default;
};

// DefaultStyle: the classic layout, the style of a first run. The options'
// defaults (options/listing_options.h) are its values.
inline constexpr FormatStyle DefaultStyle{};

// The settings of a style by name, as the options file and the project style
// file spell their keys. Check boxes are 0 or 1; the comment column is the
// value FormatStyle holds.
enum class StyleKey { Indent, IndentCase, ContinuationIndent, DirectivesColumn1, CommentColumn };
inline constexpr std::size_t StyleKeyCount = 5;
inline constexpr std::array<StyleKey, StyleKeyCount> StyleKeys = {
    StyleKey::Indent, StyleKey::IndentCase, StyleKey::ContinuationIndent, StyleKey::DirectivesColumn1,
    StyleKey::CommentColumn};

std::string_view StyleKeyName(StyleKey key);
int StyleValue(const FormatStyle& style, StyleKey key);
void SetStyleValue(FormatStyle& style, StyleKey key, int value);
// IsSwitchKey: the key is a check box (0 or 1).
bool IsSwitchKey(StyleKey key);

// StyleValueProblem: what is wrong with value as key's value ("CommentColumn=7
// is not 0, -1 (keep) or a column from 20 to 120"), or empty when it is valid.
std::string StyleValueProblem(StyleKey key, int value);

// InvalidStyleKey: the first key whose value in style is out of its range.
std::optional<StyleKey> InvalidStyleKey(const FormatStyle& style);

// StyleProblem: what is wrong with style's values, or empty when they are all
// valid.
std::string StyleProblem(const FormatStyle& style);

}  // namespace lw
