#pragma once

// The procedure index: Sub and Function declarations print bold and, on
// request, are listed with their page numbers on a last page.
//
// A line (trimmed of blanks) declares a procedure when its first blank-
// delimited word is SUB or FUNCTION (the name is the second word), or is
// PUBLIC, PRIVATE or STATIC followed by SUB or FUNCTION (the name is the
// third word), keywords compared in upper case. Property procedures, Declare
// statements, End lines and numbered or labelled lines are not declarations.
// A procedure declared, written and ended on one line ("Private Function
// Foo(): Foo = 42: End Function") is a declaration as any other.
// The name is that word cut at its first "(" or ":": "Command1_Click()",
// "Total(a" and the "Touch:" of "Sub Touch: Beep: End Sub" give
// "Command1_Click", "Total" and "Touch".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

class PrintEngine;

// DeclaredProcedure: the procedure name the line declares, if it declares one.
std::optional<std::string> DeclaredProcedure(std::string_view trimmedLine);

// Procedure: a declaration as printed, and its page.
struct Procedure {
  std::string name;
  int page = 0;
  bool operator==(const Procedure&) const = default;
};

// ProcedureIndex: the index entries of one listing, each "name<TAB>page",
// kept in order of the whole entry text with letter case ignored; an entry
// goes after those equal to it. InFileOrder keeps them as they came.
class ProcedureIndex {
 public:
  void Clear() {
    m_entries.clear();
    m_inFileOrder.clear();
  }
  void Add(std::string_view name, int page);
  const std::vector<std::string>& Entries() const { return m_entries; }
  const std::vector<Procedure>& InFileOrder() const { return m_inFileOrder; }

 private:
  std::vector<std::string> m_entries;
  std::vector<Procedure> m_inFileOrder;
};

// CollectIndexEntry: the declaration check for a printed line. For a
// declaration it sets the engine's FontBold and returns the name; the
// renderer adds the index entry once the line is printed, with the page it
// was printed on.
std::optional<std::string> CollectIndexEntry(PrintEngine& engine, std::string_view trimmedLine);

// PrintIndex prints the index page: a new page, an empty line, the heading
// INDEX centred in bold, then per entry the name at the left margin and the
// page number at the right margin, the line linking to that page.
void PrintIndex(PrintEngine& engine, const ProcedureIndex& index);

}  // namespace lw
