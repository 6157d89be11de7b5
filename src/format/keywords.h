#pragma once

// The keyword table: every first word of a statement that selects a block
// rule, and its rule. The one list of such words: the classify layer looks
// rules up in it, and the splitter keeps its words from being taken for line
// labels ("Else:" is no label).

#include <string_view>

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

}  // namespace lw
