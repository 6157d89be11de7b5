// Tables of cases for the rules that VB5 and VB6 code needs: Enum and Friend,
// Type and Enum members, line labels, numbered one-word statements, one-line
// loops, continued one-line Ifs and #If branches. Each case is a file (input
// and expected output side by side) formatted at width 2 from level 0; the
// expected output must also be stable, and come back from a copy whose
// indentation is messed up.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "format/indent_line.h"
#include "format/level_change.h"
#include "format/split_code_line.h"

namespace lw {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;  // input, expected output

struct FileCase {
  const char* name;
  Lines lines;
  // A row that leaves this out requires a balanced file, one that ends at the level it started
  // from.
  int levelAfter = 0;
};

// Passes one IndentState from line to line, since open blocks and unfinished statements carry
// over, and starts a new one for each call, so the runs of one case cannot influence each other.
// levelAfter may be null when only the text matters.
std::vector<std::string> FormatAll(const std::vector<std::string>& lines, NestingLevel* levelAfter = nullptr) {
  IndentState state;
  std::vector<std::string> out;
  std::string formatted;
  for (const std::string& line : lines) {
    IndentLine(line, FormatStyle{2}, state, formatted);
    out.push_back(formatted);
  }
  if (levelAfter != nullptr) *levelAfter = state.level;
  return out;
}

// Runs the formatter three times on each case: on the input, whose level at the end is checked
// too, on the expected output, and on the expected output with its leading blanks replaced by a
// mix of tabs and blanks.
void CheckCases(const std::vector<FileCase>& cases) {
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> input;
    std::vector<std::string> expected;
    std::vector<std::string> messed;
    for (const auto& [in, out] : c.lines) {
      input.push_back(in);
      expected.push_back(out);
      const auto first = out.find_first_not_of(' ');
      // A blank line has no first character to cut from, so it becomes whitespace only and must
      // come back empty. Other lines get a prefix that matches no indentation depth.
      messed.push_back(first == std::string::npos ? "\t " : " \t " + out.substr(first));
    }
    NestingLevel level = 0;
    const std::vector<std::string> actual = FormatAll(input, &level);
    // The loop below indexes both vectors by the size of actual, so a difference in length has to
    // end the function here. That also skips the remaining cases of the table.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(level, c.levelAfter);
    EXPECT_EQ(FormatAll(expected), expected) << "formatted code is not stable";
    EXPECT_EQ(FormatAll(messed), expected) << "indentation does not come back";
  }
}

struct StatementCase {
  const char* line;
  const char* statement;
  const char* keyword;
};

// Splitting removes one label or line number, and the keyword is the first word of what is left,
// in capitals. L5: Next nx gives the statement Next nx and the keyword NEXT. If nothing follows
// the label or number, it stays as the statement: ErrHandler: keeps its colon even in the keyword.
// Block words such as Else are kept in front of a colon, because removing them as labels would
// lose a divider or closer.
TEST(SplitCodeLine, StatementFollowsLineNumberOrLabel) {
  const StatementCase cases[] = {
      // Line labels: a name, a colon, then a blank or the end.
      {"L5: Next nx", "Next nx", "NEXT"},
      {"Retry: If x Then", "If x Then", "IF"},
      {"  my_Label2:   Loop ' c", "Loop", "LOOP"},
      {"ErrHandler:", "ErrHandler:", "ERRHANDLER:"},
      {"Cleanup: Exit Sub", "Exit Sub", "EXIT"},
      {"A: B: Next", "B: Next", "B"},  // one label a line
      // No labels: a block word, no blank after the colon, not a name. The
      // keyword is that of the first statement.
      {"Else: If x Then", "Else: If x Then", "ELSE"},
      {"End: x = 1", "End: x = 1", "END"},
      {"Case 1: x = 2", "Case 1: x = 2", "CASE"},
      {"a:b = 1", "a:b = 1", "A"},
      {"L5:\tNext", "L5:\tNext", "L5"},
      {"_x: Next", "_x: Next", "_X"},
      {"x.y: Next", "x.y: Next", "X.Y"},
      {": Next", ": Next", "NEXT"},
      {"x = 1: Next", "x = 1: Next", "X"},
      // Line numbers: the statement after the number, one word or more.
      {"100 Next", "Next", "NEXT"},
      {"6010 Wend", "Wend", "WEND"},
      {"20 Loop", "Loop", "LOOP"},
      {"30 Else", "Else", "ELSE"},
      {"100 NEXT I", "NEXT I", "NEXT"},
      {"10: x = 1", "x = 1", "X"},
      {"10   y = 2 ' c", "y = 2", "Y"},
      {"100", "100", "100"},
      {"100\tNEXT", "100\tNEXT", "100\tNEXT"},  // a tab ends no word
  };
  // One object serves all rows, so a value left over from the row before would show up as a
  // mismatch.
  CodeLine out;
  for (const StatementCase& c : cases) {
    SplitCodeLine(c.line, out);
    EXPECT_EQ(out.statement, c.statement) << c.line;
    EXPECT_EQ(out.keyword, c.keyword) << c.line;
  }
}

