#pragma once

// The outline of a document: its blocks as the engine's classify layer
// counts them (the same levels that make format's nesting errors), each
// with what it is and its name, for document symbols and folding ranges.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "format/format_style.h"
#include "lsp/positions.h"

namespace lw::lsp {

enum class BlockKind {
  Procedure,     // Sub, Function, Property Get/Let/Set (and Def Fn)
  Declare,       // a Declare statement (one logical line, no block)
  Type,          // Type ... End Type
  Enum,          // Enum ... End Enum
  Member,        // a member of a Type or an Enum (no block)
  Form,          // Begin ... End of a form definition (the form or a control)
  Statement,     // If, For, Do, While, Select, With, #If, BeginProperty and the other blocks
};

struct Block {
  BlockKind kind = BlockKind::Statement;
  std::size_t start = 0;  // the opening line (from 0)
  std::size_t end = 0;    // the closing line; the last line when it is never closed
  bool closed = false;
  std::string name;     // empty for statements and a declaration without a name
  std::string detail;   // "Sub", "Property Get", "VB.Form", ...
  std::size_t nameLine = 0;
  std::size_t nameFrom = 0;  // bytes within nameLine
  std::size_t nameTo = 0;
  int parent = -1;  // the enclosing block (index into the outline), or -1
};

// Outline: every block, declaration and member of text, in the order their
// first lines come (a parent before its children). Procedures, Types, Enums
// and forms have their names; the name is the word after the keywords, a
// property's with its kind ("Value" for Property Get Value, detail "Property
// Get").
std::vector<Block> Outline(std::string_view text, const LineIndex& lines, const FormatStyle& style);

// CommentRun: lines from first to last (from 0) that hold nothing but a comment.
struct CommentRun {
  std::size_t first = 0;
  std::size_t last = 0;
};

// CommentRuns: the runs of at least `least` comment lines one after the other.
std::vector<CommentRun> CommentRuns(std::string_view text, const LineIndex& lines, std::size_t least = 3);

}  // namespace lw::lsp
