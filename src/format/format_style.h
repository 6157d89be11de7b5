#pragma once

// FormatStyle: how the formatter lays code out. The default is the classic
// layout: Case at its Select's depth, continuation lines at the depth the
// block rules give them, conditional compilation indented like any block, and
// end-of-line comments after the code at the next multiple of 4 columns.
// Every style changes blanks only: the code and comment texts, the line count
// and the block structure stay, and formatting twice equals formatting once.

#include <string>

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

// StyleProblem: what is wrong with style's values ("CommentColumn=7 is not
// 0, -1 or a column from 20 to 120"), or empty when they are all valid.
std::string StyleProblem(const FormatStyle& style);

}  // namespace lw
