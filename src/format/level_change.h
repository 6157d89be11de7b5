#pragma once

// The classify layer: how each line changes the block depth.
//
// LevelChange holds the keyword rules. Given a line's statement and keyword
// (from SplitCodeLine: the code after its line number or label, and its first
// word upper-cased) it returns
//   Opens   +1  the line stands at the current level, the level rises by one
//   Plain    0  the line stands at the current level
//   Closes  -1  the line stands one level out, the level falls by one
//   Divides -2  the line stands one level out, the level stays (Else, Case)
// Keywords are compared on upper-cased text; words are split at blanks only.
//
// The rules of the old Basic dialects, VB3 and VB4 hold as they were; these
// are added for VB5 and VB6 code:
//  - Enum: a keyword ENUM, or PRIVATE, PUBLIC or FRIEND whose next word is
//    ENUM, opens a block (End Enum closes it as any End does).
//  - Friend: FRIEND is taken as PRIVATE and PUBLIC are: it opens when its next
//    word (after one optional STATIC) is SUB, FUNCTION, PROPERTY or TYPE, and
//    never with DECLARE.
//  - Type and Enum members: after a line that opens a Type or Enum block,
//    every line is a member (Plain), whatever its first word ("Sub As
//    Integer"), until a line whose first two words are END and TYPE or END
//    and ENUM closes the block. Conditional compilation lines (a keyword that
//    starts with "#") are no members: they keep their rules there.
//  - One-line loops: a FOR, DO, WHILE or WITH line whose statements (split at
//    colons outside string literals) close every loop and With they open
//    ("For i = 1 To 3: s = s + i: Next", "With o: .a = 1: End With") is
//    Plain. NEXT closes one loop per name after it ("Next j, i" two); LOOP,
//    WEND and END WITH one each.
//
// PlaceLine puts the keyword rules together with what spans lines:
//  - the form-definition flag (see EngineState);
//  - continued one-line Ifs: an IF line that opens a block and ends in " _"
//    starts a logical line that runs over every following line ending in
//    " _" and ends with the first line that does not (a blank or
//    comment-only line ends it too). When that logical line holds anything
//    after a THEN word (outside string literals, the continuation marks not
//    counted), the If is a one-line If: the lines stand where the rules above
//    put them, and after the last one the level is back where it was before
//    the If line.
//  - conditional compilation branches: a #IF line that opens a block starts
//    its first branch. Each #ELSE or #ELSEIF then stands at the depth of its
//    #IF, and the lines after it start again from the level the first branch
//    started from (the Type/Enum member state goes back with it). The #END
//    that closes such an #IF stands at the depth of the #IF, and leaves the
//    level (and the member state) as the first branch left them, less the
//    #IF's own block. An #IF without #ELSE or #ELSEIF closes with its #END as
//    any block does. #IF blocks nest up to MaxBranchDepth deep; deeper ones
//    keep the plain Divides/Closes rules.
//
// EngineState carries what the rules need from earlier lines of the same file
// and is created afresh for every file.

#include <array>
#include <cstdint>
#include <string_view>

#include "format/split_code_line.h"

namespace lw {

// NestingLevel: the block depth of one file, 0 at its start.
using NestingLevel = int;

enum class ChangeCode : int { Divides = -2, Closes = -1, Plain = 0, Opens = 1 };

inline constexpr std::size_t MaxBranchDepth = 32;

// BranchFrame: one #IF of conditional compilation whose #END is still to come.
struct BranchFrame {
  NestingLevel start = 0;     // the depth of the #IF line
  NestingLevel firstEnd = 0;  // the level at the end of the first branch
  bool alternative = false;   // an #ELSE or #ELSEIF has come
  bool memberAtStart = false;
  bool memberAtFirstEnd = false;

  friend bool operator==(const BranchFrame&, const BranchFrame&) = default;
};

struct EngineState {
  // Set by a BEGIN line, cleared when a closing line brings the level back to
  // 0: while set, a lone END closes a form-definition block.
  bool formBlockOpen = false;
  // Inside a Type or Enum block: lines are members.
  bool inMembers = false;

  // A continued IF line: its logical line goes on with the next line.
  bool ifContinues = false;
  bool ifThenSeen = false;           // a THEN word has come in the logical line
  bool ifStatementAfterThen = false;  // and something after it
  NestingLevel ifLevel = 0;          // the level before the IF line

  // The open #IF blocks of conditional compilation, innermost last, and how
  // many more are open beyond MaxBranchDepth.
  std::array<BranchFrame, MaxBranchDepth> branches{};
  std::uint16_t branchDepth = 0;
  std::uint32_t branchOverflow = 0;

  friend bool operator==(const EngineState&, const EngineState&) = default;
};

// LevelChange: the change code of one line from its statement and keyword;
// may set formBlockOpen and enter or leave the Type/Enum member state.
ChangeCode LevelChange(std::string_view statement, std::string_view keyword, EngineState& state);

// LinePlacement: where a line stands and the level after it.
struct LinePlacement {
  NestingLevel depth = 0;  // may be negative: written flush left
  NestingLevel levelAfter = 0;
};

// PlaceAcrossLines: the continuation and branch rules, which change place,
// the placement that the keyword rules gave a line with this change code (or
// a line without code). PlaceLine calls it for the lines they may concern.
void PlaceAcrossLines(const CodeLine& line, ChangeCode change, NestingLevel level, LinePlacement& place,
                      EngineState& state);

// PlaceLine: the placement of one split line at the given level (LevelChange
// for lines with code, the continuation and branch rules for all lines).
// Inline: it runs once for every line of every file.
inline LinePlacement PlaceLine(const CodeLine& line, NestingLevel level, EngineState& state) {
  LinePlacement place{level, level};
  if (line.keyword.empty()) {
    if (state.ifContinues) PlaceAcrossLines(line, ChangeCode::Plain, level, place, state);
    return place;
  }
  const std::string_view keyword = line.keyword;
  const ChangeCode change = LevelChange(line.statement, keyword, state);
  switch (change) {
    case ChangeCode::Divides: place.depth = level - 1; break;
    case ChangeCode::Closes:
      place = {level - 1, level - 1};
      if (state.formBlockOpen && place.levelAfter == 0) state.formBlockOpen = false;
      break;
    case ChangeCode::Plain: break;
    case ChangeCode::Opens: place.levelAfter = level + 1; break;
  }
  if (state.ifContinues || keyword.front() == '#' || (change == ChangeCode::Opens && keyword == "IF")) {
    PlaceAcrossLines(line, change, level, place, state);
  }
  return place;
}

}  // namespace lw