struct ChangeCase {
  const char* code;
  ChangeCode change;
};

// Prefixes and block words count only as whole words and in the accepted combinations: Friend Enum
// opens a block, while Static Enum and Private Static Enum do not, and Public EnumCount is a plain
// declaration. Declare makes a Sub plain as well, since no body follows it. End closes only
// together with a block word, so 100 End If closes and 100 End does not.
TEST(LevelChange, Vb6KeywordRules) {
  const ChangeCase cases[] = {
      // Enum blocks.
      {"Enum Colors", ChangeCode::Opens},
      {"Private Enum EState", ChangeCode::Opens},
      {"Public  Enum EKind", ChangeCode::Opens},
      {"Friend Enum EMode", ChangeCode::Opens},
      {"Static Enum E", ChangeCode::Plain},
      {"Private Static Enum E", ChangeCode::Plain},
      {"Public EnumCount As Long", ChangeCode::Plain},
      {"Private Const ENUM_LAST = 3", ChangeCode::Plain},
      {"End Enum", ChangeCode::Closes},
      // Friend as Private and Public.
      {"Friend Property Get Item()", ChangeCode::Opens},
      {"Friend Static Sub Tick()", ChangeCode::Opens},
      {"Friend Function Count() As Long", ChangeCode::Opens},
      {"Friend Sub Reset()", ChangeCode::Opens},
      {"Friend Declare Sub S Lib \"k\" ()", ChangeCode::Plain},
      {"Friend SubTotal As Long", ChangeCode::Plain},
      {"Friend", ChangeCode::Plain},
      // The keyword of the statement after a label or line number.
      {"L5: Next nx", ChangeCode::Closes},
      {"Retry: If x Then", ChangeCode::Opens},
      {"Retry: If x Then y = 1", ChangeCode::Plain},
      {"ErrHandler:", ChangeCode::Plain},
      {"L1: Private Sub A()", ChangeCode::Opens},
      {"100 Next", ChangeCode::Closes},
      {"6010 Wend", ChangeCode::Closes},
      {"20 Loop", ChangeCode::Closes},
      {"30 Else", ChangeCode::Divides},
      {"100 End", ChangeCode::Plain},  // the End statement
      {"100 End If", ChangeCode::Closes},
  };
  for (const ChangeCase& c : cases) {
    // A new state for each row keeps an Enum opened by one row from turning the next row into a
    // member.
    EngineState state;
    CodeLine split;
    // LevelChange gets the parts after splitting, so it never sees the label: L5: Next nx arrives
    // as Next nx with the keyword NEXT.
    SplitCodeLine(c.code, split);
    EXPECT_EQ(LevelChange(split.statement, split.keyword, state), c.change) << c.code;
  }
}

// A line at level 3: the levels it stands out by, and the change of the level
// after it.
struct PlaceCase {
  const char* code;
  // Positive when the line stands left of level 3, while change is negative when blocks close.
  // Next j, i has 2 and -2: it stands at level 1, the depth of the outer loop, and the lines below
  // continue there.
  int out;
  int change;
};

