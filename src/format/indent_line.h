#pragma once

// IndentLine: re-indents one source line from the block structure.
//
// The code text goes to Spaces(indent x depth), its comment follows as the
// style's CommentColumn says (by default after the next multiple of 4
// characters, at least one blank), lines that start with a digit (line
// numbers; not the later lines of a statement continued with " _") and blank
// lines go flush left. Only blanks and tabs change: the
// code and comment texts come out byte for byte as they went in. Columns
// count bytes, a tab as one.
// The depth and the level after the line come from PlaceLine (the classify
// layer). The level may become negative (a closing line at level 0); the
// caller reports that as a nesting error and resets it.

#include <string>
#include <string_view>

#include "format/format_style.h"
#include "format/level_change.h"
#include "format/split_code_line.h"

namespace lw {

struct IndentState {
  NestingLevel level = 0;
  EngineState engine;
  CodeLine split;  // scratch storage reused from line to line
};

// IndentLine writes the re-indented form of line into out (replacing what out
// held; its capacity is reused) and updates state.
void IndentLine(std::string_view line, const FormatStyle& style, IndentState& state, std::string& out);

}  // namespace lw
