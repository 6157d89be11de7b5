// Tables of cases for each formatting style option: input and expected
// output side by side, a file formatted from level 0. Each expected output
// must be stable and come back from a copy with all indentation removed;
// the nesting errors are those of the classic style.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "format/indent_line.h"
#include "support/engine_pass.h"

namespace lw {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;  // input, expected output

// One row is a small file whose lines are formatted in sequence, so the depth of a line depends on
// those above it in the same row.
struct StyleCase {
  const char* name;
  FormatStyle style;
  Lines lines;
};

using Formatted = testing::EnginePass;

Formatted Format(const std::vector<std::string>& lines, const FormatStyle& style) {
  return testing::PassThroughEngine(lines, style);
}

// Formats the input, then the expected output and, unless comments keep their column, a flush-left
// copy of it, which must both give the expected output again. The checks are EXPECTs, so a failing
// row does not stop the later ones.
void Check(const std::vector<StyleCase>& cases) {
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> input;
    std::vector<std::string> expected;
    for (const auto& [in, out] : c.lines) {
      input.push_back(in);
      expected.push_back(out);
    }
    const Formatted once = Format(input, c.style);
    EXPECT_EQ(once.lines, expected);
    EXPECT_EQ(Format(expected, c.style).lines, expected) << "formatted code is not stable";
    // A comment kept at its column moves with the indentation removed.
    if (c.style.commentColumn != KeepCommentColumn) {
      std::vector<std::string> flush;
      // For a blank line find_first_not_of returns npos; the min lowers that to the line's size,
      // for which substr gives an empty string. With npos itself substr would throw
      // std::out_of_range.
      for (const std::string& line : expected) flush.push_back(line.substr(std::min(line.find_first_not_of(' '), line.size())));
      EXPECT_EQ(Format(flush, c.style).lines, expected) << "indentation does not come back";
    }
    // Options may move text but must not change what counts as a nesting error. The style on the
    // right sets only the indent width and leaves the other fields at their defaults.
    EXPECT_EQ(once.nestingErrors, Format(input, FormatStyle{c.style.indent}).nestingErrors);
  }
}

// Lets a row change single fields by name without spelling out the fields in front of them. Only a
// lambda without captures converts to this plain function pointer.
FormatStyle With(void (*set)(FormatStyle&)) {
  FormatStyle style;
  set(style);
  return style;
}

const FormatStyle IndentCase = With([](FormatStyle& s) { s.indentCase = true; });
const FormatStyle Directives = With([](FormatStyle& s) { s.directivesColumn1 = true; });

// A Select Case adds two levels for its bodies here, with Case on the one between, so End Select
// takes two back. When another block is innermost it takes one: after Sub A() and If a Then the
// level is 2, End Select goes to 1 and End Sub to 0. Closing two would push End Sub below zero.
TEST(StyleRules, IndentCase) {
  // In the row of joined statements, Case 1 stands at level 1, the Select Case y behind it opens
  // at level 2, and Case 2 puts w = 1 at level 4, eight blanks. The two End Selects then take back
  // four levels, though their line stands at level 2.
  Check({
      {"Case one level inside its Select, bodies two",
       IndentCase,
       {{"Sub A()", "Sub A()"},
        {"Select Case x", "  Select Case x"},
        {"Case 1", "    Case 1"},
        {"y = 1", "      y = 1"},
        {"Case Else ' other", "    Case Else   ' other"},
        {"y = 2", "      y = 2"},
        {"End Select", "  End Select"},
        {"End Sub", "End Sub"}}},
      {"nested Selects",
       IndentCase,
       {{"Select Case a", "Select Case a"},
        {"Case 1", "  Case 1"},
        {"Select Case b", "    Select Case b"},
        {"Case 2", "      Case 2"},
        {"c = 1", "        c = 1"},
        {"End Select", "    End Select"},
        {"End Select", "End Select"}}},
      {"an End Select whose Select is not the innermost block closes one level, as before",
       IndentCase,
       {{"Sub A()", "Sub A()"}, {"If a Then", "  If a Then"}, {"End Select", "  End Select"}, {"End Sub", "End Sub"}}},
      {"statements after Case and before End Select: the first places the line",
       IndentCase,
       {{"Select Case x", "Select Case x"},
        {"Case 1: y = 1", "  Case 1: y = 1"},
        {"y = 2: End Select", "    y = 2: End Select"},
        {"z = 1: Select Case z", "z = 1: Select Case z"},
        {"Case 1: Select Case y: Case 2", "  Case 1: Select Case y: Case 2"},
        {"w = 1", "        w = 1"},
        {"End Select: End Select", "    End Select: End Select"},
        {"Select Case x: Case 1: y = 1: End Select", "Select Case x: Case 1: y = 1: End Select"},
        {"z = 2", "z = 2"}}},
      {"off: Case at its Select's depth",
       FormatStyle{},
       {{"Select Case x", "Select Case x"}, {"Case 1", "Case 1"}, {"y = 1", "  y = 1"}, {"End Select", "End Select"}}},
  });
}