// The two numbers are independent. The statements at the start of the line decide where it stands,
// while all of its statements together decide the level below: x = 1: End Sub stays at level 3 and
// leaves 2, and End If: If y Then stands one level out but closes and opens one, leaving 3. A
// divider moves its line out without changing the level. Next j: Next i stands out by 1, not 2,
// because only the names of its first Next count for the place.
TEST(PlaceLine, StatementsJoinedByColons) {
  // A one-line If takes the rest of its line, so the End If in If x Then y: End If closes nothing.
  // Inside a Type written on one line, Next and Sub are member names until End Type; after End
  // Enum the normal rules hold again, and Sub S() opens a block.
  const PlaceCase cases[] = {
      // Loops and Withs that close on their own line.
      {"For i = 1 To 3: s = s + i: Next", 0, 0},
      {"Do: DoEvents: Loop", 0, 0},
      {"Do While x: x = x - 1: Loop", 0, 0},
      {"Do Until EOF(1): Line Input #1, s: Loop", 0, 0},
      {"While x: x = x - 1: Wend", 0, 0},
      {"With o: .a = 1: End With", 0, 0},
      {"With a: With .b: .c = 1: End With: End With", 0, 0},
      {"For i = 1 To 2: For j = 1 To 2: n = n + 1: Next: Next", 0, 0},
      {"For i = 1 To 2: For j = 1 To 2: n = n + 1: Next j, i", 0, 0},
      {"For i = 1 To 3:s = s + i:Next i", 0, 0},
      {"L1: For i = 1 To 3: Next", 0, 0},
      {"100 For i = 1 To 3: Next i", 0, 0},
      {"For i = 1 To 3: s = s + i", 0, 1},
      {"For i = 1 To 3: Next: For j = 1 To 3", 0, 1},
      {"For i = 1 To 3: s = \"a: Next\"", 0, 1},
      // Every later statement closes for the lines below, not only loops.
      {"With o: .a = 1: End Sub", 0, 0},
      {"For i = 1 To 3: Next: Next", 0, -1},
      {"x = 1: End Sub", 0, -1},
      {"x = 1:End Sub", 0, -1},
      {"End If: End Sub", 1, -2},
      {"End If: If y Then", 1, 0},
      // Dividers and closers followed by a colon are keywords, never labels.
      {"Else:", 1, 0},
      {"Else: z = 2", 1, 0},
      {"ElseIf a Then: b = 1", 1, 0},
      {"Case 1: x = 1", 1, 0},
      {"Case Else: x = 0: Exit Sub", 1, 0},
      {"End If: x = 1", 1, -1},
      {"Next:", 1, -1},
      {"Loop: x = 1", 1, -1},
      {"Wend:", 1, -1},
      {"End:", 0, 0},  // the End statement
      // Next closes one loop per name and stands at the outermost one's depth.
      {"Next", 1, -1},
      {"Next j, i", 2, -2},
      {"Next j,i", 2, -2},
      {"Next k, j, i", 3, -3},
      {"100 Next j, i", 2, -2},
      {"L1: Next j, i", 2, -2},
      {"Next j: Next i", 1, -2},
      {"Next j, i: Next h", 2, -3},
      // One-line procedures and blocks.
      {"Private Function Foo(): Foo = 42: End Function", 0, 0},
      {"Private Sub Bar(): Debug.Assert Foo = 42: End Sub", 0, 0},
      {"Sub Touch: End Sub", 0, 0},
      {"Public Enum E: X = 1: Y = 2: End Enum", 0, 0},
      {"Public Type T: X As Integer: End Type", 0, 0},
      {"Type T: Next As Long: Sub As Integer: End Type", 0, 0},  // members named like block words
      {"Enum E: A: End Enum: Sub S()", 0, 1},
      {"Sub A(): x = 1", 0, 1},
      {"Select Case x: Case 1: y = 1: End Select", 0, 0},
      {"Select Case x: Case 1: y = 1", 0, 1},
      // A one-line If keeps its rule: the rest of its line belongs to it.
      {"If x Then y: z", 0, 0},
      {"If x Then y: End If", 0, 0},
      {"If x Then: y = 1", 0, 0},
      {"If x Then y = 1 Else z = 2: Next", 0, 0},
      {"x = 1: If a Then", 0, 1},
      {"x = 1: If a Then b: End If", 0, 0},
      {"Next: If a Then", 1, 0},
      // Labels stay labels; strings, comments and named arguments hold no separator.
      {"Foo: x = 1", 0, 0},
      {"Foo:", 0, 0},
      {"Foo: Next", 1, -1},
      {"x = \"a: End Sub\"", 0, 0},
      {"x = 1 ' b: End Sub", 0, 0},
      {"x = 1: REM End Sub", 0, 0},
      {"MsgBox Prompt:=\"x\", Title:=\"End Sub\"", 0, 0},
      {"Call F(a:=1): End Sub", 0, -1},
      // A directive counts only first on its line.
      {"x = 1: #If A Then", 0, 0},
      {"x = 1: #End If", 0, 0},
  };
  for (const PlaceCase& c : cases) {
    EngineState state;
    CodeLine split;
    SplitCodeLine(c.code, split);
    // Level 3 leaves room for the row that closes most, Next k, j, i, to reach exactly zero, so no
    // row here touches the rule for negative levels. The default style keeps Case at its Select's
    // depth.
    const LinePlacement place = PlaceLine(split, 3, FormatStyle{}, state);
    EXPECT_EQ(3 - place.depth, c.out) << c.code;
    EXPECT_EQ(place.levelAfter - 3, c.change) << c.code;
  }
}

