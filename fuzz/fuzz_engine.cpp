// fuzz_engine: the indentation engine over any bytes.
//
// The input is one source file; every line (CRLF, LF or CR ends it) goes
// through SplitCodeLine and IndentLine, at width 2, at a width taken from
// the input's size, and in a style of all options that its first byte
// chooses. Aborts when
//  - the formatted line differs from the source line in anything but blanks
//    and tabs;
//  - the split is not made of pieces of the line (code and comment trimmed,
//    keyword upper case and empty exactly when the code is, comment from its
//    marker, CommentStart agreeing);
//  - the statements (first, then NextStatement over rest) are not trimmed,
//    non-empty pieces of the statement text, in order, or the keyword is not
//    the first one's first word;
//  - the formatted line has a leading tab or trailing blanks;
//  - formatting the formatted line again from the same state gives another
//    line or another state (level, form, Type/Enum, continuation and #If
//    branch state): formatting twice must equal formatting once.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "format/indent_line.h"
#include "format/split_code_line.h"

namespace {

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t') out.push_back(c);
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

[[noreturn]] void Fail(const char* what, std::string_view line, std::string_view out = {}) {
  std::fprintf(stderr, "fuzz_engine: %s\n  line: [%.*s]\n  out:  [%.*s]\n", what, static_cast<int>(line.size()),
               line.data(), static_cast<int>(out.size()), out.data());
  std::abort();
}

bool Within(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

bool Trimmed(std::string_view text) { return text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back())); }

void CheckStatements(std::string_view line, const lw::CodeLine& split) {
  if (!Within(split.statement, split.code) || !Within(split.first, split.statement) ||
      !Within(split.rest, split.statement)) {
    Fail("statements outside the code", line);
  }
  if (!split.code.empty() && split.first.empty()) Fail("code without a first statement", line);
  std::string upper(split.first.substr(0, split.first.find(' ')));
  for (char& c : upper) c = lw::AsciiUpper(c);
  if (upper != split.keyword) Fail("keyword is not the first statement's first word", line);
  if (!split.rest.empty() && split.rest.data() < split.first.data() + split.first.size()) {
    Fail("the rest starts inside the first statement", line);
  }
  const char* end = split.first.data() + split.first.size();
  std::string_view rest = split.rest;
  for (std::string_view statement = lw::NextStatement(rest); !statement.empty(); statement = lw::NextStatement(rest)) {
    if (!Within(statement, split.statement) || !Trimmed(statement)) Fail("a statement is no trimmed piece", line);
    if (statement.data() < end) Fail("statements out of order", line);
    end = statement.data() + statement.size();
  }
}

void CheckSplit(std::string_view line, lw::CodeLine& split) {
  lw::SplitCodeLine(line, split);
  if (!Within(split.code, line) || !Within(split.comment, line)) Fail("split pieces outside the line", line);
  if (!Trimmed(split.code) || !Trimmed(split.comment)) Fail("split pieces not trimmed", line);
  if (split.keyword.empty() != split.code.empty()) Fail("keyword empty and code empty disagree", line);
  for (char c : split.keyword) {
    if (c >= 'a' && c <= 'z') Fail("keyword not upper case", line);
  }
  const std::size_t marker = lw::CommentStart(line);
  if ((marker == std::string_view::npos) != split.comment.empty()) Fail("CommentStart and comment disagree", line);
  if (!split.comment.empty()) {
    if (split.comment.data() != line.data() + marker) Fail("comment does not start at its marker", line);
    if (split.comment.front() != '\'' && !lw::EqualsIgnoreCase(split.comment.substr(0, 3), "REM")) {
      Fail("comment without marker", line);
    }
    if (!split.code.empty() && split.code.data() + split.code.size() > split.comment.data()) {
      Fail("code runs into the comment", line);
    }
  }
  std::string pieces(split.code);
  pieces.append(split.comment);
  if (WithoutBlanks(pieces) != WithoutBlanks(line)) Fail("code and comment lose text", line);
  CheckStatements(line, split);
}

void FormatAll(std::string_view text, const lw::FormatStyle& style) {
  lw::IndentState state;
  lw::CodeLine split;
  std::string out;
  std::string again;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;  // past CR or LF, and past the LF of a CRLF
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;

    CheckSplit(line, split);
    const lw::IndentState before = state;
    lw::IndentLine(line, style, state, out);
    if (WithoutBlanks(out) != WithoutBlanks(line)) Fail("more than blanks changed", line, out);
    if (!out.empty() && (out.front() == '\t' || IsBlank(out.back()))) Fail("leading tab or trailing blank", line, out);

    lw::IndentState twice = before;
    lw::IndentLine(out, style, twice, again);
    if (again != out) Fail("formatting twice differs from formatting once", line, again);
    if (twice.level != state.level || !(twice.engine == state.engine)) {
      Fail("formatting the formatted line changes the block state", line, out);
    }
    if (state.level < 0) state.level = 0;  // as the formatting run does after a nesting error
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FormatAll(text, lw::FormatStyle{2});
  FormatAll(text, lw::FormatStyle{static_cast<int>(size % 21)});
  // A style of every option, chosen by the input's first byte.
  if (size > 0) {
    const unsigned choice = data[0];
    lw::FormatStyle style;
    style.indent = 1 + static_cast<int>(choice % 4);
    style.indentCase = (choice & 4) != 0;
    style.continuationIndent = static_cast<int>((choice >> 3) % 5);
    style.directivesColumn1 = (choice & 64) != 0;
    const int comments[] = {lw::CommentAfterCode, lw::KeepCommentColumn, lw::MinCommentColumn, 41};
    style.commentColumn = comments[(choice >> 6) % 4];
    FormatAll(text, style);
  }
  return 0;
}
