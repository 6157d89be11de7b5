// The word-at-a-time searches against the plain definitions, on every offset
// and length of random texts (bytes above 0x7f included, where carries would
// show).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/byte_search.h"

namespace lw {
namespace {

TEST(ByteSearch, AgreesWithPlainSearches) {
  std::uint32_t state = 99;
  auto next = [&state] {
    // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same texts on every run.
    // Only the top byte is used, because the low bits of such a generator repeat after short
    // periods.
    state = state * 1664525u + 1013904223u;
    return state >> 24;
  };
  const std::string alphabet = std::string(" \t'\"R\r\nax\x80\xff\x7f\x01", 14) + std::string(1, '\0');
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const unsigned length = next() % 40;
    for (unsigned i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    // Includes from == text.size(), where begin equals end and each search must return end.
    for (std::size_t from = 0; from <= text.size(); ++from) {
      const char* begin = text.data() + from;
      const char* end = text.data() + text.size();
      const std::size_t quote = text.find_first_of(std::string("\"'R"), from);
      const std::size_t lineEnd = text.find_first_of("\r\n", from);
      const std::size_t nonBlank = text.find_first_not_of(" \t", from);
      // The searches report no match as end, std::string as npos; this maps one to the other.
      const auto at = [&](std::size_t pos) { return pos == std::string::npos ? end : text.data() + pos; };
      // The extra parentheses keep the commas between template arguments from splitting the
      // macro's arguments.
      ASSERT_EQ((FindAnyOf<'"', '\'', 'R'>(begin, end)), at(quote)) << round << " " << from;
      ASSERT_EQ((FindAnyOf<'\r', '\n'>(begin, end)), at(lineEnd)) << round << " " << from;
      ASSERT_EQ(SkipBlanks(begin, end), at(nonBlank)) << round << " " << from;
    }
  }
}

}  // namespace
}  // namespace lw
