#include "format/kept_lines.h"

#include <string_view>

#include "common/text.h"

namespace lw {

FormattingSwitch SwitchOf(const CodeLine& line) {
  if (!line.code.empty()) return FormattingSwitch::None;
  std::string_view text = line.comment;
  if (text.starts_with('\'')) {
    text.remove_prefix(1);
  } else if (text.size() >= 3 && EqualsIgnoreCase(text.substr(0, 3), "REM")) {
    text.remove_prefix(3);
  } else {
    return FormattingSwitch::None;
  }
  constexpr std::string_view Name = "linewright:";
  text = StripLeading(text, Whitespace);
  if (text.size() < Name.size() || !EqualsIgnoreCase(text.substr(0, Name.size()), Name)) return FormattingSwitch::None;
  text = StripLeading(text.substr(Name.size()), Whitespace);
  std::size_t word = 0;
  while (word < text.size() && text[word] != ' ' && text[word] != '\t') ++word;
  const std::string_view value = text.substr(0, word);
  if (EqualsIgnoreCase(value, "off")) return FormattingSwitch::Off;
  if (EqualsIgnoreCase(value, "on")) return FormattingSwitch::On;
  return FormattingSwitch::None;
}

bool InRanges(const LineRanges& ranges, std::size_t line) {
  for (const LineRange& range : ranges) {
    if (line >= range.first && line <= range.last) return true;
  }
  return false;
}

}  // namespace lw