// The third field of FormatStyle is the number of extra levels for continued lines, counted from
// the statement's first line. Width 2 with 2 levels puts b Then four blanks in, while the If's
// body below it stands at two.
TEST(StyleRules, ContinuationIndent) {
  // In the Do _ row the Loop on the later line closes the Do, so k = 1 returns to two blanks. The
  // comment-only line still takes the continuation depth, six blanks for 3 levels.
  Check({
      {"one level deeper than the statement's first line",
       FormatStyle{2, false, 1},
       {{"Sub A()", "Sub A()"},
        {"x = a + _", "  x = a + _"},
        {"b + _", "    b + _"},
        {"c", "    c"},
        {"y = 1", "  y = 1"},
        {"End Sub", "End Sub"}}},
      {"continued If: the lines after it follow the If's block",
       FormatStyle{2, false, 2},
       {{"If a And _", "If a And _"},
        {"b Then", "    b Then"},
        {"c = 1", "  c = 1"},
        {"End If", "End If"},
        {"If a Then _", "If a Then _"},
        {"b = 1", "    b = 1"},
        {"c = 2", "c = 2"}}},
      {"a declaration continued over lines",
       FormatStyle{4, false, 1},
       {{"Private Function F(ByVal a As Long, _", "Private Function F(ByVal a As Long, _"},
        {"ByVal b As Long) As Long", "    ByVal b As Long) As Long"},
        {"F = a + b", "    F = a + b"},
        {"End Function", "End Function"}}},
      {"a continued opener closed on its later line",
       FormatStyle{2, false, 1},
       {{"Sub A()", "Sub A()"},
        {"Do _", "  Do _"},
        {"While k < 10: k = k + 1: Loop", "    While k < 10: k = k + 1: Loop"},
        {"k = 1 + _", "  k = 1 + _"},
        {"2", "    2"},
        {"End Sub", "End Sub"}}},
      {"a comment-only line ends the statement",
       FormatStyle{2, false, 3},
       {{"x = _", "x = _"}, {"1 + _", "      1 + _"}, {"' note", "      ' note"}, {"y = 2", "y = 2"}}},
  });
}

// Directives add no level here, but #Else still restores the level held at its #If. In the row
// with a procedure in each branch, the second Sub F() would otherwise start at level 1, and the
// single End Sub would leave the file one level open.
TEST(StyleRules, DirectivesInColumnOne) {
  Check({
      {"directives flush left, the code at its own depth",
       Directives,
       {{"Sub A()", "Sub A()"},
        {"#If Win32 Then", "#If Win32 Then"},
        {"x = 1", "  x = 1"},
        {"#ElseIf Mac Then", "#ElseIf Mac Then"},
        {"x = 2", "  x = 2"},
        {"#Else", "#Else"},
        {"x = 3", "  x = 3"},
        {"#End If", "#End If"},
        {"#Const DEBUG = 1", "#Const DEBUG = 1"},
        {"End Sub", "End Sub"}}},
      {"a procedure in each branch",
       Directives,
       {{"#If A Then", "#If A Then"},
        {"Sub F()", "Sub F()"},
        {"x = 1", "  x = 1"},
        {"#Else", "#Else"},
        {"Sub F()", "Sub F()"},
        {"x = 2", "  x = 2"},
        {"#End If", "#End If"},
        {"End Sub", "End Sub"}}},
      {"nested, and without alternatives",
       Directives,
       {{"If a Then", "If a Then"},
        {"#If A Then", "#If A Then"},
        {"#If B Then", "#If B Then"},
        {"b = 1", "  b = 1"},
        {"#End If", "#End If"},
        {"#End If", "#End If"},
        {"End If", "End If"}}},
      {"a directive closes no form definition",
       Directives,
       {{"Begin VB.Form F", "Begin VB.Form F"},
        {"#If A Then", "#If A Then"},
        {"Caption = 1", "  Caption = 1"},
        {"#End If", "#End If"},
        {"End", "End"},
        {"End", "End"}}},
      {"inside a Case with Case indented too",
       With([](FormatStyle& s) {
         // Both options meet in this row: the Case body keeps its six blanks across the branches,
         // and the blanks typed before the directives are dropped.
         s.directivesColumn1 = true;
         s.indentCase = true;
       }),
       {{"Sub A()", "Sub A()"},
        {"Select Case x", "  Select Case x"},
        {"Case 1", "    Case 1"},
        {"  #If Win32 Then", "#If Win32 Then"},
        {"y = 1", "      y = 1"},
        {"  #Const K = 1", "#Const K = 1"},
        {"  #Else", "#Else"},
        {"y = 2", "      y = 2"},
        {"  #End If", "#End If"},
        {"End Select", "  End Select"},
        {"End Sub", "End Sub"}}},
      {"off: directives indent like blocks",
       FormatStyle{},
       {{"Sub A()", "Sub A()"},
        {"#If Win32 Then", "  #If Win32 Then"},
        {"x = 1", "    x = 1"},
        {"#End If", "  #End If"},
        {"End Sub", "End Sub"}}},
  });
}

