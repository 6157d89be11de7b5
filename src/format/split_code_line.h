#pragma once

// SplitCodeLine: the one definition of a source line's code text, comment
// text, statement and keyword, used by the formatter and the listing printer.
//
// Works on bytes. The comment starts at the first apostrophe, or REM word,
// that lies outside a string literal, scanning from the start of the line with
// the quote state counted from there. REM counts in any letter case (Rem, as
// Visual Basic saves it), but only as a whole word: at the start of the line
// or after a blank, tab or colon, and followed by a blank, a tab, an
// apostrophe or the end of the line (so TOTALREM, Remark and x.Remove stay
// code).
//
// Byte-based splitting is right for the multi-byte code pages of Visual Basic
// sources too (Shift-JIS, GBK, Big5, UTF-8): blank, tab, apostrophe, double
// quote and colon never occur inside a multi-byte character there, only as
// characters of their own.
//
// Code and comment are trimmed of blanks and tabs. The statement is the code
// after what leads it:
//  - a line number: a first word that starts with a digit ("100 Next" gives
//    "Next", "10: x = 1" gives "x = 1");
//  - a line label: a first word made of a name and a colon ("L5: Next nx"
//    gives "Next nx"). The name starts with a letter (or a byte from 128 up,
//    for names in double-byte code pages) and goes on with letters, digits,
//    "_" and such bytes; a byte from 128 up may carry one byte from 64 to 126
//    with it (the second byte of a double-byte character). The words that
//    select a block rule (Else, End, Loop, Next, Do, ...) are no labels:
//    "Else: x = 1" is the statement Else and then x = 1.
//    Words end at a blank only: "L5:<tab>Next" has no label.
// Line and label alone (nothing after them) are their own statement.
//
// The statement text holds one or more statements joined by colons
// (NextStatement): first is the first of them, rest what follows the colon
// that ends it. The keyword is first's first blank-delimited word,
// upper-cased; it is empty exactly when the code is.

#include <string>
#include <string_view>

namespace lw {

struct CodeLine {
  std::string_view code;       // code text, a view into the line
  std::string_view comment;    // comment text from its marker, a view into the line
  std::string_view statement;  // the code after its line number or label, a view into the line
  std::string_view first;      // the statement's first statement (the statement itself when it holds none)
  std::string_view rest;       // the statements after first, for NextStatement; empty when there are none
  std::string keyword;         // first word of first, upper case; empty exactly when code is empty
};

// SplitCodeLine fills out from line. The views point into line; the keyword
// reuses out's storage, so a CodeLine kept across lines allocates only once.
void SplitCodeLine(std::string_view line, CodeLine& out);

// NextStatement takes the next statement off the front of text (code without
// its comment) and returns it trimmed of blanks and tabs; text becomes what
// follows the colon that ended it. Statements are separated by colons
// outside string literals; the colon of a named argument (":=") separates
// nothing. Empty statements ("x = 1:: y = 2", a colon at the end) are
// skipped; an empty view means none is left. Two kinds of statement run to
// the end of the text: an IF (its first word, in any letter case, followed
// by a blank or nothing), since everything after the Then of a one-line If
// belongs to it, and a directive (starting with "#").
std::string_view NextStatement(std::string_view& text);

// CommentStart returns the position of the comment marker in line, or npos.
std::size_t CommentStart(std::string_view line);

// IsLineLabel: word (a first word, up to its first blank) is a line label:
// a name as above followed by one colon.
bool IsLineLabel(std::string_view word);

}  // namespace lw
