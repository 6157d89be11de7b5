#include "format/level_change.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "common/text.h"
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

bool IsOneOf(std::string_view keyword, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (keyword == w) return true;
  }
  return false;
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
  if (state.inMembers && !keyword.starts_with('#')) {
    // Members of a Type or Enum: only End Type or End Enum ends them.
    if (keyword == "END" && ClosesMembers(statement)) {
      state.inMembers = false;
      return ChangeCode::Closes;
    }
    return ChangeCode::Plain;
  }
  if (keyword == "DEF") {
    if (statement.find('=') != std::string_view::npos) return ChangeCode::Plain;
    if (ContainsIgnoreCase(statement, " SEG")) return ChangeCode::Plain;
    return ChangeCode::Opens;
  }
  if (IsOneOf(keyword, {"ELSE", "#ELSE", "ELSEIF", "#ELSEIF", "CASE"})) return ChangeCode::Divides;
  if (keyword == "END" || keyword == "#END") {
    // A lone End is the End statement of program code, except while a form
    // definition block is open, where it closes a Begin.
    if (EqualsIgnoreCase(statement, "END") && !state.formBlockOpen) return ChangeCode::Plain;
    return ChangeCode::Closes;
  }
  if (keyword == "BEGIN") {
    state.formBlockOpen = true;
    return ChangeCode::Opens;
  }
  if (IsOneOf(keyword, {"DO", "FOR", "WITH", "WHILE"})) {
    return ClosesOnItsLine(statement) ? ChangeCode::Plain : ChangeCode::Opens;
  }
  if (IsOneOf(keyword, {"BEGINPROPERTY", "SELECT"})) return ChangeCode::Opens;
  if (keyword == "IF" || keyword == "#IF") {
    // A multi-line If is known by its ending (the comment is already cut off).
    if (EndsWithIgnoreCase(statement, "THEN") || statement.ends_with(" _")) return ChangeCode::Opens;
    return ChangeCode::Plain;
  }
  if (keyword == "THEN" || keyword == "#THEN") return ChangeCode::Divides;
  if (IsOneOf(keyword, {"NEXT", "LOOP", "ENDPROPERTY"})) return ChangeCode::Closes;
  if (IsOneOf(keyword, {"PRIVATE", "PUBLIC", "STATIC", "FRIEND"})) {
    switch (DeclaredBlock(statement, keyword)) {
      case Declares::Nothing: return ChangeCode::Plain;
      case Declares::Procedure: return ChangeCode::Opens;
      case Declares::Members: state.inMembers = true; return ChangeCode::Opens;
    }
  }
  if (keyword == "TYPE" || keyword == "ENUM") {
    state.inMembers = true;
    return ChangeCode::Opens;
  }
  if (IsOneOf(keyword, {"FUNCTION", "SUB", "PROPERTY"})) return ChangeCode::Opens;
  if (keyword == "WEND") return ChangeCode::Closes;
  return ChangeCode::Plain;
}

namespace {

// ScanIfLine: follows one physical line of a continued If's logical line,
// noting a THEN word and anything after it. Quotes are counted per line,
// since a string literal cannot run on over a line end; the continuation
// mark " _" at its end is no statement.
void ScanIfLine(std::string_view text, EngineState& state) {
  if (text.ends_with(" _")) text.remove_suffix(2);
  bool inString = false;
  std::size_t wordStart = 0;
  bool wordQuoted = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool atEnd = i == text.size();
    const char c = atEnd ? ' ' : text[i];
    if (!inString && (c == ' ' || c == '\t')) {
      if (i > wordStart) {
        if (state.ifThenSeen) {
          state.ifStatementAfterThen = true;
          return;
        }
        if (!wordQuoted && EqualsIgnoreCase(text.substr(wordStart, i - wordStart), "THEN")) state.ifThenSeen = true;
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
  if (inString && state.ifThenSeen) state.ifStatementAfterThen = true;
}

// EndIfLine: the logical line of a continued If ends with this line.
void EndIfLine(LinePlacement& place, EngineState& state) {
  if (state.ifStatementAfterThen) place.levelAfter = state.ifLevel;
  state.ifContinues = false;
  state.ifThenSeen = false;
  state.ifStatementAfterThen = false;
  state.ifLevel = 0;
}

// Branches: the conditional compilation rules for a line whose keyword starts
// with "#", after the keyword rules placed it.
void Branches(std::string_view keyword, ChangeCode change, NestingLevel level, LinePlacement& place,
              EngineState& state) {
  if (keyword == "#IF") {
    if (change != ChangeCode::Opens) return;
    if (state.branchDepth == MaxBranchDepth) {
      ++state.branchOverflow;
      return;
    }
    state.branches[state.branchDepth++] = BranchFrame{level, 0, false, state.inMembers, false};
    return;
  }
  if (state.branchOverflow > 0) {
    if (keyword == "#END") --state.branchOverflow;
    return;
  }
  if (state.branchDepth == 0) return;
  BranchFrame& frame = state.branches[state.branchDepth - 1];
  if (keyword == "#ELSE" || keyword == "#ELSEIF") {
    if (!frame.alternative) {
      frame.alternative = true;
      frame.firstEnd = level;
      frame.memberAtFirstEnd = state.inMembers;
    }
    place = LinePlacement{frame.start, frame.start + 1};
    state.inMembers = frame.memberAtStart;
  } else if (keyword == "#END") {
    if (frame.alternative) {
      place = LinePlacement{frame.start, frame.firstEnd - 1};
      state.inMembers = frame.memberAtFirstEnd;
    }
    frame = BranchFrame{};
    --state.branchDepth;
  }
}

}  // namespace

void PlaceAcrossLines(const CodeLine& line, ChangeCode change, NestingLevel level, LinePlacement& place,
                      EngineState& state) {
  if (line.keyword.empty()) {
    // A blank or comment-only line cannot continue a statement.
    if (state.ifContinues) EndIfLine(place, state);
    return;
  }
  const std::string_view keyword = line.keyword;
  if (keyword.front() == '#') Branches(keyword, change, level, place, state);

  if (state.ifContinues) {
    ScanIfLine(line.code, state);
    if (!line.code.ends_with(" _")) EndIfLine(place, state);
  } else if (change == ChangeCode::Opens && keyword == "IF" && line.statement.ends_with(" _")) {
    state.ifContinues = true;
    state.ifLevel = level;
    std::string_view rest;
    FirstWordOf(line.statement, rest);  // past IF itself
    ScanIfLine(rest, state);
  }
}

}  // namespace lw