TEST(PlaceLine, CountingStopsBelowLevelZero) {
  // The level stays negative for the caller to report as a nesting error;
  // the If after the stray End Sub opens nothing.
  EngineState state;
  CodeLine split;
  SplitCodeLine("x = 1: End Sub: If a Then", split);
  // End Sub takes the level from 0 to -1. If the If counted as well, the result would be 0 and the
  // stray closer would go unnoticed.
  EXPECT_EQ(PlaceLine(split, 0, FormatStyle{}, state).levelAfter, -1);
  SplitCodeLine("Next j, i: For k = 1 To 2", split);
  // Here the two names take level 1 down to -1 in a single statement, and the For behind them must
  // not bring it back to 0.
  EXPECT_EQ(PlaceLine(split, 1, FormatStyle{}, state).levelAfter, -1);
}

// Two openers are followed directly by their End, so an empty block must close as well as a filled
// one. In the Red row the code ends at offset 9, and the comment goes to the next multiple of 4,
// offset 12.
TEST(Vb6Rules, EnumAndFriend) {
  CheckCases({
      {"enum blocks",
       {{"Private Enum EState", "Private Enum EState"},
        {"    esIdle = 0", "  esIdle = 0"},
        {"esBusy", "  esBusy"},
        {"End Enum", "End Enum"},
        {"Enum Colors", "Enum Colors"},
        {"Red = 1 ' first", "  Red = 1   ' first"},
        {"  End Enum", "End Enum"},
        {"Public Enum EKind", "Public Enum EKind"},
        {"End Enum", "End Enum"},
        {"Friend Enum EMode", "Friend Enum EMode"},
        {"End Enum", "End Enum"}}},
      {"friend procedures",
       {{"Friend Property Get Item() As Variant", "Friend Property Get Item() As Variant"},
        {"Item = m", "  Item = m"},
        {"End Property", "End Property"},
        {"Friend Static Sub Tick()", "Friend Static Sub Tick()"},
        {"n = n + 1", "  n = n + 1"},
        {"End Sub", "End Sub"},
        {"\tFriend Function Count() As Long", "Friend Function Count() As Long"},
        {"End Function", "End Function"}}},
  });
}

// Between Type or Enum and its End, the first word of a line is a member's name, so Sub As Integer
// opens nothing and End As Long closes nothing. The End in Sub Main() shows that this mode is left
// again: there it is a plain statement at the procedure's depth. Directives are no members, so #If
// adds a level inside a Type as it does elsewhere.
TEST(Vb6Rules, TypeAndEnumMembers) {
  CheckCases({
      {"members named like block words",
       {{"Private Type TWindow", "Private Type TWindow"},
        {"Type As Long", "  Type As Long"},
        {"Sub As Integer", "  Sub As Integer"},
        {"Property As String", "  Property As String"},
        {"Next As Long", "  Next As Long"},
        {"End As Long", "  End As Long"},
        {"If As Boolean ' not a block", "  If As Boolean ' not a block"},
        {"Begin As Long", "  Begin As Long"},
        {"End Type", "End Type"},
        {"Enum E", "Enum E"},
        {"Function = 1", "  Function = 1"},
        {"Loop", "  Loop"},
        {"Else", "  Else"},
        {"End Enum", "End Enum"},
        {"Sub Main()", "Sub Main()"},
        {"End", "  End"},  // after the members, rules hold again
        {"End Sub", "End Sub"}}},
      {"conditional compilation inside a Type keeps its rules",
       {{"Type TRect", "Type TRect"},
        {"#If Win64 Then", "  #If Win64 Then"},
        {"h As LongPtr", "    h As LongPtr"},
        {"#Else", "  #Else"},
        {"h As Long", "    h As Long"},
        {"#End If", "  #End If"},
        {"End Type", "End Type"}}},
  });
}

