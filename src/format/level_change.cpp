#include "format/level_change.h"

#include <algorithm>
#include <array>
#include <bit>

#include "common/text.h"
#include "format/keywords.h"
#include "format/split_code_line.h"

namespace lw {
namespace {

// NextWord returns the word of text after the word that ends at pos (words are
// split at runs of blanks) and moves pos past it.
std::string_view NextWord(std::string_view text, std::size_t& pos) {
  const auto start = text.find_first_not_of(' ', pos);
  if (start == std::string_view::npos) {
    pos = text.size();
    return {};
  }
  auto end = text.find(' ', start);
  if (end == std::string_view::npos) end = text.size();
  pos = end;
  return text.substr(start, end - start);
}

enum class Declares { Nothing, Procedure, Members };

// DeclaredBlock: what a PRIVATE, PUBLIC, STATIC or FRIEND line declares. Only
// the next whole word counts (after one more optional STATIC for Sub,
// Function, Property and Type; Enum must follow at once, and never after
// STATIC), since a substring test would take "Public SubTotal" or
// "Private Const MSG = ""bad type""" for a block.
Declares DeclaredBlock(std::string_view statement, std::string_view keyword) {
  std::size_t pos = 0;
  NextWord(statement, pos);  // the keyword itself
  std::string_view word = NextWord(statement, pos);
  if (EqualsIgnoreCase(word, "ENUM")) return keyword == "STATIC" ? Declares::Nothing : Declares::Members;
  if (EqualsIgnoreCase(word, "STATIC")) word = NextWord(statement, pos);
  if (EqualsIgnoreCase(word, "SUB") || EqualsIgnoreCase(word, "FUNCTION") || EqualsIgnoreCase(word, "PROPERTY")) {
    return Declares::Procedure;
  }
  return EqualsIgnoreCase(word, "TYPE") ? Declares::Members : Declares::Nothing;
}

// ClosesMembers: the statement is End Type or End Enum.
bool ClosesMembers(std::string_view statement) {
  std::size_t pos = 0;
  NextWord(statement, pos);  // END
  const std::string_view word = NextWord(statement, pos);
  return EqualsIgnoreCase(word, "TYPE") || EqualsIgnoreCase(word, "ENUM");
}

// FirstWordOf: the first word of a statement piece, skipping blanks and tabs
// before it; rest is what follows the word.
std::string_view FirstWordOf(std::string_view piece, std::string_view& rest) {
  piece = StripLeading(piece, Whitespace);
  std::size_t end = 0;
  while (end < piece.size() && piece[end] != ' ' && piece[end] != '\t') ++end;
  rest = piece.substr(end);
  return piece.substr(0, end);
}

}  // namespace

ChangeCode LevelChange(std::string_view statement, std::string_view keyword, EngineState& state) {
  if (state.members.inside && !keyword.starts_with('#')) {
    // Members of a Type or Enum: only End Type or End Enum ends them.
    if (keyword == "END" && ClosesMembers(statement)) {
      state.members.inside = false;
      return ChangeCode::Closes;
    }
    return ChangeCode::Plain;
  }
  const Keyword* entry = FindKeyword(keyword);
  if (entry == nullptr) return ChangeCode::Plain;
  switch (entry->rule) {
    case KeywordRule::Opens:
    case KeywordRule::Select:
      return ChangeCode::Opens;
    case KeywordRule::Divides:
    case KeywordRule::Case:
      return ChangeCode::Divides;
    case KeywordRule::Closes:
      return ChangeCode::Closes;
    case KeywordRule::End:
      // A lone End is the End statement of program code, except while a form
      // definition block is open, where it closes a Begin.
      if (EqualsIgnoreCase(statement, "END") && !state.formDefinition.open) return ChangeCode::Plain;
      return ChangeCode::Closes;
    case KeywordRule::Begin:
      state.formDefinition.Begin();
      return ChangeCode::Opens;
    case KeywordRule::If:
      // A multi-line If is known by its ending (the comment is already cut off).
      if (EndsWithIgnoreCase(statement, "THEN") || statement.ends_with(" _")) return ChangeCode::Opens;
      return ChangeCode::Plain;
    case KeywordRule::Declarer:
      switch (DeclaredBlock(statement, keyword)) {
        case Declares::Nothing: return ChangeCode::Plain;
        case Declares::Procedure: return ChangeCode::Opens;
        case Declares::Members: state.members.inside = true; return ChangeCode::Opens;
      }
      return ChangeCode::Plain;
    case KeywordRule::Members:
      state.members.inside = true;
      return ChangeCode::Opens;
    case KeywordRule::Def:
      if (statement.find('=') != std::string_view::npos) return ChangeCode::Plain;
      if (ContainsIgnoreCase(statement, " SEG")) return ChangeCode::Plain;
      return ChangeCode::Opens;
    case KeywordRule::Directive:
      return ChangeCode::Plain;
  }
  return ChangeCode::Plain;
}

NestingLevel ClosedBlocks(std::string_view statement, std::string_view keyword) {
  if (keyword != "NEXT") return 1;
  std::string_view names;
  FirstWordOf(statement, names);
  if (Trim(names).empty()) return 1;
  return 1 + static_cast<NestingLevel>(std::count(names.begin(), names.end(), ','));
}

void ContinuedIfRule::Start(NestingLevel level, std::string_view rest) {
  active = true;
  levelBefore = level;
  Scan(rest);
}

void ContinuedIfRule::Scan(std::string_view text) {
  // Quotes are counted per line, since a string literal cannot run on over a
  // line end; the continuation mark " _" at its end is no statement.
  if (text.ends_with(" _")) text.remove_suffix(2);
  bool inString = false;
  std::size_t wordStart = 0;
  bool wordQuoted = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool atEnd = i == text.size();
    const char c = atEnd ? ' ' : text[i];
    if (!inString && (c == ' ' || c == '\t')) {
      if (i > wordStart) {
        if (thenSeen) {
          statementAfterThen = true;
          return;
        }
        if (!wordQuoted && EqualsIgnoreCase(text.substr(wordStart, i - wordStart), "THEN")) thenSeen = true;
      }
      wordStart = i + 1;
      wordQuoted = false;
      continue;
    }
    if (c == '"') {
      inString = !inString;
      wordQuoted = true;
    }
  }
  // A literal left open runs to the end of the line: it is a word too.
  if (inString && thenSeen) statementAfterThen = true;
}

