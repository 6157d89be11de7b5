// Word splitting, the declaration check and the order of the index.

#include "print/procedure_index.h"

#include <gtest/gtest.h>

#include <array>

#include "print/word_splitter.h"

namespace lw {
namespace {

// NextWord works in place: it skips leading delimiters, moves the first word out, and drops the
// delimiters after it so the text begins at the next word. Delimiters past that point stay, so "
// abc def  " leaves "def  " with its trailing spaces.
TEST(NextWord, TakesTheFirstWordAndLeavesTheTextAtTheNext) {
  struct Case {
    std::string text;
    std::string delimiters;
    std::string word;
    std::string rest;
  };
  // The delimiters are a set of single characters, not one separator string: in "a,;b c" both the
  // comma and the semicolon end "a", while the space stays inside the rest.
  const std::vector<Case> cases = {
      {"  abc def  ", " ", "abc", "def  "},
      {"abc", " ", "abc", ""},
      {"abc   ", " ", "abc", ""},
      {"   ", " ", "", ""},
      {"", " ", "", ""},
      {"a,;b c", ",;", "a", "b c"},
      {"Sub\tMain ()", " ", "Sub\tMain", "()"},  // tabs belong to words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    // The stale value makes the blank and empty cases meaningful: with no word to find, the call
    // must empty the word rather than leave it as it was.
    std::string word = "old";
    NextWord(text, c.delimiters, word);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(text, c.rest);
  }
}

TEST(SplitWords, FillsFromTheFirstAndStopsAtTheFirstEmptyWord) {
  std::array<std::string, 3> words{"x", "y", "z"};
  // The line holds five words and the array three slots, so the last two words are dropped.
  SplitWords("Private Sub Command1_Click() ' go", " ", words);
  EXPECT_EQ(words, (std::array<std::string, 3>{"Private", "Sub", "Command1_Click()"}));
  words = {"x", "y", "z"};
  SplitWords("Sub", " ", words);
  // The empty second slot marks the end, and "z" shows that slots after it keep their old
  // contents. A caller must stop reading at the first empty word or clear the array beforehand.
  EXPECT_EQ(words, (std::array<std::string, 3>{"Sub", "", "z"}));
}

TEST(DeclaredProcedure, NamesEveryKindOfProcedure) {
  struct Case {
    std::string line;
    // No value means the line must not be indexed, which covers calls, ends, events, external
    // declarations and plain variables.
    std::optional<std::string> name;
  };
  // A declaration counts only at the very start of the line, so a line number or label before it
  // hides it. Keywords match whole words in any case, which keeps "SubTotal = 0" out. The name
  // ends before "(" or ":" but keeps a type character, as in "Name$".
  const std::vector<Case> cases = {
      {"Sub Form_Load ()", "Form_Load"},
      {"Private Sub Command1_Click()", "Command1_Click"},  // the name, not "Command1_Click()"
      {"Function Total(a As Integer)", "Total"},          // not "Total(a"
      {"Static Function F (x)", "F"},
      {"public sub Init", "Init"},
      {"PRIVATE FUNCTION Calc(x) As Long ' c", "Calc"},
      {"Sub Main", "Main"},
      // Procedures declared and ended on one line.
      {"Private Function Foo(): Foo = 42: End Function", "Foo"},
      {"Private Sub Bar(): Debug.Assert Foo = 42: End Sub", "Bar"},
      {"Sub Touch: Beep: End Sub", "Touch"},
      {"Public Function F(s As String = \":\"): F = s: End Function", "F"},
      {"Public Enum E: X = 1: End Enum", std::nullopt},
      {"Public Type T: X As Integer: End Type", std::nullopt},
      {"x = 1: End Sub", std::nullopt},
      // Every kind and every order of modifiers.
      {"Public Property Get P ()", "P (Get)"},
      {"Property Let Value(ByVal v As Long)", "Value (Let)"},
      {"Friend Property Set Font(f As StdFont)", "Font (Set)"},
      {"private static property get Count() As Long", "Count (get)"},
      {"Friend Sub Attach(ByVal o As Object)", "Attach"},
      {"Friend Function Owner() As Object", "Owner"},
      {"Private Static Function X%()", "X%"},
      {"Static Private Sub Y()", "Y"},
      {"Public Static Function Name$ (ByVal i%)", "Name$"},
      {"Global Function G&()", "G&"},
      {"Friend Static Function Z#()", "Z#"},
      {"Public Function Long_ _", "Long_"},
      {"Private Sub Wide(a As Long, _", "Wide"},
      {"Property P ()", std::nullopt},
      {"Property Get", std::nullopt},
      {"Public Property Let = 5", std::nullopt},
      {"Public Sub", std::nullopt},
      {"Private Sub _", std::nullopt},  // the name comes on the next line
      {"Public Sub (x)", std::nullopt},
      {"Private Declare Function GetTickCount Lib \"kernel32\" () As Long", std::nullopt},
      {"Friend Declare Sub S Lib \"k\" ()", std::nullopt},
      {"Exit Function", std::nullopt},
      {"Exit Property", std::nullopt},
      {"End Property", std::nullopt},
      {"Public Event Changed(ByVal v As Long)", std::nullopt},
      {"Private m_Value As Long", std::nullopt},
      {"Static Count As Integer", std::nullopt},
      {"Property = 1", std::nullopt},
      {"Declare Function GetTickCount Lib \"User\" () As Long", std::nullopt},
      {"Public Declare Sub Beep Lib \"User\" ()", std::nullopt},
      {"End Sub", std::nullopt},
      {"End Function", std::nullopt},
      {"10 Sub Numbered ()", std::nullopt},
      {"Start: Sub Labelled ()", std::nullopt},
      {"Sub\tTabbed ()", std::nullopt},
      {"SubTotal = 0", std::nullopt},
      {"Dim Sub1 As Integer", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The comparison is case-sensitive: a property's kind is appended as the source spells it, so
    // "property get Count()" gives "Count (get)", not "Count (Get)".
    EXPECT_EQ(DeclaredProcedure(c.line), c.name);
  }
}

// Lines in file order: which print bold and which name a declaration.
TEST(DeclarationReader, EveryLineOfAContinuedDeclarationIsBold) {
  struct Line {
    std::string text;
    bool bold;
    std::optional<std::string> name;
  };
  // Bold and name are separate answers. "Friend Property Get _" is bold with no name yet; the next
  // line supplies it, giving "Total (Get)". A continued line that starts no procedure, such as
  // "Private _", makes neither itself nor its successor bold.
  const std::vector<Line> lines = {
      {"Private Function Wide(ByVal a As Long, _", true, "Wide"},
      {"ByVal b As Long, _", true, std::nullopt},
      {"ByVal c As Long) As Long", true, std::nullopt},
      {"Wide = a + b + c", false, std::nullopt},
      {"End Function", false, std::nullopt},
      {"Friend Property Get _", true, std::nullopt},
      {"Total() As Long", true, "Total (Get)"},
      {"x = Call(1, _", false, std::nullopt},
      {"2)", false, std::nullopt},
      {"Private _", false, std::nullopt},
      {"m_x As Long", false, std::nullopt},
      {"Public Sub _", true, std::nullopt},
      {"_", true, std::nullopt},
      {"Spaced()", true, "Spaced"},
      {"Sub Last()", true, "Last"},
      {"End Sub", false, std::nullopt},
  };
  // One reader serves all the lines because it carries an open declaration from one line to the
  // next; a new reader per line would lose "Total (Get)" and "Spaced".
  DeclarationReader reader;
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    EXPECT_EQ(reader.Read(line.text), line.name);
    // Bold answers for the line last passed to Read, so Read has to come first.
    EXPECT_EQ(reader.Bold(), line.bold);
  }
}

TEST(ProcedureIndex, KeepsEntriesInOrderOfTheirTextIgnoringCase) {
  ProcedureIndex index;
  index.Add("Main", 1);
  index.Add("Calc", 2);
  index.Add("Init", 2);
  EXPECT_EQ(index.Entries(), (std::vector<std::string>{"Calc\t2", "Init\t2", "Main\t1"}));

  // Without this the three names above would still be among the entries compared below.
  index.Clear();
  index.Add("beta", 1);
  index.Add("Alpha", 3);
  index.Add("alpha", 3);      // equal ignoring case: after the first
  index.Add("Alphabet", 1);   // the tab sorts before any letter
  index.Add("ALPHA", 10);     // "1" before "3": the whole text is compared
  // Entries are a name, a tab and a page, compared as text and not by page number, so page 10
  // precedes page 3 for the same name. "Alpha" and "alpha" on page 3 tie and keep the order in
  // which they were added.
  EXPECT_EQ(index.Entries(), (std::vector<std::string>{"ALPHA\t10", "Alpha\t3", "alpha\t3", "Alphabet\t1", "beta\t1"}));
}

}  // namespace
}  // namespace lw
