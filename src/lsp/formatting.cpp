#include "lsp/formatting.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "format/format_run.h"
#include "platform/line_reader.h"

namespace lw::lsp {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t BlankRunEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Wanted: which lines of a formatting pass make edits: those of spans, all
// when spans is empty.
class Wanted {
 public:
  explicit Wanted(const std::vector<LineSpan>& spans) : m_spans(spans) {}
  bool All() const { return m_spans.empty(); }
  bool Has(std::size_t line) const {
    return All() || std::any_of(m_spans.begin(), m_spans.end(),
                                [&](const LineSpan& span) { return span.first <= line && line <= span.last; });
  }
  std::size_t Last() const {
    std::size_t last = 0;
    for (const LineSpan& span : m_spans) last = std::max(last, span.last);
    return last;
  }

 private:
  const std::vector<LineSpan>& m_spans;
};

// EditSink turns the lines of a pass into the edits of the wanted lines, for
// receiver, and keeps the nesting errors.
class EditSink : public FormattedLineSink {
 public:
  EditSink(const Wanted& wanted, EditReceiver* receiver, std::vector<NestingProblem>& nestingErrors)
      : m_wanted(wanted), m_receiver(receiver), m_nestingErrors(nestingErrors) {}
  void Line(std::size_t number, std::string_view original, std::string_view, std::string_view formatted) override {
    const std::size_t line = number - 1;
    if (m_receiver == nullptr || original == formatted || !m_wanted.Has(line)) return;
    // Most lines change their indentation alone: one edit, found at once.
    const std::size_t indent = BlankRunEnd(original, 0);
    const std::size_t wanted = BlankRunEnd(formatted, 0);
    if (original.substr(indent) == formatted.substr(wanted)) {
      m_receiver->Indentation(original, line, indent, formatted.substr(0, wanted));
      return;
    }
    m_edits.clear();
    BlankEdits(line, original, formatted, m_edits);
    m_receiver->Edits(original, m_edits);
  }
  void NestingErrorFound(const NestingFault& fault) override {
    m_nestingErrors.push_back({fault.line - 1, fault.message});
  }

 private:
  const Wanted& m_wanted;
  EditReceiver* m_receiver;
  std::vector<NestingProblem>& m_nestingErrors;
  std::vector<BlankEdit> m_edits;  // one line's, reused
};

// Collected keeps every edit a pass makes.
class Collected : public EditReceiver {
 public:
  void Edits(std::string_view, const std::vector<BlankEdit>& edits) override {
    all.insert(all.end(), edits.begin(), edits.end());
  }
  std::vector<BlankEdit> all;
};

// NulError: the error for text holding a NUL byte, naming its line.
Error NulError(std::string_view text, const LineIndex& lines) {
  const std::size_t at = text.find('\0');
  std::size_t line = 0;
  while (line + 1 < lines.LineCount() && lines.LineStart(line + 1) <= at) ++line;
  return Error{"the document holds a NUL byte on line " + std::to_string(line + 1) +
                   ": Linewright formats text only, and this is not text",
               "", ""};
}

// Pass runs the engine over text as format --stdin does, the edits of the
// wanted lines going to edits.
Status Pass(std::string_view text, const LineIndex& lines, const FormatStyle& style, const Wanted& wanted,
            EditReceiver* receiver, std::vector<NestingProblem>& nestingErrors) {
  LineReader reader;
  reader.OpenText(text, "document");
  if (!reader.status()) return NulError(text, lines);
  EditSink sink(wanted, receiver, nestingErrors);
  const PassOutcome outcome = FormatLines(reader, style, sink, nullptr, CrLf);
  if (!outcome.status) return outcome.status;
  return {};
}

// Through: text up to the end of line `last` (its line end left out): the
// lines a pass must read to format the lines up to it.
std::string_view Through(std::string_view text, const LineIndex& lines, std::size_t last) {
  if (last + 1 >= lines.LineCount()) return text;
  return text.substr(0, lines.LineEnd(last));
}

}  // namespace

