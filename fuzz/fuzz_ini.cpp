// fuzz_ini: the INI codec (ProfileLookup / ProfileAssign) over any bytes.
//
// Input layout, so that seeds stay readable text: the first line is
// "section|key|value" (in the value, \r, \n and \\ stand for CR, LF and a
// backslash); everything after the first LF is the INI text. Aborts when
//  - after assigning, looking the key up does not give the value cut at its
//    first CR or LF and trimmed of blanks and tabs;
//  - assigning changes what any other key of the text looks up to;
//  - assigning the same value again changes the text;
//  - (with the options library) the options loaded from the text break their
//    own rules, or saving and loading them again gives other options, or
//    saving them twice gives another text than saving once;
//  - (with the options library) a project style file's section Style reads
//    to a value out of its key's range, its error names no key or quotes a
//    long value whole, or a note names no line of the text;
//  - a name escaped for the terminal keeps a control character or is not
//    UTF-8, or an excerpt of UTF-8 is not.
// Names that no INI file can hold (empty, with line ends, "=" in a key, "]"
// in a section, blanks around them) only have to survive without a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "platform/profile.h"
#ifdef LW_FUZZ_HAVE_OPTIONS
#include "options/options_store.h"
#include "options/style_settings.h"
#endif

namespace {

[[noreturn]] void Fail(const char* what, std::string_view section, std::string_view key) {
  std::fprintf(stderr, "fuzz_ini: %s\n  section: [%.*s]\n  key:     [%.*s]\n", what,
               static_cast<int>(section.size()), section.data(), static_cast<int>(key.size()), key.data());
  std::abort();
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'r' || next == 'n' || next == '\\') {
        out.push_back(next == 'r' ? '\r' : next == 'n' ? '\n' : '\\');
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

bool HasAny(std::string_view text, std::string_view set) { return text.find_first_of(set) != std::string_view::npos; }

bool UsableName(std::string_view name, std::string_view forbidden) {
  return !name.empty() && lw::Trim(name) == name && !HasAny(name, forbidden) && name.find('\0') == std::string_view::npos;
}

// KeysOf lists (section, key) pairs of a text with a deliberately simple
// reading; pairs the real reader does not see simply look up to nothing,
// before and after.
std::vector<std::pair<std::string_view, std::string_view>> KeysOf(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> keys;
  std::string_view section;
  bool inSection = false;
  std::size_t start = 0;
  while (start < text.size() && keys.size() < 64) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = lw::Trim(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      section = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      inSection = true;
    } else if (const std::size_t eq = line.find('='); inSection && eq != std::string_view::npos && eq > 0) {
      keys.emplace_back(section, line.substr(0, eq));
    }
  }
  return keys;
}

#ifdef LW_FUZZ_HAVE_OPTIONS
void CheckOptions(std::string_view text) {
  const lw::ListingOptions loaded = lw::LoadOptionsFromText(text);
  if (loaded.indent < 0) Fail("negative indent loaded", "Options", "Indent");
  if (loaded.time != lw::Time24Hour && loaded.time != lw::Time12Hour) Fail("odd time loaded", "Options", "Time");
  if (loaded.headerSize == 0 || loaded.codeSize == 0) Fail("size 0 loaded", "Options", "HeaderSize/CodeSize");
  if (loaded.headerFont.empty() || loaded.codeFont.empty()) Fail("empty font loaded", "Options", "HeaderFont/CodeFont");
  if (lw::FindCodePage(loaded.codePage) == nullptr) Fail("unknown code page loaded", "Options", "CodePage");

  const std::string saved = lw::SaveOptionsToText(loaded, text);
  if (!(lw::LoadOptionsFromText(saved) == loaded)) Fail("saved options load differently", "Options", "");
  if (lw::SaveOptionsToText(loaded, saved) != saved) Fail("saving twice differs from saving once", "Options", "");

  // The style keys the options file holds are those of the loaded options.
  const lw::StyleValues user = lw::UserStyleValues(text);
  for (lw::StyleKey key : lw::StyleKeys) {
    if (const std::optional<int>& value = lw::At(user, key); value && *value != lw::StyleValue(lw::StyleOf(loaded), key)) {
      Fail("options file style value differs from the loaded options", "Options", lw::StyleKeyName(key));
    }
  }
}

void CheckProjectStyle(std::string_view text) {
  std::vector<std::string> notes;
  const auto read = lw::ProjectStyleFromText(text, "f", &notes);
  const std::size_t lineCount = lw::SplitTextLines(text).size();
  for (const std::string& note : notes) {
    // "f:LINE: what (ignored)", LINE one of the text's.
    const std::size_t colon = note.find(':', 2);
    const std::string_view line = std::string_view(note).substr(2, colon == std::string::npos ? 0 : colon - 2);
    std::size_t number = 0;
    for (char c : line) number = lw::IsDigit(c) && number < lineCount + 1 ? number * 10 + (c - '0') : lineCount + 1;
    if (!note.starts_with("f:") || number == 0 || number > lineCount || !note.ends_with(" (ignored)")) {
      Fail("style note names no line of the text", "Style", "");
    }
  }
  if (!read) {
    bool named = false;
    for (lw::StyleKey key : lw::StyleKeys) named = named || read.error().what.starts_with(lw::StyleKeyName(key));
    if (!named) Fail("style error names no key", "Style", "");
    if (read.error().what.size() > 200) Fail("style error quotes too much of its value", "Style", "");
    return;
  }
  for (lw::StyleKey key : lw::StyleKeys) {
    const std::optional<int>& value = lw::At(read.value(), key);
    if (value && !lw::StyleValueProblem(key, *value).empty()) Fail("style value out of range", "Style", lw::StyleKeyName(key));
  }
}
#endif

// CheckShown: text as a terminal is shown it holds nothing a terminal acts
// on, and is well-formed UTF-8; an excerpt of UTF-8 stays UTF-8.
void CheckShown(std::string_view text) {
  const std::string shown = lw::EscapeControls(text);
  for (char c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail("a control character left unescaped", "", "");
  }
  if (!lw::IsValidUtf8(shown)) Fail("escaped text is not UTF-8", "", "");
  if (lw::IsValidUtf8(text) && !lw::IsValidUtf8(lw::Excerpt(text))) Fail("an excerpt cuts a character", "", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lf = input.find('\n');
  const std::string_view header = input.substr(0, lf);
  const std::string_view text = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);

  const std::size_t bar1 = header.find('|');
  const std::size_t bar2 = bar1 == std::string_view::npos ? bar1 : header.find('|', bar1 + 1);
  const std::string_view section = header.substr(0, bar1);
  const std::string_view key =
      bar1 == std::string_view::npos ? std::string_view() : header.substr(bar1 + 1, bar2 - bar1 - 1);
  const std::string value = bar2 == std::string_view::npos ? std::string() : Unescape(header.substr(bar2 + 1));

  CheckShown(input);
  const std::string assigned = lw::ProfileAssign(text, section, key, value);
  (void)lw::ProfileLookup(text, section, key);
#ifdef LW_FUZZ_HAVE_OPTIONS
  CheckOptions(text);
  CheckProjectStyle(text);
#endif

  if (!UsableName(section, "[]\r\n") || !UsableName(key, "=\r\n") || key.front() == '[' || key.front() == ';') {
    return 0;
  }

  const std::string_view cut = std::string_view(value).substr(0, value.find_first_of("\r\n"));
  const std::optional<std::string> found = lw::ProfileLookup(assigned, section, key);
  if (!found) Fail("assigned key not found", section, key);
  if (*found != lw::Trim(cut)) Fail("assigned key looks up to another value", section, key);

  for (const auto& [otherSection, otherKey] : KeysOf(text)) {
    if (lw::EqualsIgnoreCase(lw::Trim(otherSection), section) && lw::EqualsIgnoreCase(lw::Trim(otherKey), key)) {
      continue;
    }
    if (lw::ProfileLookup(text, otherSection, otherKey) != lw::ProfileLookup(assigned, otherSection, otherKey)) {
      Fail("assigning changed another key", otherSection, otherKey);
    }
  }

  if (lw::ProfileAssign(assigned, section, key, value) != assigned) Fail("assigning twice changes the text", section, key);
  return 0;
}
