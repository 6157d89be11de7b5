#include "print/procedure_index.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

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

// DeclaredName: the name a head's rest starts with, a view into it; empty
// when there is none.
std::string_view DeclaredName(const ProcedureHead& head) {
  if (!head.complete) return {};
  std::string_view rest = head.rest;
  std::string_view name = FirstWord(rest);
  // "Total(a" and the "Touch:" of "Sub Touch: Beep: End Sub" name Total and Touch.
  name = name.substr(0, name.find_first_of("(:"));
  if (name.empty() || !StartsName(name[0])) return {};
  return name;
}

}  // namespace

std::optional<std::string> DeclaredProcedure(std::string_view trimmedLine) {
  const ProcedureHead head = ReadHead(trimmedLine);
  std::string name(DeclaredName(head));
  if (name.empty()) return std::nullopt;
  if (!head.property.empty()) {
    name += " (";
    name += head.property;
    name += ')';
  }
  return name;
}

std::size_t DeclarationHeadSize(std::string_view trimmedLine) {
  const std::string_view name = DeclaredName(ReadHead(trimmedLine));
  if (name.empty()) return 0;
  std::size_t end = static_cast<std::size_t>(name.data() - trimmedLine.data()) + name.size();
  if (end < trimmedLine.size() && trimmedLine[end] == '(') ++end;
  return end;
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

namespace {

constexpr int TabStep = 720;  // the engine's tab stops, from the left margin

// IndexCell: one entry as the index prints it.
struct IndexCell {
  std::string_view name;
  std::string_view page;
  int target = 0;
  int top = 0;
};

IndexCell CellOf(const ProcedureIndex& index, std::size_t i) {
  const std::string_view entry = index.Entries()[i];
  const std::size_t tab = entry.find('\t');
  IndexCell cell;
  cell.name = entry.substr(0, tab);
  cell.page = tab == std::string_view::npos ? std::string_view() : entry.substr(tab + 1);
  cell.target = NumericPage(cell.page);
  cell.top = index.Tops()[i];
  return cell;
}

int Width(PrintEngine& engine, std::string_view text) {
  engine.MeasureText(text);
  return engine.TextWidth();
}

// LeaderText: name, a blank, leader dots and a blank, then page, the dots as
// many as keep it within width.
std::string LeaderText(PrintEngine& engine, const IndexCell& cell, int width, int blank, int dot) {
  const int room = width - Width(engine, cell.name) - Width(engine, cell.page) - 2 * blank;
  std::string text(cell.name);
  text += ' ';
  text.append(static_cast<std::size_t>(std::max(1, room / std::max(dot, 1))), '.');
  text += ' ';
  text += cell.page;
  return text;
}

// PrintLongEntry: an entry wider than a line, its name at the left margin
// and its page at the right, the whole line a link.
void PrintLongEntry(PrintEngine& engine, const IndexCell& cell) {
  EngineSettings& settings = engine.Settings();
  engine.Text(cell.name);
  settings.textAlign = TextAlign::Right;
  settings.linkTarget = cell.target;
  settings.linkTargetTop = cell.top;
  engine.Paragraph(cell.page);
  settings.linkTarget = 0;
  settings.linkTargetTop = 0;
  settings.textAlign = TextAlign::Left;
}

}  // namespace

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
  settings.textAlign = TextAlign::Left;
  const std::size_t count = index.Entries().size();
  if (count == 0) return;

  // Columns as wide as the widest entry with two dots, each starting at a
  // tab stop a blank or more after the one before.
  const int blank = Width(engine, " ");
  const int dot = Width(engine, ".");
  const int lineHeight = std::max(engine.TextHeight(), 1);
  int widest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const IndexCell cell = CellOf(index, i);
    widest = std::max(widest, Width(engine, cell.name) + Width(engine, cell.page));
  }
  const int content = widest + 2 * blank + 2 * dot;
  const int textArea = engine.PaperWidth() - settings.marginLeft - settings.marginRight;
  const int stride = (content + blank + TabStep - 1) / TabStep * TabStep;
  const int columns = std::max(1, (textArea + blank) / stride);
  // Each cell ends within a tab step of the next column's stop, so that the
  // tab after it reaches that stop; one column spans the text width.
  const int cellWidth = columns == 1 ? textArea : stride - blank;
  const int bottom = engine.BodyBottom();

  std::size_t next = 0;
  std::string row;
  bool fresh = false;  // the page was started for the rows to come
  while (next < count) {
    if (content > textArea) {
      // Wider than a line: it wraps where a name ends, one entry a line.
      for (; next < count; ++next) PrintLongEntry(engine, CellOf(index, next));
      break;
    }
    // The page's rest, filled down each column and then across (a fresh
    // page when not one line is left).
    engine.MeasureParagraph("");
    if (bottom - engine.ParaTop() < lineHeight && !fresh) {
      engine.NewPage();
      fresh = true;
      continue;
    }
    fresh = false;
    const int rows = std::max(1, (bottom - engine.ParaTop()) / lineHeight);
    const std::size_t taken = std::min(count - next, static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    const std::size_t rowsHere = (taken + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
    for (std::size_t r = 0; r < rowsHere; ++r) {
      row.clear();
      std::vector<IndexCell> cells;
      for (std::size_t c = 0; c * rowsHere + r < taken; ++c) {
        const IndexCell cell = CellOf(index, next + c * rowsHere + r);
        if (c > 0) row += '\t';
        row += LeaderText(engine, cell, cellWidth, blank, dot);
        cells.push_back(cell);
      }
      engine.Paragraph(row);
      // The row's place, read after it was printed: on the page it went to.
      engine.MeasureParagraph("");
      const int top = engine.ParaTop() - lineHeight;
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].target == 0) continue;
        const int x = settings.marginLeft + static_cast<int>(c) * stride;
        engine.Link(LinkArea{x, top, cellWidth, lineHeight, cells[c].target, cells[c].top});
      }
    }
    next += taken;
    if (next < count) {
      engine.NewPage();
      fresh = true;
    }
  }
}

}  // namespace lw
