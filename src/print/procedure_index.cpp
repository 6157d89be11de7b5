#include "print/procedure_index.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "components/print_engine.h"

namespace lw {
namespace {

bool LessIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = AsciiLower(a[i]);
    const char y = AsciiLower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

// NumericPage: the page number an entry ends with (0 when none).
int NumericPage(std::string_view digits) {
  int page = 0;
  for (char c : digits) {
    if (!IsDigit(c) || page > 100000000) return 0;
    page = page * 10 + (c - '0');
  }
  return page;
}

}  // namespace

namespace {

// Modifier: a word that may stand, in any order, before a procedure's kind.
bool IsModifier(std::string_view word) {
  for (std::string_view modifier : {"PUBLIC", "PRIVATE", "FRIEND", "GLOBAL", "STATIC"}) {
    if (EqualsIgnoreCase(word, modifier)) return true;
  }
  return false;
}

// ProcedureHead: what the words before a declaration's name say.
struct ProcedureHead {
  bool complete = false;      // modifiers and a whole kind were read
  std::string_view property;  // "Get", "Let" or "Set" of a property, as written
  std::string_view rest;      // the text from the name on (blanks skipped)
};

// FirstWord: the blank-delimited word text starts with; text is left at the
// word after it.
std::string_view FirstWord(std::string_view& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(start);
  const std::size_t end = std::min(text.find(' '), text.size());
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  const std::size_t next = text.find_first_not_of(' ');
  text.remove_prefix(next == std::string_view::npos ? text.size() : next);
  return word;
}

ProcedureHead ReadHead(std::string_view text) {
  ProcedureHead head;
  std::string_view word = FirstWord(text);
  // A handful of modifiers at most: "Public Static", "Static Friend"...
  for (int modifiers = 0; modifiers < 5 && IsModifier(word); ++modifiers) word = FirstWord(text);
  if (EqualsIgnoreCase(word, "SUB") || EqualsIgnoreCase(word, "FUNCTION")) {
    head.complete = true;
  } else if (EqualsIgnoreCase(word, "PROPERTY")) {
    const std::string_view access = FirstWord(text);
    if (!EqualsIgnoreCase(access, "GET") && !EqualsIgnoreCase(access, "LET") && !EqualsIgnoreCase(access, "SET")) {
      return head;
    }
    head.complete = true;
    head.property = access;
  }
  head.rest = text;
  return head;
}

// StartsName: a name starts with a letter (bytes from 0x80 are the letters
// of other code pages).
bool StartsName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::optional<std::string> DeclaredProcedure(std::string_view trimmedLine) {
  const ProcedureHead head = ReadHead(trimmedLine);
  if (!head.complete) return std::nullopt;
  std::string_view rest = head.rest;
  std::string name(FirstWord(rest));
  // "Total(a" and the "Touch:" of "Sub Touch: Beep: End Sub" name Total and Touch.
  const std::size_t end = name.find_first_of("(:");
  if (end != std::string::npos) name.erase(end);
  if (name.empty() || !StartsName(name[0])) return std::nullopt;
  if (!head.property.empty()) {
    name += " (";
    name += head.property;
    name += ')';
  }
  return name;
}

bool EndsContinued(std::string_view trimmedLine) {
  return trimmedLine == "_" || trimmedLine.ends_with(" _") || trimmedLine.ends_with("\t_");
}

std::optional<std::string> DeclarationReader::Read(std::string_view trimmedLine) {
  const bool continued = EndsContinued(trimmedLine);
  m_continued = m_continuing;
  if (m_continuing) {
    m_continuing = continued;
    if (m_head.empty() || trimmedLine == "_") return std::nullopt;
    // The name follows the keywords on a line of its own.
    std::string joined = m_head + ' ' + std::string(trimmedLine);
    m_head.clear();
    if (auto name = DeclaredProcedure(joined)) return name;
    m_continuing = false;
    return std::nullopt;
  }
  m_bold = false;
  if (auto name = DeclaredProcedure(trimmedLine)) {
    m_bold = true;
    m_continuing = continued;
    return name;
  }
  if (continued) {
    // "Private Sub _" and the name on the next line.
    const std::string_view before = StripTrailing(trimmedLine.substr(0, trimmedLine.size() - 1), " \t");
    const ProcedureHead head = ReadHead(before);
    if (head.complete && head.rest.empty()) {
      m_head.assign(before);
      m_bold = true;
      m_continuing = true;
    }
  }
  return std::nullopt;
}

void ProcedureIndex::Add(std::string_view name, int page, int top) {
  m_inFileOrder.push_back(Procedure{std::string(name), page, top});
  std::string entry(name);
  entry += '\t';
  entry += std::to_string(page);
  const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                                   [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
  m_tops.insert(m_tops.begin() + (at - m_entries.begin()), top);
  m_entries.insert(at, std::move(entry));
}

std::optional<std::string> CollectIndexEntry(PrintEngine& engine, DeclarationReader& reader,
                                             std::string_view trimmedLine) {
  auto name = reader.Read(trimmedLine);
  if (reader.Bold()) engine.Settings().fontBold = true;
  return name;
}

void PrintIndex(PrintEngine& engine, const ProcedureIndex& index) {
  EngineSettings& settings = engine.Settings();
  settings.indentLeft = 0;
  settings.indentFirst = 0;
  engine.NewPage();
  settings.textAlign = TextAlign::Center;
  engine.Paragraph("");
  settings.fontBold = true;
  engine.Paragraph("INDEX");
  settings.fontBold = false;
  for (std::size_t i = 0; i < index.Entries().size(); ++i) {
    const std::string& entry = index.Entries()[i];
    const std::size_t tab = entry.find('\t');
    settings.textAlign = TextAlign::Left;
    engine.Text(std::string_view(entry).substr(0, tab));
    settings.textAlign = TextAlign::Right;
    const std::string_view page = tab == std::string::npos ? std::string_view() : std::string_view(entry).substr(tab + 1);
    settings.linkTarget = NumericPage(page);
    settings.linkTargetTop = index.Tops()[i];
    engine.Paragraph(page);
  }
  settings.linkTarget = 0;
  settings.linkTargetTop = 0;
  settings.textAlign = TextAlign::Left;
}

}  // namespace lw
