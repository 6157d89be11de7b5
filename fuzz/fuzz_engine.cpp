// fuzz_engine: the indentation engine over any bytes, as a formatting run
// passes a file.
//
// The input is one source file. It goes through FormatLines (the pass of
// every formatting run: LineReader, the byte-order mark, IndentLine, the
// nesting errors) at width 2, at a width taken from the input's size, and in
// a style of all options that its first byte chooses; every line also goes
// through SplitCodeLine. Aborts when
//  - the formatted line differs from the source line in anything but blanks
//    and tabs;
//  - the split is not made of pieces of the line (code and comment trimmed,
//    keyword upper case and empty exactly when the code is, comment from its
//    marker, CommentStart agreeing);
//  - the statements (first, then NextStatement over rest) are not trimmed,
//    non-empty pieces of the statement text, in order, or the keyword is not
//    the first one's first word;
//  - the formatted line has a leading tab or trailing blanks, or a line
//    where formatting is switched off (format/kept_lines.h) is not the
//    source line;
//  - IndentLine from the state the pass holds before a line gives another
//    line than the pass, or the pass reports nesting errors at other lines
//    than the levels give;
//  - formatting the formatted line again from the same state gives another
//    line or another state (level, form, Type/Enum, continuation and #If
//    branch state);
//  - formatting the formatted file again gives another file or other nesting
//    errors: formatting twice must equal formatting once;
//  - a nesting error comes without its message, or opened after its line.
// Bytes with a NUL are no text file: the pass refuses them before any line.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "format/format_run.h"
#include "format/indent_line.h"
#include "format/split_code_line.h"
#include "platform/line_reader.h"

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

// CheckingSink: the lines of a formatting pass, each checked as it comes,
// against the engine's state as the pass holds it.
class CheckingSink : public lw::FormattedLineSink {
 public:
  explicit CheckingSink(const lw::FormatStyle& style) : m_style(style) {}

  void Line(std::size_t number, std::string_view line, std::string_view, std::string_view out) override {
    CheckSplit(line, m_split);
    if (WithoutBlanks(out) != WithoutBlanks(line)) Fail("more than blanks changed", line, out);

    const auto marked = number == 1 ? lw::MarkedFirstLine(line) : std::nullopt;
    const std::string_view code = marked ? *marked : line;
    const lw::IndentState before = m_state;
    lw::IndentLine(code, m_style, m_state, m_once);
    if (m_kept.Keep(number, m_state.split)) {
      // Formatting is switched off here: the line goes out as it came in.
      if (out != line) Fail("a line where formatting is off changed", line, out);
      AfterLine(number, out);
      return;
    }
    if (!out.empty() && (out.front() == '\t' || IsBlank(out.back()))) Fail("leading tab or trailing blank", line, out);
    const std::string_view formatted = marked ? out.substr(lw::Utf8ByteOrderMark.size()) : out;
    if (m_once != formatted) Fail("the pass formats otherwise than IndentLine", line, out);

    lw::IndentState twice = before;
    lw::IndentLine(formatted, m_style, twice, m_again);
    if (m_again != formatted) Fail("formatting twice differs from formatting once", line, m_again);
    if (twice.level != m_state.level || !(twice.engine == m_state.engine)) {
      Fail("formatting the formatted line changes the block state", line, out);
    }
    AfterLine(number, out);
  }

  void NestingError(std::size_t number) override { m_errors.push_back(number); }
  void NestingErrorFound(const lw::NestingFault& fault) override {
    if (fault.message.empty() || fault.openedAt > fault.line) Fail("a nesting error without its message", "");
    lw::FormattedLineSink::NestingErrorFound(fault);
  }

  // Finish: the pass ended; its nesting errors must be those of the levels.
  void Finish() {
    if (m_state.level != 0) m_expectedErrors.push_back(m_lines.size());
    if (m_errors != m_expectedErrors) Fail("nesting errors at other lines than the levels give", "");
  }

  const std::vector<std::string>& lines() const { return m_lines; }
  const std::vector<std::size_t>& errors() const { return m_errors; }

 private:
  void AfterLine(std::size_t number, std::string_view out) {
    if (m_state.level < 0) {
      m_expectedErrors.push_back(number);
      m_state.level = 0;  // as the pass does after a nesting error
    }
    m_lines.emplace_back(out);
  }

  const lw::FormatStyle& m_style;
  lw::KeptLines m_kept;
  lw::IndentState m_state;
  lw::CodeLine m_split;
  std::string m_once;
  std::string m_again;
  std::vector<std::string> m_lines;
  std::vector<std::size_t> m_errors;
  std::vector<std::size_t> m_expectedErrors;
};

// RecordingSink: the lines and nesting errors of a pass.
class RecordingSink : public lw::FormattedLineSink {
 public:
  void Line(std::size_t, std::string_view, std::string_view, std::string_view out) override { lines.emplace_back(out); }
  void NestingError(std::size_t number) override { errors.push_back(number); }

  std::vector<std::string> lines;
  std::vector<std::size_t> errors;
};

void FormatAll(std::string_view text, const lw::FormatStyle& style) {
  lw::LineReader reader;
  reader.OpenText(text, "fuzz.bas");
  CheckingSink sink(style);
  const lw::PassOutcome pass = lw::FormatLines(reader, style, sink);
  if (!pass.status) {
    if (text.find('\0') == std::string_view::npos) Fail("a text without NUL refused", "");
    if (pass.lines != 0) Fail("lines of a refused text formatted", "");
    return;
  }
  sink.Finish();

  // The formatted file, CR LF after every line as a run writes it.
  std::string formatted;
  for (const std::string& line : sink.lines()) {
    formatted += line;
    formatted += lw::CrLf;
  }
  lw::LineReader again;
  again.OpenText(formatted, "fuzz.bas");
  RecordingSink second;
  const lw::PassOutcome repeat = lw::FormatLines(again, style, second);
  if (!repeat.status || repeat.changed || second.lines != sink.lines()) {
    Fail("formatting the formatted file changes it", "");
  }
  if (second.errors != sink.errors()) Fail("the formatted file has other nesting errors", "");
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
