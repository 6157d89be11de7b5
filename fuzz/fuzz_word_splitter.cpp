// fuzz_word_splitter: NextWord, SplitWords and the declaration check over any
// bytes. The first byte picks the delimiters (blank; blank and tab; comma and
// semicolon), the rest is the text. Aborts when
//  - a word is empty while text remains, holds a delimiter, or is not the
//    text's first run of non-delimiters;
//  - taking words one by one loses or adds characters other than delimiters;
//  - a declared procedure's name holds a blank or "(" (but for a property's
//    " (Get)"), or the index loses an entry or leaves its order;
//  - the declaration check over the text's lines names a procedure on a line
//    it does not print bold;
//  - the head a declaration keeps on one line is not there exactly for the
//    lines that declare, or does not end with the name (or its "(").

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "print/procedure_index.h"
#include "print/word_splitter.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string WithoutDelimiters(std::string_view text, std::string_view delimiters) {
  std::string out;
  for (char c : text) {
    if (delimiters.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::array<std::string_view, 3> Delimiters = {" ", " \t", ",;"};
  const std::string_view delimiters = Delimiters[data[0] % Delimiters.size()];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string text(input);
  std::string joined;
  std::string word;
  for (std::size_t guard = 0; guard <= input.size() + 1; ++guard) {
    const std::size_t first = text.find_first_not_of(delimiters);
    lw::NextWord(text, delimiters, word);
    if (word.empty()) {
      Check(first == std::string::npos);
      Check(text.empty());
      break;
    }
    Check(word.find_first_of(delimiters) == std::string::npos);
    joined += word;
    Check(text.empty() || delimiters.find(text[0]) == std::string_view::npos);
  }
  Check(text.empty());
  Check(joined == WithoutDelimiters(input, delimiters));

  std::array<std::string, 3> words;
  lw::SplitWords(input, delimiters, words);
  Check(WithoutDelimiters(input, delimiters).starts_with(words[0] + (words[0].empty() ? "" : words[1])));

  lw::ProcedureIndex index;
  const auto name = lw::DeclaredProcedure(input);
  const std::size_t head = lw::DeclarationHeadSize(input);
  Check((head > 0) == name.has_value() && head <= input.size());
  if (name) {
    const std::string_view kept = input.substr(0, head);
    const std::string_view identifier = std::string_view(*name).substr(0, name->find(" ("));
    Check(kept.ends_with(identifier) || (kept.ends_with("(") && kept.substr(0, head - 1).ends_with(identifier)));
  }
  if (name) {
    // The identifier, and for a property " (Get)", " (Let)" or " (Set)".
    const std::string identifier = name->substr(0, name->find(" ("));
    Check(!identifier.empty() && identifier.find_first_of(" (:") == std::string::npos);
    Check(identifier.size() == name->size() || name->size() == identifier.size() + 6);
    index.Add(*name, 2);
    index.Add(input, 1);
    index.Add(*name, 1);
    Check(index.Entries().size() == 3);
    for (std::size_t i = 1; i < index.Entries().size(); ++i) {
      const std::string a = lw::ToLowerAscii(index.Entries()[i - 1]);
      const std::string b = lw::ToLowerAscii(index.Entries()[i]);
      Check(!(b < a));
    }
  }
  lw::DeclarationReader reader;
  std::string_view lines = input;
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    Check(!reader.Read(lines.substr(0, end)) || reader.Bold());
    lines.remove_prefix(std::min(end + 1, lines.size()));
  }
  return 0;
}
