// Tables of cases for the three layers of the indentation engine.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "format/indent_line.h"
#include "format/level_change.h"
#include "format/split_code_line.h"

namespace lw {
namespace {

struct SplitCase {
  const char* line;
  const char* code;
  const char* comment;
  const char* keyword;
};

TEST(SplitCodeLine, CutsCodeCommentAndKeyword) {
  const SplitCase cases[] = {
      {"", "", "", ""},
      {" \t  ", "", "", ""},
      {"\t' note", "", "' note", ""},
      {"  x = 1   ' it's here", "x = 1", "' it's here", "X"},
      {"x = \"it's\"", "x = \"it's\"", "", "X"},
      {"x = 1: REM note", "x = 1:", "REM note", "X"},
      {"REM", "", "REM", ""},
      {"REM  whole line", "", "REM  whole line", ""},
      {"\tREM  indented", "", "REM  indented", ""},
      {"REM\tafter a tab", "", "REM\tafter a tab", ""},
      {"x REM\t", "x", "REM", "X"},
      {"CO:REM' c", "CO:", "REM' c", "CO:"},
      {"x = 1: REM: y", "x = 1: REM: y", "", "X"},
      {"If a Then REM why", "If a Then", "REM why", "IF"},
      // REM in any letter case, as a whole word only.
      {"X = TOTALREM + 1", "X = TOTALREM + 1", "", "X"},
      {" REMARKS(1) = 0", "REMARKS(1) = 0", "", "REMARKS(1)"},
      {"Call REM2", "Call REM2", "", "CALL"},
      {"x = \"REM\" & y", "x = \"REM\" & y", "", "X"},
      {"Rem  checks a form's keys", "", "Rem  checks a form's keys", ""},
      {"x = 1: Rem mixed case", "x = 1:", "Rem mixed case", "X"},
      {"  rem lower case", "", "rem lower case", ""},
      {"If a Then rEm odd", "If a Then", "rEm odd", "IF"},
      {"Rem", "", "Rem", ""},
      {"x = 1 :Rem\tit's", "x = 1 :", "Rem\tit's", "X"},
      {"Remark = 1 ' it's", "Remark = 1", "' it's", "REMARK"},
      {"LoRem = 2", "LoRem = 2", "", "LOREM"},
      {"x.Remove 1 ' it's", "x.Remove 1", "' it's", "X.REMOVE"},
      {"x = a.Rem", "x = a.Rem", "", "X"},
      {"s = \"Rem it's\" ' q", "s = \"Rem it's\"", "' q", "S"},
      // The quote state is counted from the start of the line.
      {"If c = 34 Then ' a \"", "If c = 34 Then", "' a \"", "IF"},
      {"x = 1 ' say \"hi", "x = 1", "' say \"hi", "X"},
      {"x = \"a\" & \"b\" ' c \"d\"", "x = \"a\" & \"b\"", "' c \"d\"", "X"},
      {"s = \"unterminated ' no comment", "s = \"unterminated ' no comment", "", "S"},
      // Words end at a blank, not at a tab; the colon after a statement ends it.
      {"ELSE: x = 1", "ELSE: x = 1", "", "ELSE"},
      {"IF\tx THEN", "IF\tx THEN", "", "IF\tX"},
      // Line numbers.
      {"100 FOR I = 1 TO 10", "100 FOR I = 1 TO 10", "", "FOR"},
      {"100 NEXT", "100 NEXT", "", "NEXT"},  // a one-word statement is the keyword
      {"100 NEXT I", "100 NEXT I", "", "NEXT"},
      {"100", "100", "", "100"},
      {"10   y = 2 ' c", "10   y = 2", "' c", "Y"},
      {"ErrHandler:", "ErrHandler:", "", "ERRHANDLER:"},
  };
  CodeLine out;
  for (const SplitCase& c : cases) {
    SplitCodeLine(c.line, out);
    EXPECT_EQ(out.code, c.code) << c.line;
    EXPECT_EQ(out.comment, c.comment) << c.line;
    EXPECT_EQ(out.keyword, c.keyword) << c.line;
  }
}

// The statements of a line: first, then what NextStatement takes from rest.
std::vector<std::string> Statements(std::string_view line) {
  CodeLine split;
  SplitCodeLine(line, split);
  std::vector<std::string> statements{std::string(split.first)};
  for (std::string_view statement = NextStatement(split.rest); !statement.empty(); statement = NextStatement(split.rest)) {
    statements.emplace_back(statement);
  }
  return statements;
}

TEST(NextStatement, SplitsAtColonsOutsideStringsAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> statements;
  };
  const Case cases[] = {
      {"x = 1", {"x = 1"}},
      {"", {""}},
      {"Else: z = 2", {"Else", "z = 2"}},
      {"Else:", {"Else"}},
      {"Next j: Next i", {"Next j", "Next i"}},
      {"Next j, i", {"Next j, i"}},
      {"Private Function Foo(): Foo = 42: End Function", {"Private Function Foo()", "Foo = 42", "End Function"}},
      {"x = 1:End Sub", {"x = 1", "End Sub"}},
      {"x = 1:\tEnd Sub  ", {"x = 1", "End Sub"}},
      {"x = 1:: y = 2:", {"x = 1", "y = 2"}},  // empty statements are skipped
      {": Next", {"Next"}},
      {":", {":"}},  // nothing but colons: the code itself
      // Inside strings and comments, and named arguments, colons split nothing.
      {"x = \"a: End Sub\": y = 2", {"x = \"a: End Sub\"", "y = 2"}},
      {"s = \"\"\"\": Next", {"s = \"\"\"\"", "Next"}},
      {"x = 1 ' it's: End Sub", {"x = 1"}},
      {"x = 1: Rem End Sub: y", {"x = 1"}},
      {"MsgBox Prompt:=\"x\", Title:=\"y\": End Sub", {"MsgBox Prompt:=\"x\", Title:=\"y\"", "End Sub"}},
      // Leaders stay out: the statements follow a line number or label.
      {"Retry: x = 1: Next", {"x = 1", "Next"}},
      {"100 Next j: Next i", {"Next j", "Next i"}},
      {"ErrHandler:", {"ErrHandler:"}},
      {"10", {"10"}},
      // An If takes the rest of its line, the Then part and all; so does a directive.
      {"If x Then y: z", {"If x Then y: z"}},
      {"if x Then: y", {"if x Then: y"}},
      {"x = 1: If a Then b: End If", {"x = 1", "If a Then b: End If"}},
      {"IfX = 1: y", {"IfX = 1", "y"}},
      {"If\tx: y", {"If\tx", "y"}},  // a tab ends no word
      {"#If A Then: x", {"#If A Then: x"}},
      {"x = 1: #If A Then: y", {"x = 1", "#If A Then: y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Statements(c.line), c.statements) << c.line;
}

struct ChangeCase {
  const char* code;
  ChangeCode change;
};

ChangeCode Classify(const char* code, EngineState& state) {
  CodeLine split;
  SplitCodeLine(code, split);
  return LevelChange(split.statement, split.keyword, state);
}

TEST(LevelChange, KeywordRules) {
  const ChangeCase cases[] = {
      {"DEF FNA(X) = X * 2", ChangeCode::Plain},
      {"DEF SEG = 0", ChangeCode::Plain},
      {"DEF SEG", ChangeCode::Plain},
      {"DEF FNA(X)", ChangeCode::Opens},
      {"Else", ChangeCode::Divides},
      {"ElseIf a Then", ChangeCode::Divides},
      {"#Else", ChangeCode::Divides},
      {"#ElseIf DEBUG Then", ChangeCode::Divides},
      {"Case 1", ChangeCode::Divides},
      {"End If", ChangeCode::Closes},
      {"End Sub", ChangeCode::Closes},
      {"#End If", ChangeCode::Closes},
      {"End", ChangeCode::Plain},
      {"Begin VB.Form Form1", ChangeCode::Opens},
      {"BeginProperty Font", ChangeCode::Opens},
      {"EndProperty", ChangeCode::Closes},
      {"Do While x", ChangeCode::Opens},
      {"Select Case x", ChangeCode::Opens},
      {"For i = 1 To 3", ChangeCode::Opens},
      {"With o", ChangeCode::Opens},
      {"If a Then", ChangeCode::Opens},
      {"If a Then ' comment", ChangeCode::Opens},
      {"If a _", ChangeCode::Opens},
      {"#If Win32 Then", ChangeCode::Opens},
      {"If a Then b = 1", ChangeCode::Plain},
      {"If a Then: b = 1", ChangeCode::Plain},
      {"Then", ChangeCode::Divides},
      {"Next i", ChangeCode::Closes},
      {"Loop Until x", ChangeCode::Closes},
      {"Wend", ChangeCode::Closes},
      {"Function F()", ChangeCode::Opens},
      {"Sub Main ()", ChangeCode::Opens},
      {"Type Rec", ChangeCode::Opens},
      {"While x", ChangeCode::Opens},
      {"Property Get P()", ChangeCode::Opens},
      {"x = 1", ChangeCode::Plain},
      {"Dim s As String", ChangeCode::Plain},
      // PRIVATE, PUBLIC and STATIC open only when the next word declares a block.
      {"PRIVATE SUB A ()", ChangeCode::Opens},
      {"PUBLIC FUNCTION F ()", ChangeCode::Opens},
      {"STATIC SUB S ()", ChangeCode::Opens},
      {"PRIVATE TYPE T", ChangeCode::Opens},
      {"Private Static Sub Tick()", ChangeCode::Opens},
      {"Public  Property Let P(v)", ChangeCode::Opens},
      {"PRIVATE DECLARE FUNCTION F LIB \"k\"", ChangeCode::Plain},
      {"Public Declare Sub S Lib \"user\" ()", ChangeCode::Plain},
      {"PUBLIC X AS INTEGER", ChangeCode::Plain},
      {"Public SubTotal As Integer", ChangeCode::Plain},
      {"PUBLIC SUBTOTAL AS INTEGER", ChangeCode::Plain},
      {"Public Const TYPE_A = 1", ChangeCode::Plain},
      {"Private mTypeName As String", ChangeCode::Plain},
      {"Private Const MSG As String = \"bad record type\"", ChangeCode::Plain},
      {"Static Counter As Long", ChangeCode::Plain},
      {"Public", ChangeCode::Plain},
  };
  for (const ChangeCase& c : cases) {
    EngineState state;
    EXPECT_EQ(Classify(c.code, state), c.change) << c.code;
  }
}

TEST(LevelChange, LoneEndClosesOnlyInsideAFormDefinition) {
  EngineState state;
  EXPECT_EQ(Classify("End", state), ChangeCode::Plain);
  EXPECT_EQ(Classify("Begin VB.Form Form1", state), ChangeCode::Opens);
  EXPECT_TRUE(state.formDefinition.open);
  EXPECT_EQ(Classify("End", state), ChangeCode::Closes);
  EXPECT_EQ(Classify("END", state), ChangeCode::Closes);
}

// Formats lines one after the other from level 0, as a file would be.
std::vector<std::string> FormatAll(const std::vector<std::string>& lines, int width, IndentState& state) {
  std::vector<std::string> out;
  std::string formatted;
  for (const std::string& line : lines) {
    IndentLine(line, FormatStyle{width}, state, formatted);
    out.push_back(formatted);
  }
  return out;
}

std::vector<std::string> FormatAll(const std::vector<std::string>& lines, int width = 2) {
  IndentState state;
  return FormatAll(lines, width, state);
}

TEST(IndentLine, WorkedExample) {
  const std::vector<std::string> source = {
      "Sub Main ()", "    If x > 0 Then    ' positive", "y = 1", "\tElse", "  100 y = 2", "   ", "End If", "End Sub",
  };
  const std::vector<std::string> expected = {
      "Sub Main ()", "  If x > 0 Then ' positive", "    y = 1", "  Else", "100 y = 2", "", "  End If", "End Sub",
  };
  IndentState state;
  EXPECT_EQ(FormatAll(source, 2, state), expected);
  EXPECT_EQ(state.level, 0);
}

struct BlockCase {
  const char* name;
  int width;
  std::vector<std::string> source;
  std::vector<std::string> expected;
  int levelAfter;
};

TEST(IndentLine, Blocks) {
  const BlockCase cases[] = {
      {"select", 2, {"Select Case x", "Case 1", "y = 1", "End Select"}, {"Select Case x", "Case 1", "  y = 1", "End Select"}, 0},
      {"def fn", 2, {"DEF FNA(X)", "FNA = X", "END DEF"}, {"DEF FNA(X)", "  FNA = X", "END DEF"}, 0},
      {"comment-only line takes the depth",
       2,
       {"Sub A()", "\t' note", "End Sub"},
       {"Sub A()", "  ' note", "End Sub"},
       0},
      {"comment after 8 and 9 characters",
       0,
       {"abcdefgh ' c", "abcdefghi ' c", "x ' c", "abc' c"},
       {"abcdefgh    ' c", "abcdefghi   ' c", "x   ' c", "abc ' c"},
       0},
      {"width 0 still counts levels and aligns comments",
       0,
       {"Sub A()", "If a Then", "b = 1 ' set", "End If", "End Sub"},
       {"Sub A()", "If a Then", "b = 1   ' set", "End If", "End Sub"},
       0},
      {"numbered lines go flush left but count",
       2,
       {"Sub A()", "100 FOR I = 1 TO 10", "X = I", "100 NEXT I", "End Sub"},
       {"Sub A()", "100 FOR I = 1 TO 10", "    X = I", "100 NEXT I", "End Sub"},
       0},
      {"a line label keeps the depth", 2, {"Sub A()", "ErrHandler:", "End Sub"}, {"Sub A()", "  ErrHandler:", "End Sub"}, 0},
      {"then on its own line",
       2,
       {"Sub A()", "If a And _", "b _", "Then", "c = 1", "End If", "End Sub"},
       {"Sub A()", "  If a And _", "    b _", "  Then", "    c = 1", "  End If", "End Sub"},
       0},
      {"closing at level 0 goes negative", 2, {"  Next"}, {"Next"}, -1},
      {"form definition",
       2,
       {"VERSION 4.00", "Begin VB.Form Form1", "Caption = \"x\"", "Begin VB.CommandButton Command1", "BeginProperty Font",
        "name = \"Arial\"", "EndProperty", "End", "End", "Sub A()", "End", "End Sub"},
       {"VERSION 4.00", "Begin VB.Form Form1", "  Caption = \"x\"", "  Begin VB.CommandButton Command1",
        "    BeginProperty Font", "      name = \"Arial\"", "    EndProperty", "  End", "End", "Sub A()", "  End",
        "End Sub"},
       0},
      {"if with a quote in its comment opens",
       2,
       {"Sub A()", "If c = 34 Then ' a \"", "x = 1", "End If", "End Sub"},
       {"Sub A()", "  If c = 34 Then    ' a \"", "    x = 1", "  End If", "End Sub"},
       0},
      {"declarations that are not blocks",
       2,
       {"Public SubTotal As Integer", "Public Const TYPE_A = 1", "Private mTypeName As String", "Sub A()", "End Sub"},
       {"Public SubTotal As Integer", "Public Const TYPE_A = 1", "Private mTypeName As String", "Sub A()", "End Sub"},
       0},
      {"identifier ending in REM stays code",
       2,
       {"Sub A()", "X = TOTALREM + 1", "End Sub"},
       {"Sub A()", "  X = TOTALREM + 1", "End Sub"},
       0},
      {"a Rem comment keeps its apostrophe and its blanks",
       2,
       {"Sub A()", "Rem  checks a form's keys", "x = 1 : Rem  it's set", "If a Then Rem  don't", "End If", "End Sub"},
       {"Sub A()", "  Rem  checks a form's keys", "  x = 1 :   Rem  it's set", "  If a Then Rem  don't", "  End If",
        "End Sub"},
       0},
      {"words that hold rem stay code",
       2,
       {"Sub A()", "Remark = LoRem", "x.Remove 1  ' it's", "End Sub"},
       {"Sub A()", "  Remark = LoRem", "  x.Remove 1    ' it's", "End Sub"},
       0},
      {"tabs inside code are kept", 2, {"Sub A()", "\tx\t=\t1", "End Sub"}, {"Sub A()", "  x\t=\t1", "End Sub"}, 0},
  };
  for (const BlockCase& c : cases) {
    IndentState state;
    EXPECT_EQ(FormatAll(c.source, c.width, state), c.expected) << c.name;
    EXPECT_EQ(state.level, c.levelAfter) << c.name;
  }
}

TEST(IndentLine, FormBlockOpenEndsWithTheDefinitionBlock) {
  IndentState state;
  FormatAll({"Begin VB.Form F", "Begin VB.Label L", "End"}, 2, state);
  EXPECT_TRUE(state.engine.formDefinition.open);
  FormatAll({"End"}, 2, state);
  EXPECT_FALSE(state.engine.formDefinition.open);
  EXPECT_EQ(state.level, 0);
  // A lone End while the flag is set at level 0: flush left, level -1.
  IndentState open;
  open.engine.formDefinition.open = true;
  EXPECT_EQ(FormatAll({"  End"}, 2, open), std::vector<std::string>{"End"});
  EXPECT_EQ(open.level, -1);
}

// Formatted code is stable, and a copy with its indentation stripped comes back.
void VerifyFormat(const std::vector<std::string>& formatted, int width = 2) {
  EXPECT_EQ(FormatAll(formatted, width), formatted) << "formatted code is not stable";
  std::vector<std::string> messed;
  for (const std::string& line : formatted) {
    const auto first = line.find_first_not_of(' ');
    messed.push_back(first == std::string::npos ? "\t " : "\t  " + line.substr(first));
  }
  EXPECT_EQ(FormatAll(messed, width), formatted) << "indentation does not come back";
}

TEST(IndentLine, FormattedCodeIsStable) {
  VerifyFormat({"Private Function Total(a As Integer) As Long", "  Dim i As Integer", "  For i = 1 To a",
                "    Select Case i", "    Case 1", "      Total = Total + 1 ' one", "    Case Else",
                "      Do While Total > 100", "        Total = Total - 100", "      Loop", "    End Select",
                "  Next i", "End Function"});
  VerifyFormat({"Type Rec", "    Name As String", "End Type"}, 4);
}

}  // namespace
}  // namespace lw
