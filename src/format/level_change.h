#pragma once

// The classify layer: how each line changes the block depth.
//
// A line holds one or more statements joined by colons (SplitCodeLine and
// NextStatement, format/split_code_line.h). LevelChange holds the keyword
// rules for one statement (format/keywords.h has the words): given the
// statement and its keyword (its first word, upper-cased) it returns
//   Opens   +1  the statement stands at the current level, the level rises by one
//   Plain    0  the statement stands at the current level
//   Closes  -1  the statement stands out by the blocks it closes, the level falls by as many
//   Divides -2  the statement stands one level out, the level stays (Else, Case)
// A closing statement closes one block; NEXT closes one per name after it
// ("Next j, i" two), and so stands at the depth of the outermost
// (ClosedBlocks). Keywords are compared on upper-cased text; words are split
// at blanks only.
//
// The statements of a line are taken in order: the first decides where the
// line stands, and each later one opens, closes or divides for the lines
// below ("x = 1: End Sub" stands in the Sub's body and closes it;
// "Next j: Next i" stands at the inner loop's depth and closes both). So a
// procedure, Type, Enum, loop or With opened and closed on one line
// ("Private Function F(): F = 42: End Function", "For i = 1 To 3: s = s + i:
// Next") leaves the level as it was. A directive counts only as the first
// statement of its line. A closing statement that takes the level below 0
// ends the count for its line: the level stays negative for the caller to
// report.
//
// The rules of the old Basic dialects, VB3 and VB4 hold as they were; these
// are added for VB5 and VB6 code:
//  - Enum: a keyword ENUM, or PRIVATE, PUBLIC or FRIEND whose next word is
//    ENUM, opens a block (End Enum closes it as any End does).
//  - Friend: FRIEND is taken as PRIVATE and PUBLIC are: it opens when its next
//    word (after one optional STATIC) is SUB, FUNCTION, PROPERTY or TYPE, and
//    never with DECLARE.
//
// PlaceLine puts the keyword rules together with the rules that span lines,
// each a small state of EngineState with named steps:
//  - FormDefinitionRule: a BEGIN line opens a form definition; until a
//    closing statement brings the level back to 0, a lone END closes a Begin.
//  - MemberRule: after a statement that opens a Type or Enum block, every
//    statement is a member (Plain), whatever its first word ("Sub As
//    Integer"), until one whose first two words are END and TYPE or END and
//    ENUM closes the block. Conditional compilation lines keep their rules
//    there.
//  - ContinuationRule: a line that ends in " _" goes on with its statement on
//    the next line. Such a later line is part of the statement: it is never
//    a numbered line, its first word never opens or closes a block (Then,
//    Else, ElseIf and Case still stand one level out), and only its later
//    statements count. It stands where the keyword rules put it, but never
//    deeper than the statement's first line plus the blocks its logical line
//    still holds open after it ("Do _" and then "While x: x = x - 1: Loop"
//    stand at the same depth); the style may put it deeper (below).
//  - ContinuedIfRule: an IF statement that opens a block and ends in " _"
//    starts a logical line that runs over every following line ending in
//    " _" and ends with the first line that does not (a blank or
//    comment-only line ends it too). When that logical line holds anything
//    after a THEN word (outside string literals, the continuation marks not
//    counted), the If is a one-line If: after its last line the level is
//    back where it was before the If, and every statement on its lines
//    belongs to the If.
//  - BranchRule: conditional compilation, as a stack of #IF frames with the
//    steps start (#IF), alternative (#ELSE, #ELSEIF) and end (#END). Each
//    alternative stands at the depth of its #IF, and the lines after it start
//    again from the level the first branch started from (the member state
//    goes back with it). The #END stands at the depth of the #IF and leaves
//    the level (and the member state) as the first branch left them, less
//    the #IF's own block. An #IF without alternatives closes with its #END as
//    any block does. Frames nest up to MaxBranchDepth deep; deeper ones keep
//    the plain Divides and Closes rules.
//  - The style's rules (FormatStyle): Case inside its Select (SelectRule: a
//    line stands a level deeper for each Select open around its first
//    statement), directives in column 1 (a #IF, alternative or #END opens or
//    closes no level of its own; #CONST and they stand at depth 0, with no
//    Select's offset), and
//    continuation lines continuationIndent levels deeper than the
//    statement's first line (ContinuationRule).
//
// EngineState is created afresh for every file.

