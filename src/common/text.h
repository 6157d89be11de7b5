#pragma once

// Byte-string helpers shared by the formatter, the options and the printer.
// Source text is single-byte and never decoded here; upper-casing maps only the
// plain Latin letters a-z, so bytes of other code pages pass through unchanged.
// The UTF-8 helpers serve text that is UTF-8 already (decoded text, names on
// disk).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

inline constexpr std::string_view CrLf = "\r\n";
// The UTF-8 byte-order mark some editors put at the start of a file.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
// Blank and tab: the characters trimmed from code and comment text.
inline constexpr std::string_view Whitespace = " \t";

// StripLeading returns text without its leading run of characters from set.
std::string_view StripLeading(std::string_view text, std::string_view set);
// StripTrailing returns text without its trailing run of characters from set.
std::string_view StripTrailing(std::string_view text, std::string_view set);
// Trim strips both ends.
std::string_view Trim(std::string_view text, std::string_view set = Whitespace);

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// WithoutByteOrderMark: text less a leading UTF-8 byte-order mark.
constexpr std::string_view WithoutByteOrderMark(std::string_view text) {
  return text.starts_with(Utf8ByteOrderMark) ? text.substr(Utf8ByteOrderMark.size()) : text;
}

std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

// EqualsIgnoreCase compares two texts with a-z and A-Z taken as equal.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// StartsWithIgnoreCase / ContainsIgnoreCase: the same comparison on a prefix / anywhere.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
bool ContainsIgnoreCase(std::string_view text, std::string_view needle);

// DecodeUtf8 reads the UTF-8 character at text[i] into code and moves i past
// it. A malformed one (a stray byte, a cut or overlong sequence, a surrogate,
// a value above U+10FFFF) gives false, with i moved past its first byte only.
// i must be below text.size().
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& code);

// IsAscii: every byte of text is below 0x80.
bool IsAscii(std::string_view text);

// IsValidUtf8: text is well-formed UTF-8 (shortest forms, no surrogates,
// nothing above U+10FFFF). Plain ASCII is.
bool IsValidUtf8(std::string_view text);

// EscapeControls: text as a terminal or a log may show it, so that a name
// read from a project or a disk cannot move the cursor, colour the terminal,
// reorder what follows or start a new line. Each C0 control (tab, CR and LF
// included) and DEL becomes "\xHH"; each C1 control (U+0080 to U+009F),
// bidirectional embedding, override or isolate (U+202A to U+202E, U+2066 to
// U+2069) and line or paragraph separator (U+2028, U+2029) becomes "\uHHHH";
// a byte that is not part of well-formed UTF-8 becomes "\xHH". Everything
// else, backslashes too (they separate the folders of project entries),
// passes unchanged. Hex digits are lower case.
std::string EscapeControls(std::string_view text);

// MaxQuotedBytes: the most of a value a message quotes.
inline constexpr std::size_t MaxQuotedBytes = 80;

// Excerpt: value as a message quotes it: whole when it has at most
// MaxQuotedBytes bytes, else its first bytes up to that many (never half a
// UTF-8 character) followed by "...".
std::string Excerpt(std::string_view value);

// TextLine: one line of a text held in memory, and where it lies.
struct TextLine {
  std::size_t begin = 0;  // first byte of the line
  std::size_t end = 0;    // one past the content (where the line end starts)
  std::size_t next = 0;   // first byte of the next line
  std::string_view content;
  std::string_view lineEnd;  // "\r\n", "\n", "\r" or "" for a last line without one
};

// JoinedList: "a", "a and b", "a, b and c" (for messages that name files).
std::string JoinedList(const std::vector<std::string>& items);
// JoinedLines: the items, one a line ("\n" between them).
std::string JoinedLines(const std::vector<std::string>& items);

// SplitTextLines cuts text at CRLF, lone LF and lone CR; a last line without
// an end is a line, an empty text has none.
std::vector<TextLine> SplitTextLines(std::string_view text);

}  // namespace lw
