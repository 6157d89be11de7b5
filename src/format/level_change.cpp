#include "format/level_change.h"

#include "common/text.h"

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

// OpensProcedureOrType: a PRIVATE, PUBLIC or STATIC line declares a Sub,
// Function, Property or Type (after one more optional STATIC) only when that
// is the next whole word; a substring test would take "Public SubTotal" or
// "Private Const MSG = ""bad type""" for a block.
bool OpensProcedureOrType(std::string_view code) {
  std::size_t pos = 0;
  NextWord(code, pos);  // PRIVATE, PUBLIC or STATIC
  std::string_view word = NextWord(code, pos);
  if (EqualsIgnoreCase(word, "STATIC")) word = NextWord(code, pos);
  return EqualsIgnoreCase(word, "SUB") || EqualsIgnoreCase(word, "FUNCTION") ||
         EqualsIgnoreCase(word, "PROPERTY") || EqualsIgnoreCase(word, "TYPE");
}

bool IsOneOf(std::string_view keyword, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (keyword == w) return true;
  }
  return false;
}

}  // namespace

ChangeCode LevelChange(std::string_view code, std::string_view keyword, EngineState& state) {
  if (keyword == "DEF") {
    if (code.find('=') != std::string_view::npos) return ChangeCode::Plain;
    if (ContainsIgnoreCase(code, " SEG")) return ChangeCode::Plain;
    return ChangeCode::Opens;
  }
  if (IsOneOf(keyword, {"ELSE", "#ELSE", "ELSEIF", "#ELSEIF", "CASE"})) return ChangeCode::Divides;
  if (keyword == "END" || keyword == "#END") {
    // A lone End is the End statement of program code, except while a form
    // definition block is open, where it closes a Begin.
    if (EqualsIgnoreCase(code, "END") && !state.formBlockOpen) return ChangeCode::Plain;
    return ChangeCode::Closes;
  }
  if (keyword == "BEGIN") {
    state.formBlockOpen = true;
    return ChangeCode::Opens;
  }
  if (IsOneOf(keyword, {"BEGINPROPERTY", "DO", "SELECT", "FOR", "WITH"})) return ChangeCode::Opens;
  if (keyword == "IF" || keyword == "#IF") {
    // A multi-line If is known by its ending (the comment is already cut off).
    if (EndsWithIgnoreCase(code, "THEN") || code.ends_with(" _")) return ChangeCode::Opens;
    return ChangeCode::Plain;
  }
  if (keyword == "THEN" || keyword == "#THEN") return ChangeCode::Divides;
  if (IsOneOf(keyword, {"NEXT", "LOOP", "ENDPROPERTY"})) return ChangeCode::Closes;
  if (IsOneOf(keyword, {"PRIVATE", "PUBLIC", "STATIC"})) {
    return OpensProcedureOrType(code) ? ChangeCode::Opens : ChangeCode::Plain;
  }
  if (IsOneOf(keyword, {"FUNCTION", "TYPE", "WHILE", "SUB", "PROPERTY"})) return ChangeCode::Opens;
  if (keyword == "WEND") return ChangeCode::Closes;
  return ChangeCode::Plain;
}

}  // namespace lw