// A label takes part in the indentation of its line, but the statement behind it decides the
// level: L5: Next nx closes the For and stands at its depth. Done: End With ends at offset 16, and
// because a blank must come before the comment, that goes on to offset 20.
TEST(Vb6Rules, LineLabels) {
  CheckCases({
      {"labels before openers, closers and statements",
       {{"Sub A()", "Sub A()"},
        {"For nx = 1 To 3", "  For nx = 1 To 3"},
        {"x = nx", "    x = nx"},
        {"L5: Next nx", "  L5: Next nx"},
        {"Retry: If x Then", "  Retry: If x Then"},
        {"x = 0", "    x = 0"},
        {"End If", "  End If"},
        {"W: With o", "  W: With o"},
        {".a = 1", "    .a = 1"},
        {"Done: End With ' c", "  Done: End With    ' c"},
        {"ErrHandler:", "  ErrHandler:"},
        {"Cleanup: Exit Sub", "  Cleanup: Exit Sub"},
        {"If y Then", "  If y Then"},
        {"Else: x = 1", "  Else: x = 1"},  // no label: the Else of the If
        {"End If", "  End If"},
        {"End Sub", "End Sub"}}},
  });
}

// A numbered line starts in the first column whatever its level, but its statement still counts:
// 10 For puts x = i at level 2, and 100 Next takes the level back to 1. The bare 60 and 50 End
// change nothing.
TEST(Vb6Rules, NumberedOneWordStatements) {
  CheckCases({
      {"one-word statements after line numbers",
       {{"Sub A()", "Sub A()"},
        {"10 For i = 1 To 3", "10 For i = 1 To 3"},
        {"x = i", "    x = i"},
        {"  100 Next", "100 Next"},
        {"6000 While x", "6000 While x"},
        {"6010 Wend", "6010 Wend"},
        {"Do", "  Do"},
        {"20 Loop", "20 Loop"},
        {"If a Then", "  If a Then"},
        {"b = 1", "    b = 1"},
        {"30 Else", "30 Else"},
        {"b = 2", "    b = 2"},
        {"40 End If", "40 End If"},
        {"50 End", "50 End"},
        {"60", "60"},
        {"End Sub", "End Sub"}}},
  });
}

// A loop closed on its own line must leave the level as it was, or the lines below would drift to
// the right. The rows with a closer inside a string check the opposite: the quoted text closes
// nothing, so the real Next or End With has to follow.
TEST(Vb6Rules, OneLineLoops) {
  CheckCases({
      {"loops and Withs closed on their line",
       {{"Sub A()", "Sub A()"},
        {"For i = 1 To 3: s = s + i: Next", "  For i = 1 To 3: s = s + i: Next"},
        {"Do: DoEvents: Loop", "  Do: DoEvents: Loop"},
        {"While x: x = x - 1: Wend", "  While x: x = x - 1: Wend"},
        {"With o: .a = 1: End With", "  With o: .a = 1: End With"},
        {"For i = 1 To 2: For j = 1 To 2: n = n + 1: Next j, i",
         "  For i = 1 To 2: For j = 1 To 2: n = n + 1: Next j, i"},
        {"For Each c In Controls: c.Tag = \"a: Next\": Next", "  For Each c In Controls: c.Tag = \"a: Next\": Next"},
        {"End Sub", "End Sub"}}},
      {"loops and Withs left open on their line",
       {{"Sub A()", "Sub A()"},
        {"For i = 1 To 3: s = s + i", "  For i = 1 To 3: s = s + i"},
        {"s = s * 2", "    s = s * 2"},
        {"Next", "  Next"},
        {"With o: .a = \"x: End With\"", "  With o: .a = \"x: End With\""},
        {".b = 2", "    .b = 2"},
        {"End With", "  End With"},
        {"End Sub", "End Sub"}}},
  });
}

