#include "lsp/diagnostics.h"

namespace lw::lsp {

std::string NestingErrorMessage(std::size_t) { return "Nesting error: the blocks do not balance at this line"; }

std::vector<NestingProblem> NestingProblems(const std::vector<std::size_t>& lines) {
  std::vector<NestingProblem> problems;
  problems.reserve(lines.size());
  for (const std::size_t line : lines) problems.push_back({line, NestingErrorMessage(line + 1)});
  return problems;
}

}  // namespace lw::lsp