void ContinuedIfRule::Finish(LinePlacement& place) {
  if (statementAfterThen) place.levelAfter = levelBefore;  // a one-line If
  *this = ContinuedIfRule{};
}

void BranchRule::Start(NestingLevel level, const MemberRule& members, const SelectRule& selects) {
  if (depth == MaxBranchDepth) {
    ++overflow;
    return;
  }
  frames[depth++] = BranchFrame{level, 0, false, members.inside, false, selects.open, 0};
}

bool BranchRule::Alternative(NestingLevel level, bool opens, MemberRule& members, SelectRule& selects,
                             LinePlacement& place) {
  if (overflow > 0 || depth == 0) return false;
  BranchFrame& frame = frames[depth - 1];
  if (!frame.alternative) {
    frame.alternative = true;
    frame.firstEnd = level;
    frame.memberAtFirstEnd = members.inside;
    frame.selectsAtFirstEnd = selects.open;
  }
  place = LinePlacement{frame.start, frame.start + (opens ? 1 : 0)};
  members.inside = frame.memberAtStart;
  selects.open = frame.selectsAtStart;
  return true;
}

bool BranchRule::End(bool opens, MemberRule& members, SelectRule& selects, LinePlacement& place) {
  if (overflow > 0) {
    --overflow;
    return false;
  }
  if (depth == 0) return false;
  BranchFrame& frame = frames[depth - 1];
  const bool placed = frame.alternative;
  if (placed) {
    place = LinePlacement{frame.start, frame.firstEnd - (opens ? 1 : 0)};
    members.inside = frame.memberAtFirstEnd;
    selects.open = frame.selectsAtFirstEnd;
    // The blocks the first branch left open lose the #IF's own level below them.
    if (opens) selects.Lower(frame.start + 1);
  }
  frame = BranchFrame{};
  --depth;
  return placed;
}

namespace {

constexpr int SelectLevels = 64;

std::uint64_t LevelBit(NestingLevel level) { return std::uint64_t{1} << level; }

}  // namespace

int SelectRule::Offset(NestingLevel inner) const {
  if (inner <= 0) return 0;
  const std::uint64_t around = inner >= SelectLevels ? open : open & (LevelBit(inner) - 1);
  return std::popcount(around);
}

void SelectRule::After(bool opensSelect, NestingLevel level, NestingLevel levelAfter) {
  if (opensSelect && level >= 0 && level < SelectLevels) open |= LevelBit(level);
  // A Select at level k is open while the level stays above k.
  if (levelAfter <= 0) {
    open = 0;
  } else if (levelAfter < SelectLevels) {
    open &= LevelBit(levelAfter) - 1;
  }
}

void SelectRule::Lower(NestingLevel from) {
  if (from < 1 || from >= SelectLevels) return;
  const std::uint64_t below = open & (LevelBit(from) - 1);
  open = below | ((open >> from) << (from - 1));
}