// In the first row x = 1 and 14 blanks put the apostrophe in column 20; once the code has moved
// two to the right, 12 blanks put it there again. In a = 4 ' close the indented code covers the
// old place, so the comment goes to the next multiple of 4, offset 8.
TEST(StyleRules, CommentColumn) {
  FormatStyle keep;
  keep.commentColumn = KeepCommentColumn;
  FormatStyle forty;
  // Columns count from 1: x = 1 fills five and 34 blanks reach column 39, so the comment starts in
  // 40.
  forty.commentColumn = 40;
  Check({
      {"kept where the code still ends before it",
       keep,
       {{"Sub A()", "Sub A()"},
        {"x = 1" + std::string(14, ' ') + "' aligned", "  x = 1" + std::string(12, ' ') + "' aligned"},
        {"yy = 2" + std::string(13, ' ') + "' aligned", "  yy = 2" + std::string(11, ' ') + "' aligned"},
        {"    zzzzzzzzzzzzzzzzzz = 3 ' c", "  zzzzzzzzzzzzzzzzzz = 3   ' c"},
        {"a = 4 ' close", "  a = 4 ' close"},
        {"End Sub ' e", "End Sub ' e"}}},
      {"after a code that reaches it: the next multiple of 4",
       keep,
       {{"Sub A()", "Sub A()"}, {"x = 1' c", "  x = 1 ' c"}, {"End Sub", "End Sub"}}},
      {"a column of its own, or a blank after longer code",
       forty,
       {{"x = 1 ' c", "x = 1" + std::string(34, ' ') + "' c"},
        {"' alone", "' alone"},
        {"someVeryLongVariableName = anotherLongOne + 1 ' c", "someVeryLongVariableName = anotherLongOne + 1 ' c"}}},
  });
}

// The style's values are checked where they come in (options file, project
// style file, command line).
TEST(StyleRules, Problems) {
  struct Case {
    FormatStyle style;
    std::string problem;
  };
  // The bad values 21, 5, 19 and 121 lie one step outside their ranges, and the last row takes 4
  // and 120, the top of theirs, so a limit that is off by one shows up.
  const std::vector<Case> cases = {
      {FormatStyle{}, ""},
      {FormatStyle{21}, "Indent=21 is outside 0 to 20"},
      {FormatStyle{2, false, 5}, "ContinuationIndent=5 is outside 0 to 4"},
      {FormatStyle{2, false, 0, false, 19}, "CommentColumn=19 is not 0, -1 (keep) or a column from 20 to 120"},
      {FormatStyle{2, false, 0, false, 121}, "CommentColumn=121 is not 0, -1 (keep) or a column from 20 to 120"},
      {FormatStyle{2, false, 0, false, KeepCommentColumn}, ""},
      {FormatStyle{2, true, 4, true, 120}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleProblem(c.style), c.problem);
}

}  // namespace
}  // namespace lw
