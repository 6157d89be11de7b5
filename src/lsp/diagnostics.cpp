#include "lsp/diagnostics.h"

#include "common/text.h"
#include "format/format_run.h"
#include "platform/line_reader.h"

namespace lw::lsp {
namespace {

class NestingSink : public FormattedLineSink {
 public:
  explicit NestingSink(std::vector<NestingProblem>& problems) : m_problems(problems) {}
  void Line(std::size_t, std::string_view, std::string_view, std::string_view) override {}
  void NestingError(std::size_t number) override { m_problems.push_back({number - 1, NestingErrorMessage(number)}); }

 private:
  std::vector<NestingProblem>& m_problems;
};

}  // namespace

std::string NestingErrorMessage(std::size_t) { return "Nesting error: the blocks do not balance at this line"; }

Result<std::vector<NestingProblem>> NestingProblems(std::string_view text, const FormatStyle& style) {
  std::vector<NestingProblem> problems;
  LineReader reader;
  reader.OpenText(text, "document");
  if (!reader.status()) return reader.status().error();
  NestingSink sink(problems);
  const PassOutcome outcome = FormatLines(reader, style, sink, nullptr, CrLf);
  if (!outcome.status) return outcome.status.error();
  return problems;
}

}  // namespace lw::lsp
