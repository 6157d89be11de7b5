#pragma once

// The classify layer: how each line changes the block depth.
//
// LevelChange holds the keyword rules (format/keywords.h has the words).
// Given a line's statement and keyword (from SplitCodeLine: the code after
// its line number or label, and its first word upper-cased) it returns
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
//  - One-line loops: a FOR, DO, WHILE or WITH line whose statements (split at
//    colons outside string literals) close every loop and With they open
//    ("For i = 1 To 3: s = s + i: Next", "With o: .a = 1: End With") is
//    Plain. NEXT closes one loop per name after it ("Next j, i" two); LOOP,
//    WEND and END WITH one each.
//
// PlaceLine puts the keyword rules together with the rules that span lines,
// each a small state of EngineState with named steps:
//  - FormDefinitionRule: a BEGIN line opens a form definition; until a
//    closing line brings the level back to 0, a lone END closes a Begin.
//  - MemberRule: after a line that opens a Type or Enum block, every line is
//    a member (Plain), whatever its first word ("Sub As Integer"), until a
//    line whose first two words are END and TYPE or END and ENUM closes the
//    block. Conditional compilation lines keep their rules there.
//  - ContinuedIfRule: an IF line that opens a block and ends in " _" starts a
//    logical line that runs over every following line ending in " _" and ends
//    with the first line that does not (a blank or comment-only line ends it
//    too). When that logical line holds anything after a THEN word (outside
//    string literals, the continuation marks not counted), the If is a
//    one-line If: after its last line the level is back where it was.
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
//    line stands a level deeper for each Select open around it), directives in column 1
//    (a #IF, alternative or #END opens or closes no level of its own; #CONST
//    and they stand at depth 0), and ContinuationRule (the later physical
//    lines of a statement continued with " _" stand continuationIndent levels
//    deeper than its first line).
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
  bool continues = false;       // the last line ended in " _"
  NestingLevel firstDepth = 0;  // the depth of the statement's first line

  // Place puts a line that continues a statement levels deeper than its
  // first line, and notes whether the line goes on.
  void Place(const CodeLine& line, int levels, LinePlacement& place);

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

// LevelChange: the change code of one line from its statement and keyword;
// may open a form definition and enter or leave the member state.
ChangeCode LevelChange(std::string_view statement, std::string_view keyword, EngineState& state);

// PlaceSpanning: the rules that span lines and the style's rules, which may
// change where a line stands, applied to the placement the keyword rules gave
// it (change; Plain for a line without code). PlaceLine calls it for the
// lines they may concern.
void PlaceSpanning(const CodeLine& line, ChangeCode change, NestingLevel level, const FormatStyle& style,
                   LinePlacement& place, EngineState& state);

// PlaceLine: the placement of one split line at the given level, by the
// keyword rules and the rules that span lines, in style. Inline: it runs once
// for every line of every file, and most lines concern no rule that spans
// lines.
inline LinePlacement PlaceLine(const CodeLine& line, NestingLevel level, const FormatStyle& style,
                               EngineState& state) {
  LinePlacement place{level, level};
  if (line.keyword.empty()) {
    if (state.continuedIf.active || style.continuationIndent > 0 || style.indentCase) {
      PlaceSpanning(line, ChangeCode::Plain, level, style, place, state);
    }
    return place;
  }
  const std::string_view keyword = line.keyword;
  const ChangeCode change = LevelChange(line.statement, keyword, state);
  switch (change) {
    case ChangeCode::Divides: place.depth = level - 1; break;
    case ChangeCode::Closes: place = {level - 1, level - 1}; break;
    case ChangeCode::Plain: break;
    case ChangeCode::Opens: place.levelAfter = level + 1; break;
  }
  if (style.indentCase || style.continuationIndent > 0 || state.continuedIf.active || keyword.front() == '#' ||
      (change == ChangeCode::Opens && keyword == "IF")) {
    PlaceSpanning(line, change, level, style, place, state);
  } else if (change == ChangeCode::Closes) {
    state.formDefinition.Closed(place.levelAfter);
  }
  return place;
}

}  // namespace lw
