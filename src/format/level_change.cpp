#include "format/level_change.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// LoopChange: how one colon-separated statement changes the count of open
// loops and Withs on its line.
int LoopChange(std::string_view piece) {
  std::string_view rest;
  const std::string_view word = FirstWordOf(piece, rest);
  if (EqualsIgnoreCase(word, "FOR") || EqualsIgnoreCase(word, "DO") || EqualsIgnoreCase(word, "WHILE") ||
      EqualsIgnoreCase(word, "WITH")) {
    return 1;
  }
  if (EqualsIgnoreCase(word, "LOOP") || EqualsIgnoreCase(word, "WEND")) return -1;
  if (EqualsIgnoreCase(word, "NEXT")) {
    // "Next j, i" closes one loop per name.
    if (Trim(rest).empty()) return -1;
    return -1 - static_cast<int>(std::count(rest.begin(), rest.end(), ','));
  }
  if (EqualsIgnoreCase(word, "END")) {
    std::string_view after;
    return EqualsIgnoreCase(FirstWordOf(rest, after), "WITH") ? -1 : 0;
  }
  return 0;
}

// ClosesOnItsLine: a loop or With statement whose own line, split at colons
// outside string literals, closes every loop and With it opens.
bool ClosesOnItsLine(std::string_view statement) {
  if (std::memchr(statement.data(), ':', statement.size()) == nullptr) return false;
  int open = 0;
  bool inString = false;
  std::size_t pieceStart = 0;
  for (std::size_t i = 0; i <= statement.size(); ++i) {
    if (i < statement.size()) {
      if (statement[i] == '"') inString = !inString;
      if (inString || statement[i] != ':') continue;
    }
    open += LoopChange(statement.substr(pieceStart, i - pieceStart));
    pieceStart = i + 1;
  }
  return open == 0;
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
    case KeywordRule::Loop:
      return ClosesOnItsLine(statement) ? ChangeCode::Plain : ChangeCode::Opens;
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

void ContinuationRule::Place(const CodeLine& line, int levels, LinePlacement& place) {
  if (continues) {
    place.depth = firstDepth + levels;
    place.continues = true;
  } else {
    firstDepth = place.depth;
  }
  continues = line.code.ends_with(" _");
}

namespace {

// PlaceDirective: the branch rules for a line whose keyword starts with "#",
// and with directives in column 1 the level of none of their own.
void PlaceDirective(const CodeLine& line, ChangeCode change, NestingLevel level, const FormatStyle& style,
                    LinePlacement& place, EngineState& state) {
  const std::string_view keyword = line.keyword;
  const bool opens = !style.directivesColumn1;
  if (keyword == "#IF") {
    if (change != ChangeCode::Opens) return;
    state.branches.Start(level, state.members, state.selects);
    if (!opens) place = LinePlacement{0, level};
  } else if (keyword == "#ELSE" || keyword == "#ELSEIF") {
    state.branches.Alternative(level, opens, state.members, state.selects, place);
    if (!opens) place.depth = 0;
  } else if (keyword == "#END") {
    const bool placed = state.branches.End(opens, state.members, state.selects, place);
    if (!opens) place = LinePlacement{0, placed ? place.levelAfter : level};
  } else if (!opens) {
    if (const Keyword* entry = FindKeyword(keyword); entry != nullptr && entry->directive) place.depth = 0;
  }
}

}  // namespace

void PlaceSpanning(const CodeLine& line, ChangeCode change, NestingLevel level, const FormatStyle& style,
                   LinePlacement& place, EngineState& state) {
  if (line.keyword.empty()) {
    // A blank or comment-only line cannot continue a statement.
    if (state.continuedIf.active) state.continuedIf.Finish(place);
  } else {
    const std::string_view keyword = line.keyword;
    if (change == ChangeCode::Closes) state.formDefinition.Closed(place.levelAfter);
    if (keyword.front() == '#') PlaceDirective(line, change, level, style, place, state);

    if (state.continuedIf.active) {
      state.continuedIf.Scan(line.code);
      if (!line.code.ends_with(" _")) state.continuedIf.Finish(place);
    } else if (change == ChangeCode::Opens && keyword == "IF" && line.statement.ends_with(" _")) {
      std::string_view rest;
      FirstWordOf(line.statement, rest);  // past IF itself
      state.continuedIf.Start(level, rest);
    }
  }
  if (style.indentCase) {
    place.depth += state.selects.Offset(std::min(level, place.levelAfter));
    state.selects.After(change == ChangeCode::Opens && line.keyword == "SELECT", level, place.levelAfter);
  }
  if (style.continuationIndent > 0) state.continuation.Place(line, style.continuationIndent, place);
}

}  // namespace lw
