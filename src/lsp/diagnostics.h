#pragma once

// Diagnostics: the nesting errors that `format` reports for a text, each on
// the line format names, found by the same pass (FormatLines).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "format/format_style.h"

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

// NestingProblems: the nesting errors of text in style, in line order. Text
// with a NUL byte is not a text file: an error, as format gives.
Result<std::vector<NestingProblem>> NestingProblems(std::string_view text, const FormatStyle& style);

}  // namespace lw::lsp
