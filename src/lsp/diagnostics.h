#pragma once

// Diagnostics: the nesting errors that `format` reports for a text, each on
// the line format names, found by the same pass (FormatLines).

#include <cstddef>
#include <string>
#include <vector>

namespace lw::lsp {

// NestingErrorMessage: what a diagnostic says of the nesting error the
// engine reports at line (from 1). The engine tells the line only, so the
// text says what it knows; this is the one place that words it.
std::string NestingErrorMessage(std::size_t line);

// NestingProblem: one nesting error, its line from 0.
struct NestingProblem {
  std::size_t line = 0;
  std::string message;
};

// NestingProblems: the problems of the nesting errors a pass found
// (formatting.h), in line order.
std::vector<NestingProblem> NestingProblems(const std::vector<std::size_t>& lines);

}  // namespace lw::lsp