namespace {

// PlaceDirective: the branch rules for a line whose keyword starts with "#",
// and with directives in column 1 the level of none of their own. True when
// the line goes to column 1, where no other rule may move it.
bool PlaceDirective(const CodeLine& line, ChangeCode change, NestingLevel level, const FormatStyle& style,
                    LinePlacement& place, EngineState& state) {
  const std::string_view keyword = line.keyword;
  const bool opens = !style.directivesColumn1;
  if (keyword == "#IF") {
    if (change != ChangeCode::Opens) return false;
    state.branches.Start(level, state.members, state.selects);
    if (!opens) place = LinePlacement{0, level};
  } else if (keyword == "#ELSE" || keyword == "#ELSEIF") {
    state.branches.Alternative(level, opens, state.members, state.selects, place);
    if (!opens) place.depth = 0;
  } else if (keyword == "#END") {
    const bool placed = state.branches.End(opens, state.members, state.selects, place);
    if (!opens) place = LinePlacement{0, placed ? place.levelAfter : level};
  } else if (const Keyword* entry = FindKeyword(keyword); !opens && entry != nullptr && entry->directive) {
    place.depth = 0;
  } else {
    return false;
  }
  return !opens;
}

// ContinuedChange: the change of the first statement of a line that goes on
// with the statement of the line before: its first word opens and closes
// nothing, but Then, Else, ElseIf and Case stand one level out.
ChangeCode ContinuedChange(std::string_view keyword, const MemberRule& members) {
  if (members.inside) return ChangeCode::Plain;
  const Keyword* entry = FindKeyword(keyword);
  if (entry == nullptr || entry->directive) return ChangeCode::Plain;
  const bool divides = entry->rule == KeywordRule::Divides || entry->rule == KeywordRule::Case;
  return divides ? ChangeCode::Divides : ChangeCode::Plain;
}

// StartContinuedIf: an IF statement that opened at level; when it goes on
// over the next line, its logical line starts.
void StartContinuedIf(std::string_view statement, NestingLevel level, EngineState& state) {
  if (!statement.ends_with(" _")) return;
  std::string_view rest;
  FirstWordOf(statement, rest);  // past IF itself
  state.continuedIf.Start(level, rest);
}

// PlaceLaterStatements: the statements after the first in rest open, close
// or divide for the lines below, in place.levelAfter.
void PlaceLaterStatements(std::string_view rest, const FormatStyle& style, LinePlacement& place,
                          EngineState& state) {
  KeywordBuffer buffer;
  for (std::string_view statement = NextStatement(rest); !statement.empty(); statement = NextStatement(rest)) {
    // Below level 0 the count stops: the caller reports the nesting error.
    // A directive counts only first on its line.
    if (place.levelAfter < 0 || statement.front() == '#') return;
    const std::string_view keyword = KeywordOf(statement, buffer);
    const NestingLevel before = place.levelAfter;
    const ChangeCode change = LevelChange(statement, keyword, state);
    if (change == ChangeCode::Opens) {
      ++place.levelAfter;
      if (keyword == "IF") StartContinuedIf(statement, before, state);
    } else if (change == ChangeCode::Closes) {
      place.levelAfter -= ClosedBlocks(statement, keyword);
      state.formDefinition.Closed(place.levelAfter);
    }
    if (style.indentCase) state.selects.After(change == ChangeCode::Opens && keyword == "SELECT", before, place.levelAfter);
  }
}

}  // namespace

void PlaceSpanning(const CodeLine& line, ChangeCode change, NestingLevel level, const FormatStyle& style,
                   LinePlacement& place, EngineState& state) {
  ContinuationRule& continuation = state.continuation;
  const bool continued = continuation.continues;
  std::string_view later = line.rest;
  if (continued) {
    // The line goes on with the statement of the line before: it has no line
    // number or label, and its statements are those of its code.
    later = line.code;
    KeywordBuffer buffer;
    change = ContinuedChange(KeywordOf(NextStatement(later), buffer), state.members);
    if (change == ChangeCode::Divides) place.depth = level - 1;
    place.continues = true;
  }
  NestingLevel afterStatements = place.levelAfter;
  bool column1 = false;  // a directive in column 1: no Select stands it deeper
  if (state.continuedIf.active) {
    // Everything on the lines of an If's logical line belongs to the If.
    later = {};
    state.continuedIf.Scan(line.code);
    if (!line.code.ends_with(" _")) state.continuedIf.Finish(place);
  } else if (!continued && !line.keyword.empty()) {
    const std::string_view keyword = line.keyword;
    if (keyword.front() == '#') {
      column1 = PlaceDirective(line, change, level, style, place, state);
    } else if (change == ChangeCode::Opens && keyword == "IF") {
      StartContinuedIf(line.first, level, state);
    }
    // With the level the directive rules left (an #End If in column 1 closes
    // no level).
    if (change == ChangeCode::Closes) state.formDefinition.Closed(place.levelAfter);
  }
  int offset = 0;
  if (style.indentCase) {
    offset = state.selects.Offset(std::min(level, place.levelAfter));
    state.selects.After(change == ChangeCode::Opens && line.keyword == "SELECT", level, place.levelAfter);
  }
  if (!later.empty()) {
    PlaceLaterStatements(later, style, place, state);
    afterStatements = place.levelAfter;
  }
  if (continued) {
    // A line that closes blocks its own logical line opened stands with them.
    place.depth = std::min(place.depth, std::max(continuation.firstClassicDepth, afterStatements));
  }
  const NestingLevel classicDepth = place.depth;
  if (!column1) place.depth += offset;
  if (!continued) {
    continuation.First(line, classicDepth, place.depth);
  } else {
    if (style.continuationIndent > 0) place.depth = continuation.firstDepth + style.continuationIndent;
    continuation.continues = line.code.ends_with(" _");
  }
}

}  // namespace lw
