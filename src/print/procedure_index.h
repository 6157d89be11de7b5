#pragma once

// The procedure index: procedure declarations print bold and, on request,
// are listed with their page numbers on a last page.
//
// A line (trimmed of blanks) declares a procedure when its blank-delimited
// words are any of PUBLIC, PRIVATE, FRIEND, GLOBAL and STATIC in any order
// (or none), then SUB, FUNCTION or PROPERTY GET/LET/SET, then the name,
// keywords compared in upper case. Declare statements, End and Exit lines,
// and numbered or labelled lines are not declarations. A procedure declared,
// written and ended on one line ("Private Function Foo(): Foo = 42: End
// Function") is a declaration as any other.
// The name is that word cut at its first "(" or ":", with its type suffix:
// "Command1_Click()", "Total(a", "X%()" and the "Touch:" of "Sub Touch: Beep:
// End Sub" give "Command1_Click", "Total", "X%" and "Touch"; it starts with a
// letter. A property's name says which of its procedures it is: "Value (Get)".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

class PrintEngine;

// DeclaredProcedure: the procedure name the line declares, if it declares one.
std::optional<std::string> DeclaredProcedure(std::string_view trimmedLine);

// DeclarationHeadSize: the bytes of a declaring line from its start to the
// end of the name, with the "(" right after it ("Private Sub Total(" of
// "Private Sub Total(a, b)"), which print on one line; 0 when the line
// declares no procedure.
std::size_t DeclarationHeadSize(std::string_view trimmedLine);

// Procedure: a declaration as printed, its page and the top of its first
// printed line on that page (twips from the paper's top edge).
struct Procedure {
  std::string name;
  int page = 0;
  int top = 0;
  bool operator==(const Procedure&) const = default;
};

// ProcedureIndex: the index entries of one listing, each "name<TAB>page",
// kept in order of the whole entry text with letter case ignored; an entry
// goes after those equal to it. InFileOrder keeps them as they came.
class ProcedureIndex {
 public:
  void Clear() {
    m_entries.clear();
    m_tops.clear();
    m_inFileOrder.clear();
  }
  // Add: top is where the declaration's first line stands on its page (twips).
  void Add(std::string_view name, int page, int top = 0);
  const std::vector<std::string>& Entries() const { return m_entries; }
  // Tops: the top of each entry's declaration on its page, as Entries.
  const std::vector<int>& Tops() const { return m_tops; }
  const std::vector<Procedure>& InFileOrder() const { return m_inFileOrder; }

 private:
  std::vector<std::string> m_entries;
  std::vector<int> m_tops;
  std::vector<Procedure> m_inFileOrder;
};

// EndsContinued: the line goes on on the next one (it ends in a blank and "_").
bool EndsContinued(std::string_view trimmedLine);

// DeclarationReader: the declaration check over a file's lines in order, for
// declarations continued with " _": every physical line of a declaration is
// bold, and a declaration whose keywords end a line ("Private Sub _") is
// named by the line after them.
class DeclarationReader {
 public:
  // Read takes the next line and returns the name it completes a declaration
  // of, if it does; Bold then tells whether the line belongs to a declaration.
  std::optional<std::string> Read(std::string_view trimmedLine);
  bool Bold() const { return m_bold; }
  // Starts: the line read is a declaration's first line.
  bool Starts() const { return m_bold && !m_continued; }

 private:
  bool m_bold = false;
  bool m_continued = false;   // the line read continues a declaration
  bool m_continuing = false;  // the declaration goes on on the next line
  std::string m_head;         // keywords still waiting for their name
};

// CollectIndexEntry: the declaration check for a printed line. For a line of
// a declaration it sets the engine's FontBold; for the line that names one it
// returns the name. The renderer adds the index entry once the line is
// printed, with the page it was printed on.
std::optional<std::string> CollectIndexEntry(PrintEngine& engine, DeclarationReader& reader,
                                             std::string_view trimmedLine);

// PrintIndex prints the index page: a new page, an empty line, the heading
// INDEX centred in bold, then the entries in as many columns as the widest
// fits across the text width (each starting at a tab stop, filled down the
// page and then across), each the name, leader dots and the page number,
// linking to the declaration's line on that page. An entry wider than a line
// prints alone, its name at the left margin and its page at the right.
void PrintIndex(PrintEngine& engine, const ProcedureIndex& index);

}  // namespace lw
