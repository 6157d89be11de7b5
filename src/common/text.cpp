#include "common/text.h"

namespace lw {

std::string_view StripLeading(std::string_view text, std::string_view set) {
  const auto first = text.find_first_not_of(set);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view StripTrailing(std::string_view text, std::string_view set) {
  const auto last = text.find_last_not_of(set);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view set) {
  return StripTrailing(StripLeading(text, set), set);
}

std::vector<TextLine> SplitTextLines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) stop = text.size();
    std::size_t next = stop;
    if (next < text.size()) {
      next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    }
    lines.push_back(TextLine{start, stop, next, text.substr(start, stop - start), text.substr(stop, next - stop)});
    start = next;
  }
  return lines;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool ContainsIgnoreCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (EqualsIgnoreCase(text.substr(i, needle.size()), needle)) return true;
  }
  return false;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& code) {
  const auto byte = static_cast<unsigned char>(text[i++]);
  if (byte < 0x80) {
    code = byte;
    return true;
  }
  std::size_t more = 0;
  if ((byte & 0xE0) == 0xC0) {
    more = 1;
    code = byte & 0x1F;
  } else if ((byte & 0xF0) == 0xE0) {
    more = 2;
    code = byte & 0x0F;
  } else if ((byte & 0xF8) == 0xF0) {
    more = 3;
    code = byte & 0x07;
  } else {
    return false;
  }
  if (i + more > text.size()) return false;
  for (std::size_t k = 0; k < more; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr char32_t Smallest[4] = {0, 0x80, 0x800, 0x10000};
  if (code < Smallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  i += more;
  return true;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  char32_t code = 0;
  while (i < text.size()) {
    if (!DecodeUtf8(text, i, code)) return false;
  }
  return true;
}

namespace {

// IsHiddenFormat: a character that changes how a terminal lays out the text
// around it rather than showing a glyph.
bool IsHiddenFormat(char32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

void AppendHex(std::string& out, std::string_view prefix, unsigned value, int digits) {
  constexpr std::string_view Hex = "0123456789abcdef";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += Hex[(value >> shift) & 0xF];
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20 && static_cast<unsigned char>(text[i]) < 0x7F) {
    ++i;
  }
  if (i == text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  out.reserve(text.size() + 16);
  while (i < text.size()) {
    const std::size_t start = i;
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t code = 0;
    if (!DecodeUtf8(text, i, code) || byte < 0x20 || byte == 0x7F) {
      AppendHex(out, "\\x", byte, 2);
    } else if (IsHiddenFormat(code)) {
      AppendHex(out, "\\u", static_cast<unsigned>(code), 4);
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

std::string Excerpt(std::string_view value) {
  if (value.size() <= MaxQuotedBytes) return std::string(value);
  std::size_t cut = MaxQuotedBytes;
  // Back to the first byte of the character the cut would split.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  return std::string(value.substr(0, cut)) + "...";
}

std::string JoinedList(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::string JoinedLines(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += '\n';
    text += items[i];
  }
  return text;
}

}  // namespace lw
