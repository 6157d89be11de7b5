#pragma once

// The keyword table: every first word of a statement that selects a block
// rule, and its rule. The one list of such words: the classify layer looks
// rules up in it, and the splitter keeps its words from being taken for line
// labels ("Else:" is no label).

#include <algorithm>
#include <array>
#include <string_view>

#include "common/text.h"

namespace lw {

enum class KeywordRule {
  Opens,      // the level rises: Sub, Function, Property, BeginProperty, Do, For, While, With
  Divides,    // stands one level out, the level stays: Else, ElseIf, Then
  Closes,     // stands one level out, the level falls: Next, Loop, Wend, EndProperty
  Case,       // divides its Select
  Select,     // opens a Select Case
  End,        // closes a block, but alone it is the End statement (outside a form definition)
  Begin,      // opens a form definition block
  If,         // opens when the line ends in Then or " _"
  Declarer,   // Private, Public, Static, Friend: opens what the next word declares
  Members,    // Type, Enum: opens a block of members
  Def,        // DEF FN of old Basic: opens a multi-line function
  Directive,  // #Const: no block of its own
};

struct Keyword {
  std::string_view word;  // upper case
  KeywordRule rule;
  bool directive = false;  // conditional compilation (#If, #Else, ...)
};

// FindKeyword: the table's entry for an upper-cased word, or nullptr.
const Keyword* FindKeyword(std::string_view upperWord);

// IsBlockWord: word, in any letter case, is one of the table's.
bool IsBlockWord(std::string_view word);

// KeywordBuffer: room for a later statement's keyword. A longer word is cut
// to 16 bytes, still longer than any keyword, so it matches none.
using KeywordBuffer = std::array<char, 16>;

// KeywordOf: the first blank-delimited word of statement, upper-cased into
// buffer (which the result views). Inline: the engine asks it for every
// later statement of a line.
inline std::string_view KeywordOf(std::string_view statement, KeywordBuffer& buffer) {
  const std::size_t word = std::min(statement.find(' '), statement.size());
  const std::size_t size = std::min(word, buffer.size());
  for (std::size_t i = 0; i < size; ++i) buffer[i] = AsciiUpper(statement[i]);
  return {buffer.data(), size};
}

}  // namespace lw
