#include "print/word_splitter.h"

namespace lw {

void NextWord(std::string& text, std::string_view delimiters, std::string& word) {
  word.clear();
  const std::size_t start = text.find_first_not_of(delimiters);
  if (start == std::string::npos) {
    text.clear();
    return;
  }
  const std::size_t end = text.find_first_of(delimiters, start);
  if (end == std::string::npos) {
    word = text.substr(start);
    text.clear();
    return;
  }
  word = text.substr(start, end - start);
  const std::size_t next = text.find_first_not_of(delimiters, end);
  if (next == std::string::npos) {
    text.clear();
  } else {
    text.erase(0, next);
  }
}

}  // namespace lw
