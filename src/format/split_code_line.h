#pragma once

// SplitCodeLine: the one definition of a source line's code text, comment
// text and first keyword, used by the formatter and the listing printer.
//
// Works on bytes. The comment starts at the first apostrophe, or REM word,
// that lies outside a string literal, scanning from the start of the line with
// the quote state counted from there. REM counts only as a whole upper-case
// word: at the start of the line or after a blank, tab or colon, and followed
// by a blank, a tab, an apostrophe or the end of the line (so TOTALREM and
// REMARKS stay code).
//
// Code and comment are trimmed of blanks and tabs. The first keyword is the
// first blank-delimited word of the code, upper-cased; when that word starts
// with a digit (a line number), the keyword is the first word after it, or the
// number itself when no further word follows it.

#include <string>
#include <string_view>

namespace lw {

struct CodeLine {
  std::string_view code;     // code text, a view into the line
  std::string_view comment;  // comment text from its marker, a view into the line
  std::string keyword;       // first keyword, upper case; empty exactly when code is empty
};

// SplitCodeLine fills out from line. The views point into line; the keyword
// reuses out's storage, so a CodeLine kept across lines allocates only once.
void SplitCodeLine(std::string_view line, CodeLine& out);

// CommentStart returns the position of the comment marker in line, or npos.
std::size_t CommentStart(std::string_view line);

}  // namespace lw