// After If a Then _ it is not yet known whether a block or a one-line If follows, so the next line
// stands one level deeper in either case. Code after Then makes it a one-line If, and the level
// goes back when the statement ends: b = 1 has four blanks and c = 2 has two. If a comment-only
// line ends the statement first, nothing followed Then, so the block stays open until End If.
// Lines that begin with Then or Else stand at the depth of their If.
TEST(Vb6Rules, ContinuedOneLineIf) {
  CheckCases({
      {"statement on the next line",
       {{"Sub A()", "Sub A()"},
        {"If a Then _", "  If a Then _"},
        {"b = 1", "    b = 1"},
        {"c = 2", "  c = 2"},
        {"End Sub", "End Sub"}}},
      {"statement continued after Then",
       {{"Sub A()", "Sub A()"},
        {"If a Then b = 1 _", "  If a Then b = 1 _"},
        {"+ 2 _", "    + 2 _"},
        {"+ 3", "    + 3"},
        {"c = 2", "  c = 2"},
        {"End Sub", "End Sub"}}},
      {"condition continued, statement after Then",
       {{"Sub A()", "Sub A()"},
        {"If a And _", "  If a And _"},
        {"b Then c = 1", "    b Then c = 1"},
        {"d = 1", "  d = 1"},
        {"End Sub", "End Sub"}}},
      {"Then and Else lines keep their depth",
       {{"Sub A()", "Sub A()"},
        {"If a _", "  If a _"},
        {"Then b = 1", "  Then b = 1"},
        {"If a Then _", "  If a Then _"},
        {"b = 1 _", "    b = 1 _"},
        {"Else b = \"it's\"", "  Else b = \"it's\""},
        {"c = 2", "  c = 2"},
        {"End Sub", "End Sub"}}},
      {"block Ifs stay blocks",
       {{"Sub A()", "Sub A()"},
        {"If s = \"x Then y\" _", "  If s = \"x Then y\" _"},
        {"Or t Then", "    Or t Then"},
        {"x = 1", "    x = 1"},
        {"End If", "  End If"},
        {"If a _", "  If a _"},
        {"Then", "  Then"},
        {"x = 1", "    x = 1"},
        {"End If", "  End If"},
        {"If a Then _", "  If a Then _"},
        {"' a comment line ends the statement", "    ' a comment line ends the statement"},
        {"x = 1", "    x = 1"},
        {"End If", "  End If"},
        {"End Sub", "End Sub"}}},
      {"a blank line ends the statement",
       {{"Sub A()", "Sub A()"},
        {"If a Then b = 1 _", "  If a Then b = 1 _"},
        {"  ", ""},
        {"c = 2", "  c = 2"},
        {"End Sub", "End Sub"}}},
  });
}

// A closer that is not first on its line leaves that line in place and acts on the next one: k = i
// * j: Next j stands at level 3, k = 0: Next i at 2, x = 1: End Sub at 1 and Sub B() at 0. In x =
// 1: If a Then nothing follows Then, so it opens a block that needs its End If.
TEST(Vb6Rules, StatementsJoinedByColons) {
  CheckCases({
      {"Else followed by a colon, alone and with a statement",
       {{"Sub A()", "Sub A()"},
        {"If x Then", "  If x Then"},
        {"y = 1", "    y = 1"},
        {"Else:", "  Else:"},
        {"y = 2", "    y = 2"},
        {"End If", "  End If"},
        {"If x Then", "  If x Then"},
        {"ElseIf y Then: z = 1", "  ElseIf y Then: z = 1"},
        {"Else: MsgBox \"No\" ' c", "  Else: MsgBox \"No\" ' c"},
        {"End If: z = 2", "  End If: z = 2"},
        {"End Sub", "End Sub"}}},
      {"closers later on a line close for the lines below",
       {{"Sub A()", "Sub A()"},
        {"For i = 1 To 3", "  For i = 1 To 3"},
        {"For j = 1 To 3", "    For j = 1 To 3"},
        {"k = i * j: Next j", "      k = i * j: Next j"},
        {"k = 0: Next i", "    k = 0: Next i"},
        {"x = 1: End Sub", "  x = 1: End Sub"},
        {"Sub B(): x = 1", "Sub B(): x = 1"},
        {"End Sub", "End Sub"}}},
      {"Select Case with statements after Case",
       {{"Select Case x", "Select Case x"},
        {"Case 1: y = 1", "Case 1: y = 1"},
        {"Case 2: y = 2: End Select", "Case 2: y = 2: End Select"},
        {"Select Case x: Case 1: y = 1", "Select Case x: Case 1: y = 1"},
        {"Case Else: y = 0", "Case Else: y = 0"},
        {"End Select", "End Select"}}},
      {"one-line Ifs keep every statement after Then",
       {{"Sub A()", "Sub A()"},
        {"If x Then y: z", "  If x Then y: z"},
        {"If x Then y = 1 Else z = 2: w = 3", "  If x Then y = 1 Else z = 2: w = 3"},
        {"x = 1: If a Then", "  x = 1: If a Then"},
        {"b = 1", "    b = 1"},
        {"End If", "  End If"},
        {"End Sub", "End Sub"}}},
  });
}

