#include "format/split_code_line.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/byte_search.h"
#include "common/text.h"
#include "format/keywords.h"

namespace lw {
namespace {

// IsRemMarker: a REM word, in any letter case (Visual Basic saves it as
// "Rem"), starting at i. A tab or an apostrophe after it ends the word as a
// blank does: formatting turns what follows REM there into a line end or
// blanks, so any other rule would make the second formatting of a line differ
// from the first.
bool IsRemMarker(std::string_view line, std::size_t i) {
  // The byte before comes first: most r and R bytes are inside words.
  if (i > 0) {
    const char before = line[i - 1];
    if (before != ' ' && before != '\t' && before != ':') return false;
  }
  if (line.size() - i < 3 || AsciiUpper(line[i]) != 'R' || AsciiUpper(line[i + 1]) != 'E' ||
      AsciiUpper(line[i + 2]) != 'M') {
    return false;
  }
  if (i + 3 == line.size()) return true;
  const char after = line[i + 3];
  return after == ' ' || after == '\t' || after == '\'';
}

// AssignUpper copies text upper-cased into out, reusing out's storage.
void AssignUpper(std::string_view text, std::string& out) {
  out.assign(text);
  for (char& c : out) c = AsciiUpper(c);
}

std::string_view FirstWord(std::string_view text) {
  const auto space = text.find(' ');
  return space == std::string_view::npos ? text : text.substr(0, space);
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// AfterLeader: the statement that follows a line number or label, or the
// code itself when nothing follows it.
std::string_view AfterLeader(std::string_view code, std::size_t leaderSize) {
  if (leaderSize >= code.size()) return code;
  const std::string_view rest = StripLeading(code.substr(leaderSize + 1), " ");
  return rest.empty() ? code : rest;
}

#if defined(__SSE2__)
// CandidateBits: of the sixteen bytes at p, as bits (bit 0: p[0]), those
// NextCandidate stops at, and the blanks, tabs and colons (delimiters).
unsigned CandidateBits(const char* p, bool wordStart, unsigned& delimiters) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i colons = _mm_cmpeq_epi8(block, _mm_set1_epi8(':'));
  const __m128i delimiting = _mm_or_si128(
      colons, _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\t'))));
  const __m128i marks = _mm_or_si128(
      colons, _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\''))));
  const __m128i rs = _mm_cmpeq_epi8(_mm_or_si128(block, _mm_set1_epi8(0x20)), _mm_set1_epi8('r'));
  delimiters = static_cast<unsigned>(_mm_movemask_epi8(delimiting));
  const unsigned after = (delimiters << 1) | (wordStart ? 1u : 0u);
  return (static_cast<unsigned>(_mm_movemask_epi8(marks)) | (static_cast<unsigned>(_mm_movemask_epi8(rs)) & after)) &
         0xffffu;
}
#endif

// NextCandidate: the first byte of [p, end) that may start a comment or
// matters to the scan: a double quote, an apostrophe, a colon, or an R or r
// that starts a word (after a blank, tab or colon; wordStart says whether
// the byte before p is one, or p starts the line). Most R and r bytes are
// inside words: they are turned away here sixteen at a time, not one by one.
// The line starts at begin: the last bytes are tested with the sixteen that
// end the line, where it is that long (p is then past begin).
const char* NextCandidate(const char* begin, const char* p, const char* end, bool wordStart) {
#if defined(__SSE2__)
  unsigned delimiters = 0;
  for (; end - p >= 16; p += 16) {
    if (const unsigned hits = CandidateBits(p, wordStart, delimiters); hits != 0) return p + std::countr_zero(hits);
    wordStart = (delimiters & 0x8000u) != 0;
  }
  if (p != end && end - begin >= 16) {
    // The sixteen bytes that end the line, less those before p. The byte
    // before p is among them and tells whether p starts a word, as wordStart
    // does.
    const char* const last = end - 16;
    const unsigned hits = CandidateBits(last, false, delimiters) >> static_cast<unsigned>(p - last);
    return hits != 0 ? p + std::countr_zero(hits) : end;
  }
#endif
  for (; p != end; ++p) {
    const char c = *p;
    if (c == '"' || c == '\'' || c == ':') return p;
    if ((c == 'R' || c == 'r') && wordStart) return p;
    wordStart = c == ' ' || c == '\t';
  }
  return end;
}