#include <array>
#include <cstdint>
#include <string_view>

#include "format/format_style.h"
#include "format/split_code_line.h"

namespace lw {

// NestingLevel: the block depth of one file, 0 at its start.
using NestingLevel = int;

enum class ChangeCode : int { Divides = -2, Closes = -1, Plain = 0, Opens = 1 };

inline constexpr std::size_t MaxBranchDepth = 32;

// LinePlacement: where a line stands and the level after it.
struct LinePlacement {
  NestingLevel depth = 0;  // may be negative: written flush left
  NestingLevel levelAfter = 0;
  bool continues = false;  // a later line of a continued statement, placed by ContinuationRule
};

struct FormDefinitionRule {
  bool open = false;

  void Begin() { open = true; }
  // Closed: a closing line left the level at levelAfter.
  void Closed(NestingLevel levelAfter) {
    if (open && levelAfter == 0) open = false;
  }
  friend bool operator==(const FormDefinitionRule&, const FormDefinitionRule&) = default;
};

struct MemberRule {
  bool inside = false;

  friend bool operator==(const MemberRule&, const MemberRule&) = default;
};

struct ContinuedIfRule {
  bool active = false;               // the logical line of an IF goes on with the next line
  bool thenSeen = false;             // a THEN word has come in it
  bool statementAfterThen = false;   // and something after that
  NestingLevel levelBefore = 0;      // the level before the IF line

  // Start: an IF line that opens and ends in " _", at level; rest is what
  // follows its IF.
  void Start(NestingLevel level, std::string_view rest);
  // Scan follows one more physical line of the logical line.
  void Scan(std::string_view code);
  // Finish: the logical line ends with the line placed in place.
  void Finish(LinePlacement& place);

  friend bool operator==(const ContinuedIfRule&, const ContinuedIfRule&) = default;
};

// SelectRule (Case inside its Select): the open Select blocks, by the level
// each stands at. The levels stay those of the classic layout (so the
// nesting errors are the same); a line stands one level deeper for each
// Select open around it, which puts Case lines one level inside their Select
// and their bodies two. Selects at levels from 64 up are not counted.
struct SelectRule {
  std::uint64_t open = 0;  // bit k: a Select at level k is open

  // Offset: the levels the Selects open around a line add to its depth;
  // inner is the line's inner level (the lower of its level and the level
  // after it), so a Select line and its End Select stand outside their own.
  int Offset(NestingLevel inner) const;
  // After: the line opened a Select at level (or not) and left the level at
  // levelAfter; the Selects that closed are forgotten.
  void After(bool opensSelect, NestingLevel level, NestingLevel levelAfter);
  // Lower: the Selects at levels from `from` up now stand one level lower.
  void Lower(NestingLevel from);

  friend bool operator==(const SelectRule&, const SelectRule&) = default;
};

// BranchFrame: one #IF whose #END is still to come.
struct BranchFrame {
  NestingLevel start = 0;     // the depth of the #IF line
  NestingLevel firstEnd = 0;  // the level at the end of the first branch
  bool alternative = false;   // an #ELSE or #ELSEIF has come
  bool memberAtStart = false;
  bool memberAtFirstEnd = false;
  std::uint64_t selectsAtStart = 0;
  std::uint64_t selectsAtFirstEnd = 0;

  friend bool operator==(const BranchFrame&, const BranchFrame&) = default;
};

struct BranchRule {
  std::array<BranchFrame, MaxBranchDepth> frames{};  // innermost last
  std::uint16_t depth = 0;
  std::uint32_t overflow = 0;  // frames open beyond MaxBranchDepth