// The first word of a continuation line belongs to the statement above, so While after Do _ opens
// no second loop. When a later statement on the line closes the block which the continued
// statement opened, the line stands at the opener's depth: 3: k = i: Next has two blanks. In k = _
// followed by 2: Next, the For was opened by an earlier statement, so the line keeps four. Without
// such a closer, as in the second For, the 3 stands inside the new block.
TEST(Vb6Rules, ContinuedStatements) {
  CheckCases({
      {"a continuation line opens and closes nothing by its first word",
       {{"Sub A()", "Sub A()"},
        {"Do _", "  Do _"},
        {"While k < 10: k = k + 1: Loop", "  While k < 10: k = k + 1: Loop"},
        {"Do", "  Do"},
        {"k = k - 1", "    k = k - 1"},
        {"Loop _", "  Loop _"},
        {"While k > 0", "  While k > 0"},
        {"x = Total(a, _", "  x = Total(a, _"},
        {"Next)", "  Next)"},
        {"End Sub", "End Sub"}}},
      {"its later statements still count",
       {{"Sub A()", "Sub A()"},
        {"For i = 1 To _", "  For i = 1 To _"},
        {"3: k = i: Next", "  3: k = i: Next"},
        {"For i = 1 To _", "  For i = 1 To _"},
        {"3", "    3"},
        {"k = _", "    k = _"},
        {"2: Next", "    2: Next"},
        {"End Sub", "End Sub"}}},
      {"a one-line procedure over two lines",
       {{"Private Function Foo(a, _", "Private Function Foo(a, _"},
        {"b): Foo = a + b: End Function", "b): Foo = a + b: End Function"},
        {"Private Sub Bar(a, _", "Private Sub Bar(a, _"},
        {"b)", "  b)"},
        {"End Sub", "End Sub"}}},
      {"a continuation line starting with a number is no numbered line",
       {{"Sub A()", "Sub A()"},
        {"k = 1 + _", "  k = 1 + _"},
        {"2", "  2"},
        {"k = 1 + _", "  k = 1 + _"},
        {"  20 + _", "  20 + _"},
        {"300 ' c", "  300   ' c"},
        {"100 k = 1", "100 k = 1"},
        {"End Sub", "End Sub"}}},
  });
}

