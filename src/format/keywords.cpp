#include "format/keywords.h"

#include <array>
#include <cstdint>

#include "common/text.h"

namespace lw {
namespace {

using enum KeywordRule;

// In byte order of the words, for the binary search.
constexpr std::array<Keyword, 33> Table = {{
    {"#CONST", Directive, true},
    {"#ELSE", Divides, true},
    {"#ELSEIF", Divides, true},
    {"#END", End, true},
    {"#IF", If, true},
    {"#THEN", Divides, true},
    {"BEGIN", Begin},
    {"BEGINPROPERTY", Opens},
    {"CASE", Case},
    {"DEF", Def},
    {"DO", Opens},
    {"ELSE", Divides},
    {"ELSEIF", Divides},
    {"END", End},
    {"ENDPROPERTY", Closes},
    {"ENUM", Members},
    {"FOR", Opens},
    {"FRIEND", Declarer},
    {"FUNCTION", Opens},
    {"IF", If},
    {"LOOP", Closes},
    {"NEXT", Closes},
    {"PRIVATE", Declarer},
    {"PROPERTY", Opens},
    {"PUBLIC", Declarer},
    {"SELECT", Select},
    {"STATIC", Declarer},
    {"SUB", Opens},
    {"THEN", Divides},
    {"TYPE", Members},
    {"WEND", Closes},
    {"WHILE", Opens},
    {"WITH", Opens},
}};

constexpr bool Sorted() {
  for (std::size_t i = 1; i < Table.size(); ++i) {
    if (!(Table[i - 1].word < Table[i].word)) return false;
  }
  return true;
}
static_assert(Sorted(), "the keyword table must stay in byte order");

// Index: for each first character, the entries that start with it. Every
// line asks the table, and most first words are no keyword: they are turned
// away by their first character or their length.
struct Range {
  std::uint8_t first = 0;
  std::uint8_t end = 0;
};
constexpr std::array<Range, 128> Index = [] {
  std::array<Range, 128> index{};
  for (std::size_t i = 0; i < Table.size(); ++i) {
    Range& range = index[static_cast<unsigned char>(Table[i].word.front())];
    if (range.end == 0) range.first = static_cast<std::uint8_t>(i);
    range.end = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}();

}  // namespace

const Keyword* FindKeyword(std::string_view upperWord) {
  if (upperWord.empty()) return nullptr;
  const auto first = static_cast<unsigned char>(upperWord.front());
  if (first >= Index.size()) return nullptr;
  const Range range = Index[first];
  for (std::size_t i = range.first; i < range.end; ++i) {
    if (Table[i].word.size() == upperWord.size() && Table[i].word == upperWord) return &Table[i];
  }
  return nullptr;
}

bool IsBlockWord(std::string_view word) {
  // Upper-cased on the stack: every line label asks.
  std::array<char, 13> upper{};  // as long as BEGINPROPERTY, the longest
  if (word.size() > upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) upper[i] = AsciiUpper(word[i]);
  return FindKeyword(std::string_view(upper.data(), word.size())) != nullptr;
}

}  // namespace lw
