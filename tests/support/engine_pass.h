#pragma once

// EnginePass: lines through the indentation engine as the formatting run
// passes a file, with its nesting errors counted (a negative level is one,
// and starts again from 0; a level left open at the end is one).

#include <string>
#include <vector>

#include "format/format_style.h"
#include "format/indent_line.h"

namespace lw::testing {

struct EnginePass {
  std::vector<std::string> lines;
  int nestingErrors = 0;
};

inline EnginePass PassThroughEngine(const std::vector<std::string>& lines, const FormatStyle& style) {
  EnginePass result;
  IndentState state;
  std::string out;
  for (const std::string& line : lines) {
    IndentLine(line, style, state, out);
    result.lines.push_back(out);
    if (state.level < 0) {
      ++result.nestingErrors;
      state.level = 0;
    }
  }
  if (state.level != 0) ++result.nestingErrors;
  return result;
}

}  // namespace lw::testing