// Only one branch is compiled, so the branches must not add up. #Else sets the level back to that
// of its #If, and #End If keeps what the last branch opened: with alternative headers, both
// Functions stand at level 1, the #End If returns to 0, and F = 1 follows at level 1 for the
// single End Function. Adding the branches would leave one Function open.
TEST(Vb6Rules, ConditionalCompilationBranches) {
  // More than the level goes back at #Else. In the Type row, the second Private Type T would be
  // taken for a member of the first if the member mode stayed on. With no alternative there is
  // nothing to go back to, so the #End If after Sub Trace(s) closes one level from 2 and stands at
  // level 1.
  CheckCases({
      {"alternative procedure headers",
       {{"#If Win32 Then", "#If Win32 Then"},
        {"Function F() As Long", "  Function F() As Long"},
        {"#Else", "#Else"},
        {"Function F() As Integer", "  Function F() As Integer"},
        {"#End If", "#End If"},
        {"F = 1", "  F = 1"},
        {"End Function", "End Function"}}},
      {"alternative If openers",
       {{"Sub A()", "Sub A()"},
        {"#If Win32 Then", "  #If Win32 Then"},
        {"If x > 0 Then", "    If x > 0 Then"},
        {"#ElseIf Mac Then", "  #ElseIf Mac Then"},
        {"If x < 0 Then", "    If x < 0 Then"},
        {"#Else", "  #Else"},
        {"If x = 0 Then", "    If x = 0 Then"},
        {"#End If", "  #End If"},
        {"y = 1", "    y = 1"},
        {"End If", "  End If"},
        {"End Sub", "End Sub"}}},
      {"balanced branches as always",
       {{"#If Win32 Then", "#If Win32 Then"},
        {"Const K = 32", "  Const K = 32"},
        {"#Else", "#Else"},
        {"Const K = 16", "  Const K = 16"},
        {"#End If", "#End If"}}},
      {"nested #If",
       {{"Sub A()", "Sub A()"},
        {"#If A Then", "  #If A Then"},
        {"#If B Then", "    #If B Then"},
        {"If x Then", "      If x Then"},
        {"#Else", "    #Else"},
        {"If y Then", "      If y Then"},
        {"#End If", "    #End If"},
        {"#Else", "  #Else"},
        {"If z Then", "    If z Then"},
        {"#End If", "  #End If"},
        {"w = 1", "    w = 1"},
        {"End If", "  End If"},
        {"End Sub", "End Sub"}}},
      {"Case lines inside #If branches stand at the depth of the #If",
       {{"Sub A()", "Sub A()"},
        {"Select Case x", "  Select Case x"},
        {"#If Win32 Then", "    #If Win32 Then"},
        {"Case 1", "    Case 1"},
        {"y = 1", "      y = 1"},
        {"#Else", "    #Else"},
        {"Case 2", "    Case 2"},
        {"y = 2", "      y = 2"},
        {"#End If", "    #End If"},
        {"Case Else", "  Case Else"},
        {"y = 0", "    y = 0"},
        {"End Select", "  End Select"},
        {"End Sub", "End Sub"}}},
      {"alternative Select Case openers",
       {{"Sub A()", "Sub A()"},
        {"#If Win32 Then", "  #If Win32 Then"},
        {"Select Case a", "    Select Case a"},
        {"#Else", "  #Else"},
        {"Select Case b", "    Select Case b"},
        {"#End If", "  #End If"},
        {"Case 1", "  Case 1"},
        {"y = 1", "    y = 1"},
        {"End Select", "  End Select"},
        {"End Sub", "End Sub"}}},
      {"Type and Enum members go back with their branch",
       {{"#If Win64 Then", "#If Win64 Then"},
        {"Private Type T", "  Private Type T"},
        {"h As LongPtr", "    h As LongPtr"},
        {"#Else", "#Else"},
        {"Private Type T", "  Private Type T"},
        {"h As Long", "    h As Long"},
        {"#End If", "#End If"},
        {"Sub As Integer", "  Sub As Integer"},
        {"End Type", "End Type"}}},
      {"an #If without alternative closes as any block",
       {{"#If DEBUG Then", "#If DEBUG Then"},
        {"Sub Trace(s)", "  Sub Trace(s)"},
        {"#End If", "  #End If"},
        {"End Sub", "End Sub"}}},
  });
}

TEST(Vb6Rules, BranchesNestDeeperThanTheirFrames) {
  // Beyond MaxBranchDepth open #If blocks, the plain rules take over and the
  // file still balances.
  std::vector<std::string> lines;
  // Three blocks more than the branch frames can hold, so the change to the plain rules happens on
  // the way in and again on the way out.
  const std::size_t depth = MaxBranchDepth + 3;
  for (std::size_t i = 0; i < depth; ++i) lines.push_back("#If A Then");
  lines.push_back("x = 1");
  for (std::size_t i = 0; i < depth; ++i) {
    lines.push_back("#Else");
    lines.push_back("x = 2");
    lines.push_back("#End If");
  }
  // Starts at a value the check below rejects, so a level that was never written cannot pass.
  NestingLevel level = -1;
  const std::vector<std::string> out = FormatAll(lines, &level);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(out[depth], std::string(2 * depth, ' ') + "x = 1");
  // Every #Else and #End If stands at the depth of its own #If.
  for (std::size_t i = 0; i < depth; ++i) {
    // The groups after x = 1 close from the inside out: i = 0 belongs to the #If at index depth -
    // 1, and the last group to the one at index 0, which has no indentation.
    const std::string indent(2 * (depth - 1 - i), ' ');
    EXPECT_EQ(out[i], std::string(2 * i, ' ') + "#If A Then");
    // The output holds depth #If lines and x = 1, then three lines for each block. That puts the
    // first #Else at index depth + 1 and its #End If two lines further on, with x = 2 between
    // them.
    EXPECT_EQ(out[depth + 1 + 3 * i], indent + "#Else") << i;
    EXPECT_EQ(out[depth + 3 + 3 * i], indent + "#End If") << i;
  }
}

}  // namespace
}  // namespace lw