// CommentStartFrom: CommentStart for a line whose first from bytes are
// blanks; colon tells whether a colon comes before the comment (in a string
// literal or not), so that most lines need no second scan for statements.
std::size_t CommentStartFrom(std::string_view line, std::size_t from, bool& colon) {
  // Scanning forward with the quote state counted from the start of the line:
  // the first marker outside a string literal starts the comment, whatever
  // quotes the comment itself holds.
  bool inString = false;
  colon = false;
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  // The bytes before from are blanks: the first one starts a word.
  bool wordStart = true;
  for (const char* p = begin + from; (p = NextCandidate(begin, p, end, wordStart)) != end; ++p) {
    const auto i = static_cast<std::size_t>(p - begin);
    wordStart = false;
    if (*p == '"') {
      inString = !inString;
    } else if (*p == ':') {
      colon = true;
      wordStart = true;
    } else if (!inString && (*p == '\'' || IsRemMarker(line, i))) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string_view StripTrailingBlanks(std::string_view text) {
  std::size_t last = text.size();
  while (last > 0 && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(0, last);
}

// RunsToTheEnd: a statement that starts text takes the rest of it: an IF
// statement or a directive.
bool RunsToTheEnd(std::string_view text) {
  if (text.front() == '#') return true;
  return text.size() >= 2 && AsciiUpper(text[0]) == 'I' && AsciiUpper(text[1]) == 'F' &&
         (text.size() == 2 || text[2] == ' ');
}

// SeparatorAt: the position of the first colon of text that separates
// statements, or npos.
std::size_t SeparatorAt(std::string_view text) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      inString = !inString;
    } else if (c == ':' && !inString && (i + 1 == text.size() || text[i + 1] != '=')) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view NextStatement(std::string_view& text) {
  for (;;) {
    text = StripLeading(text, Whitespace);
    if (text.empty()) return {};
    std::size_t end = std::string_view::npos;
    if (!RunsToTheEnd(text)) end = SeparatorAt(text);
    const std::string_view statement = StripTrailingBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!statement.empty()) return statement;
  }
}

std::size_t CommentStart(std::string_view line) {
  bool colon = false;
  return CommentStartFrom(line, 0, colon);
}

bool IsLineLabel(std::string_view word) {
  if (word.size() < 2 || word.back() != ':') return false;
  const std::string_view name = word.substr(0, word.size() - 1);
  const auto first = static_cast<unsigned char>(name.front());
  if (!IsAsciiLetter(first) && first < 0x80) return false;
  for (std::size_t i = 1; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsAsciiLetter(c) || IsDigit(static_cast<char>(c)) || c == '_' || c >= 0x80) continue;
    // The second byte of a double-byte character may be any of 64..126.
    if (c >= 0x40 && c <= 0x7E && static_cast<unsigned char>(name[i - 1]) >= 0x80) continue;
    return false;
  }
  return !IsBlockWord(name);
}

void SplitCodeLine(std::string_view line, CodeLine& out) {
  const auto start = static_cast<std::size_t>(SkipBlanks(line.data(), line.data() + line.size()) - line.data());
  bool colon = false;
  const std::size_t marker = CommentStartFrom(line, start, colon);
  if (marker == std::string_view::npos) {
    out.code = StripTrailingBlanks(line.substr(start));
    out.comment = {};
  } else {
    out.code = StripTrailingBlanks(line.substr(start, marker - start));
    out.comment = StripTrailingBlanks(line.substr(marker));
  }

  // The statement follows a line number (a first word that starts with a
  // digit) or a line label. A line number or label with nothing after it is
  // its own statement.
  const std::string_view word = FirstWord(out.code);
  const bool led = !word.empty() && (IsDigit(word.front()) || (word.back() == ':' && IsLineLabel(word)));
  out.statement = led ? AfterLeader(out.code, word.size()) : out.code;
  out.first = out.statement;
  out.rest = {};
  // Most statements hold no colon: they are one statement (the code is
  // trimmed already; after a line number a tab may still lead).
  if (!colon) {
    if (!out.first.empty() && out.first.front() == '\t') out.first = StripLeading(out.first, Whitespace);
  } else if (!led || out.statement.data() != out.code.data()) {
    out.rest = out.statement;
    out.first = NextStatement(out.rest);
    if (out.first.empty()) out.first = out.statement;  // nothing but colons
  }
  // The code's first word is first's when first starts the code and holds it.
  const bool sameWord = out.first.data() == out.code.data() && out.first.size() >= word.size();
  AssignUpper(sameWord ? word : FirstWord(out.first), out.keyword);
}

}  // namespace lw
