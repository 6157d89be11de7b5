#pragma once

// NextWord and SplitWords: the words of a line, for the declaration check.
//
// A word is a run of characters none of which is among the delimiters (a
// text of delimiter characters). Works on bytes.

#include <array>
#include <string>
#include <string_view>

namespace lw {

// NextWord removes the first word from text and returns it in word (empty
// when text holds no word); text then starts at the word after it, or is
// empty when no other word follows.
void NextWord(std::string& text, std::string_view delimiters, std::string& word);

// SplitWords fills words, from the first element on, with the successive
// words of text; it stops at the first element left empty (those after it
// keep what they held).
template <std::size_t N>
void SplitWords(std::string_view text, std::string_view delimiters, std::array<std::string, N>& words) {
  std::string copy(text);
  for (std::string& word : words) {
    NextWord(copy, delimiters, word);
    if (word.empty()) return;
  }
}

}  // namespace lw
