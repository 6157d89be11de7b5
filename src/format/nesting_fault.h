#pragma once

// What does not balance where a nesting error is found, in words.
//
// The engine counts levels only (format/level_change.h); BlockTracker follows
// the same lines alongside it and remembers which statement opened each level
// that is open, and where. From that a nesting error gets its message:
//   a closing line with no block to close:  "`End If` on line 20 has no `If`"
//   blocks open at the end of the file:     "`If` on line 12 has no `End If`"
// When a block was closed by the end of another ("End Sub" closing an If)
// the first such place is added to the next message ("; `End Sub` on line 9
// closed `If` on line 4"), since that is where the fault most likely is.
// The tracker never changes where errors are found: the engine's levels
// decide, and the tracker's record is cut or filled to match them after every
// line. Where it cannot tell the statement (a level the rules that span
// lines opened), the message names the line only.
//
// Messages are plain ASCII with keywords in backquotes, the same for every
// caller (the log's nesting lines keep their own fixed text).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/level_change.h"
#include "format/split_code_line.h"

namespace lw {

// NestingFault: one nesting error.
struct NestingFault {
  std::size_t line = 0;      // from 1: the closing line, or the last line of a file that ends with blocks open
  std::size_t openedAt = 0;  // from 1: the line of the innermost block left open; 0 for a closing line
  std::string message;       // what does not balance

  friend bool operator==(const NestingFault&, const NestingFault&) = default;
};

// BlockKind: the blocks a statement can open, for their names.
enum class BlockKind : std::uint8_t {
  Unknown,  // a level the statements of the line do not explain
  If,
  For,
  Do,
  While,
  Select,
  With,
  Sub,
  Function,
  Property,
  Type,
  Enum,
  Begin,
  BeginProperty,
  Def,
  DirectiveIf,
};

// OpenerName, CloserName: "If" and "End If", "For" and "Next", ...
std::string_view OpenerName(BlockKind kind);
std::string_view CloserName(BlockKind kind);

class BlockTracker {
 public:
  // Follow: line number (from 1), split as line, moved the level from before
  // to after (as IndentLine left it, negative for a nesting error);
  // continued: the line goes on with the statement of the line before.
  // Returns true when after is negative, with the error in fault; the
  // tracker then starts again from level 0, as the pass does.
  bool Follow(std::size_t number, const CodeLine& line, bool continued, NestingLevel before, NestingLevel after,
              NestingFault& fault);

  // Unclosed: the error of a file whose last line (number) leaves level
  // blocks open.
  NestingFault Unclosed(std::size_t number, NestingLevel level) const;

 private:
  struct Open {
    BlockKind kind = BlockKind::Unknown;
    std::size_t line = 0;
  };
  // A #If's snapshot: the blocks open before it, for its alternatives.
  struct Branch {
    std::vector<Open> before;
    std::size_t line = 0;
  };

  void Statement(std::size_t number, std::string_view statement, std::string_view keyword, bool first);
  std::string WithMismatch(std::string message) const;

  std::vector<Open> m_open;        // innermost last
  std::vector<Branch> m_branches;  // innermost last, at most MaxBranchDepth
  std::string m_mismatch;          // the first block closed by another's end, not yet reported
  std::size_t m_strayLine = 0;     // the closing statement of this line that found nothing open
  BlockKind m_strayKind = BlockKind::Unknown;
};

}  // namespace lw