  // Start: an #IF that opens, at level. Each branch starts with the member
  // and Select states the #IF left, and the #END leaves them as the first
  // branch did.
  void Start(NestingLevel level, const MemberRule& members, const SelectRule& selects);
  // Alternative: an #ELSE or #ELSEIF at level; opens says whether the
  // directive opens a level of its own. False when no frame is open.
  bool Alternative(NestingLevel level, bool opens, MemberRule& members, SelectRule& selects, LinePlacement& place);
  // End: an #END; true when it placed the line (the frame had alternatives).
  bool End(bool opens, MemberRule& members, SelectRule& selects, LinePlacement& place);

  friend bool operator==(const BranchRule&, const BranchRule&) = default;
};

struct ContinuationRule {
  bool continues = false;       // the last line ended in " _": this line goes on with its statement
  NestingLevel firstDepth = 0;         // the depth of the statement's first line
  NestingLevel firstClassicDepth = 0;  // the same without the Select offsets of IndentCase

  // First: a line that starts a statement stands at depth (classicDepth
  // without the style's offsets); notes whether the statement goes on.
  void First(const CodeLine& line, NestingLevel classicDepth, NestingLevel depth) {
    continues = line.code.ends_with(" _");
    firstClassicDepth = classicDepth;
    firstDepth = depth;
  }

  friend bool operator==(const ContinuationRule&, const ContinuationRule&) = default;
};

struct EngineState {
  FormDefinitionRule formDefinition;
  MemberRule members;
  ContinuedIfRule continuedIf;
  BranchRule branches;
  SelectRule selects;
  ContinuationRule continuation;

  friend bool operator==(const EngineState&, const EngineState&) = default;
};

// LevelChange: the change code of one statement from its text (one of the
// pieces NextStatement gives) and keyword; may open a form definition and
// enter or leave the member state.
ChangeCode LevelChange(std::string_view statement, std::string_view keyword, EngineState& state);

// ClosedBlocks: the blocks a closing statement closes: for NEXT one per name
// after it ("Next j, i" two, "Next" one), for any other one.
NestingLevel ClosedBlocks(std::string_view statement, std::string_view keyword);

// PlaceSpanning: the rules that span lines, the later statements of a line
// and the style's rules, applied to the placement the keyword rules gave the
// line's first statement (change; Plain for a line without code or one that
// continues a statement, whose first statement it classifies itself).
// PlaceLine calls it for the lines they may concern.
void PlaceSpanning(const CodeLine& line, ChangeCode change, NestingLevel level, const FormatStyle& style,
                   LinePlacement& place, EngineState& state);

// PlaceLine: the placement of one split line at the given level, by the
// keyword rules and the rules that span lines, in style. Inline: it runs once
// for every line of every file, and most lines hold one statement and concern
// no rule that spans lines.
inline LinePlacement PlaceLine(const CodeLine& line, NestingLevel level, const FormatStyle& style,
                               EngineState& state) {
  LinePlacement place{level, level};
  const bool styled = style.indentCase || style.continuationIndent > 0;
  if (state.continuation.continues || (line.keyword.empty() && styled)) {
    PlaceSpanning(line, ChangeCode::Plain, level, style, place, state);
    return place;
  }
  if (line.keyword.empty()) return place;
  const std::string_view keyword = line.keyword;
  const ChangeCode change = LevelChange(line.first, keyword, state);
  switch (change) {
    case ChangeCode::Divides: place.depth = level - 1; break;
    case ChangeCode::Closes: {
      const NestingLevel closed = ClosedBlocks(line.first, keyword);
      place = {level - closed, level - closed};
      break;
    }
    case ChangeCode::Plain: break;
    case ChangeCode::Opens: place.levelAfter = level + 1; break;
  }
  if (styled || !line.rest.empty() || keyword.front() == '#' || (change == ChangeCode::Opens && keyword == "IF")) {
    PlaceSpanning(line, change, level, style, place, state);
    return place;
  }
  if (change == ChangeCode::Closes) state.formDefinition.Closed(place.levelAfter);
  state.continuation.First(line, place.depth, place.depth);
  return place;
}

}  // namespace lw