void BlankEdits(std::size_t line, std::string_view original, std::string_view formatted, std::vector<BlankEdit>& edits) {
  const std::size_t n = original.size();
  const std::size_t m = formatted.size();
  std::size_t i = 0;
  std::size_t j = 0;
  // Not blanks alone differ: the rest of the line is one edit.
  const auto rest = [&] { edits.push_back({line, i, n, std::string(formatted.substr(j))}); };
  while (true) {
    // A stretch of blanks on each side (either may be empty).
    const std::size_t blanksFrom = i;
    const std::size_t formattedFrom = j;
    i = BlankRunEnd(original, i);
    j = BlankRunEnd(formatted, j);
    const std::string_view blanks = formatted.substr(formattedFrom, j - formattedFrom);
    if (original.substr(blanksFrom, i - blanksFrom) != blanks) edits.push_back({line, blanksFrom, i, std::string(blanks)});
    // Then the same bytes on both sides, up to the next blank of either.
    while (i < n && j < m && !IsBlank(original[i]) && !IsBlank(formatted[j])) {
      if (original[i] != formatted[j]) return rest();
      ++i;
      ++j;
    }
    if (i == n && j == m) return;
    if ((i == n && !IsBlank(formatted[j])) || (j == m && !IsBlank(original[i]))) return rest();
  }
}

Result<std::vector<NestingProblem>> FormattingPass(std::string_view text, const LineIndex& lines,
                                                   const FormatStyle& style, EditReceiver* receiver) {
  std::vector<NestingProblem> nestingErrors;
  const std::vector<LineSpan> all;
  if (Status status = Pass(text, lines, style, Wanted(all), receiver, nestingErrors); !status) return status.error();
  return nestingErrors;
}

Result<std::vector<BlankEdit>> FormattingEdits(std::string_view text, const LineIndex& lines, const FormatStyle& style,
                                               const std::vector<LineSpan>& spans) {
  Collected edits;
  std::vector<NestingProblem> nestingErrors;
  const Wanted wanted(spans);
  const std::string_view read = wanted.All() ? text : Through(text, lines, wanted.Last());
  if (Status status = Pass(read, lines, style, wanted, &edits, nestingErrors); !status) return status.error();
  return std::move(edits.all);
}

Result<std::vector<BlankEdit>> OnTypeEdits(std::string_view text, const LineIndex& lines, const FormatStyle& style,
                                           std::size_t ended) {
  const std::size_t next = ended + 1;
  if (next >= lines.LineCount()) return FormattingEdits(text, lines, style, {{ended, ended}});
  const std::string_view nextLine = lines.Line(text, next);
  if (BlankRunEnd(nextLine, 0) < nextLine.size()) return FormattingEdits(text, lines, style, {{ended, next}});
  // A blank new line: the engine would leave it empty, so a plain statement
  // stands in for the code to come, and its indentation is the new line's.
  std::string probe(text.substr(0, lines.LineStart(next)));
  probe += 'x';
  const std::vector<LineSpan> spans{{ended, next}};
  Collected probed;
  std::vector<NestingProblem> nestingErrors;
  if (Status status = Pass(probe, lines, style, Wanted(spans), &probed, nestingErrors); !status) return status.error();
  std::vector<BlankEdit> edits;
  std::string indentation;
  for (BlankEdit& edit : probed.all) {
    if (edit.line == next) {
      if (edit.from == 0) indentation = edit.text;
    } else {
      edits.push_back(std::move(edit));
    }
  }
  if (indentation != nextLine) edits.push_back({next, 0, nextLine.size(), indentation});
  return edits;
}

namespace {

// The statements that close or divide a block, as typed: words split at
// blanks, upper case.
constexpr std::array<std::string_view, 14> ClosingStatements = {
    "END IF",   "END SUB", "END FUNCTION", "END PROPERTY", "END SELECT", "END WITH", "END TYPE",
    "END ENUM", "NEXT",    "LOOP",         "WEND",         "CASE",       "ELSE",     "#END IF"};

}  // namespace

bool ClosesBlockTyped(std::string_view line, std::size_t column) {
  std::string typed;
  for (char c : line.substr(0, std::min(column, line.size()))) {
    if (IsBlank(c)) {
      if (!typed.empty() && typed.back() != ' ') typed += ' ';
    } else {
      typed += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (typed.size() > 16) return false;
  }
  return std::find(ClosingStatements.begin(), ClosingStatements.end(), typed) != ClosingStatements.end();
}

std::string_view OnTypeTriggers() { return "fbnytphemd"; }

}  // namespace lw::lsp
