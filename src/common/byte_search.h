#pragma once

// Byte searches for the formatter's hot loops (line ends, comment markers,
// leading blanks). They test eight bytes at a time, which matters on files of
// millions of lines, and fall back to plain loops for the last few bytes and
// on big-endian machines. With SSE2 (every x86-64) they test sixteen.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lw {

namespace byte_search_detail {

constexpr std::uint64_t Lows = 0x7f7f7f7f7f7f7f7full;
constexpr std::uint64_t Highs = 0x8080808080808080ull;

constexpr std::uint64_t Broadcast(char c) { return 0x0101010101010101ull * static_cast<unsigned char>(c); }

// ZeroBytes: the high bit of each byte of the result is set exactly where
// word has a zero byte (no carries between bytes, so no false positives).
constexpr std::uint64_t ZeroBytes(std::uint64_t word) { return ~(((word & Lows) + Lows) | word) & Highs; }

inline std::uint64_t Load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

constexpr bool Wide = std::endian::native == std::endian::little;

}  // namespace byte_search_detail

// FindAnyOf: the first byte of [begin, end) equal to one of Wanted, or end.
template <char... Wanted>
const char* FindAnyOf(const char* begin, const char* end) {
  using namespace byte_search_detail;
  const char* p = begin;
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = (_mm_cmpeq_epi8(block, _mm_set1_epi8(Wanted)) | ...);
    if (const int mask = _mm_movemask_epi8(hits); mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
  }
#endif
  if constexpr (Wide) {
    for (; end - p >= 8; p += 8) {
      const std::uint64_t word = Load(p);
      const std::uint64_t hits = (ZeroBytes(word ^ Broadcast(Wanted)) | ...);
      if (hits != 0) return p + std::countr_zero(hits) / 8;
    }
  }
  for (; p != end; ++p) {
    if (((*p == Wanted) || ...)) return p;
  }
  return end;
}

// SkipBlanks: the first byte of [begin, end) that is neither blank nor tab.
inline const char* SkipBlanks(const char* begin, const char* end) {
  using namespace byte_search_detail;
  const char* p = begin;
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\t')));
    if (const int mask = _mm_movemask_epi8(blank) ^ 0xffff; mask != 0) {
      return p + std::countr_zero(static_cast<unsigned>(mask));
    }
  }
#endif
  if constexpr (Wide) {
    for (; end - p >= 8; p += 8) {
      const std::uint64_t word = Load(p);
      const std::uint64_t blank = ZeroBytes(word ^ Broadcast(' ')) | ZeroBytes(word ^ Broadcast('\t'));
      const std::uint64_t other = ~blank & Highs;
      if (other != 0) return p + std::countr_zero(other) / 8;
    }
  }
  while (p != end && (*p == ' ' || *p == '\t')) ++p;
  return p;
}

}  // namespace lw
