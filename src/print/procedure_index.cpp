#include "print/procedure_index.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "components/print_engine.h"
#include "print/word_splitter.h"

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

std::optional<std::string> DeclaredProcedure(std::string_view trimmedLine) {
  std::array<std::string, 3> words;
  SplitWords(trimmedLine, " ", words);
  const auto firstIs = [&words](std::string_view keyword) { return EqualsIgnoreCase(words[0], keyword); };
  const auto secondIs = [&words](std::string_view keyword) { return EqualsIgnoreCase(words[1], keyword); };
  std::string name;
  if (firstIs("PUBLIC") || firstIs("PRIVATE") || firstIs("STATIC")) {
    if (!secondIs("SUB") && !secondIs("FUNCTION")) return std::nullopt;
    name = words[2];
  } else if (firstIs("SUB") || firstIs("FUNCTION")) {
    name = words[1];
  } else {
    return std::nullopt;
  }
  // "Total(a" and the "Touch:" of "Sub Touch: Beep: End Sub" name Total and Touch.
  const std::size_t end = name.find_first_of("(:");
  if (end != std::string::npos) name.erase(end);
  return name;
}

void ProcedureIndex::Add(std::string_view name, int page) {
  m_inFileOrder.push_back(Procedure{std::string(name), page});
  std::string entry(name);
  entry += '\t';
  entry += std::to_string(page);
  const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                                   [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
  m_entries.insert(at, std::move(entry));
}

std::optional<std::string> CollectIndexEntry(PrintEngine& engine, std::string_view trimmedLine) {
  auto name = DeclaredProcedure(trimmedLine);
  if (name) engine.Settings().fontBold = true;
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
  for (const std::string& entry : index.Entries()) {
    const std::size_t tab = entry.find('\t');
    settings.textAlign = TextAlign::Left;
    engine.Text(std::string_view(entry).substr(0, tab));
    settings.textAlign = TextAlign::Right;
    const std::string_view page = tab == std::string::npos ? std::string_view() : std::string_view(entry).substr(tab + 1);
    settings.linkTarget = NumericPage(page);
    engine.Paragraph(page);
  }
  settings.linkTarget = 0;
  settings.textAlign = TextAlign::Left;
}

}  // namespace lw
