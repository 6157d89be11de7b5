// What a formatting pass (FormatLines) says of nesting errors, which lines it
// keeps as they came in (formatting switched off, line ranges), and where it
// says the first change is.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "format/format_run.h"
#include "platform/line_reader.h"

namespace lw {
namespace {

// Pass: the lines, faults and outcome of one pass over text.
struct Pass {
  std::vector<std::string> lines;
  std::vector<NestingFault> faults;  // as the sink heard them
  std::vector<std::size_t> errorLines;  // as NestingError heard them
  PassOutcome outcome;
};

}  // namespace

void PrintTo(const NestingFault& fault, std::ostream* os) {
  *os << "{line " << fault.line << ", opened at " << fault.openedAt << ", \"" << fault.message << "\"}";
}

namespace {

class Collecting : public FormattedLineSink {
 public:
  explicit Collecting(Pass& pass) : m_pass(pass) {}
  void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
    m_pass.lines.emplace_back(formatted);
  }
  void NestingErrorFound(const NestingFault& fault) override {
    m_pass.faults.push_back(fault);
    FormattedLineSink::NestingErrorFound(fault);
  }
  void NestingError(std::size_t number) override { m_pass.errorLines.push_back(number); }

 private:
  Pass& m_pass;
};

Pass RunPass(const std::vector<std::string>& lines, const LineRanges* only = nullptr) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  LineReader reader;
  reader.OpenText(text, "t.bas");
  Pass pass;
  Collecting sink(pass);
  pass.outcome = FormatLines(reader, DefaultStyle, sink, nullptr, CrLf, only);
  return pass;
}

struct FaultCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<NestingFault> faults;
};

class NestingMessages : public ::testing::TestWithParam<FaultCase> {};

TEST_P(NestingMessages, SayWhatDoesNotBalanceAndWhere) {
  const FaultCase& c = GetParam();
  const Pass pass = RunPass(c.lines);
  EXPECT_EQ(pass.faults, c.faults);
  EXPECT_EQ(pass.outcome.nestingFaults, c.faults);
  // The count and the lines of the plain callback stay those of the levels.
  EXPECT_EQ(pass.outcome.nestingErrors, static_cast<int>(c.faults.size()));
  std::vector<std::size_t> lines;
  for (const NestingFault& fault : c.faults) lines.push_back(fault.line);
  EXPECT_EQ(pass.errorLines, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NestingMessages,
    ::testing::Values(
        FaultCase{"Balanced", {"Sub A()", "If x Then", "End If", "End Sub"}, {}},
        FaultCase{"IfWithoutEndIf",
                  {"Sub A()", "If x Then", "y = 1", "End Sub"},
                  {{4, 1, "`Sub` on line 1 has no `End Sub`; `End Sub` on line 4 closed `If` on line 2"}}},
        FaultCase{"UnclosedAtTheEnd", {"Sub A()", "x = 1", "If x Then"},
                  {{3, 3, "`If` on line 3 has no `End If`, and 1 more block is open at the end of the file"}}},
        FaultCase{"StrayEndIf", {"Sub A()", "End Sub", "End If"}, {{3, 0, "`End If` on line 3 has no `If`"}}},
        FaultCase{"StrayAfterMismatch",
                  {"Sub A()", "If x Then", "End Sub", "End If", "End If"},
                  {{5, 0, "`End If` on line 5 has no `If`; `End Sub` on line 3 closed `If` on line 2"}}},
        FaultCase{"NextClosesTwo", {"For i = 1 To 2", "Next j, i"}, {{2, 0, "`Next` on line 2 has no `For`"}}},
        FaultCase{"LoopAfterColon", {"x = 1: Loop"}, {{1, 0, "`Loop` on line 1 has no `Do`"}}},
        FaultCase{"LaterStatementOpens", {"Private Sub A(): x = 1", "With y: .Z = 1"},
                  {{2, 2, "`With` on line 2 has no `End With`, and 1 more block is open at the end of the file"}}},
        FaultCase{"DeclaredProperty", {"Public Static Property Get P()"},
                  {{1, 1, "`Property` on line 1 has no `End Property`"}}},
        FaultCase{"MembersAreNoBlocks", {"Type T", "Sub As Integer", "End Type", "Enum E"},
                  {{4, 4, "`Enum` on line 4 has no `End Enum`"}}},
        FaultCase{"DirectiveAlternatives",
                  {"#If A Then", "Sub X()", "#Else", "Sub Y()", "#End If", "x = 1"},
                  {{6, 4, "`Sub` on line 4 has no `End Sub`"}}},
        FaultCase{"StrayDirectiveEnd", {"#End If"}, {{1, 0, "`#End If` on line 1 has no `#If`"}}},
        FaultCase{"FormDefinition", {"Begin VB.Form F", "Begin VB.Label L", "End", "Sub A()", "End Sub"},
                  {{5, 1, "`Begin` on line 1 has no `End`"}}},
        FaultCase{"ContinuedIfOnOneLine", {"If a And _", "b Then c = 1", "End If"},
                  {{3, 0, "`End If` on line 3 has no `If`"}}},
        FaultCase{"ErrorsStartAgainFromZero", {"End Sub", "Do", "Loop", "Wend"},
                  {{1, 0, "`End Sub` on line 1 has no `Sub`"}, {4, 0, "`Wend` on line 4 has no `While`"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SwitchCase {
  const char* line;
  FormattingSwitch expected;
};

TEST(FormattingSwitch, IsACommentLineThatSaysOffOrOn) {
  const SwitchCase cases[] = {
      {"' linewright: off", FormattingSwitch::Off},
      {"'linewright:off", FormattingSwitch::Off},
      {"   '  LineWright:   OFF   ", FormattingSwitch::Off},
      {"Rem linewright: on", FormattingSwitch::On},
      {"REM LINEWRIGHT: ON", FormattingSwitch::On},
      {"' linewright: off the table below is aligned by hand", FormattingSwitch::Off},
      {"' linewright: offset", FormattingSwitch::None},
      {"' linewright off", FormattingSwitch::None},
      {"' linewright:", FormattingSwitch::None},
      {"' the linewright: off", FormattingSwitch::None},
      {"x = 1 ' linewright: off", FormattingSwitch::None},
      {"Remark = \"' linewright: off\"", FormattingSwitch::None},
      {"", FormattingSwitch::None},
  };
  for (const SwitchCase& c : cases) {
    CodeLine split;
    SplitCodeLine(c.line, split);
    EXPECT_EQ(SwitchOf(split), c.expected) << c.line;
  }
}

struct KeptCase {
  const char* name;
  std::vector<std::string> input;
  std::vector<std::string> expected;
};

class SwitchedOff : public ::testing::TestWithParam<KeptCase> {};

// The lines between off and on come out byte for byte; the levels go on
// through them.
TEST_P(SwitchedOff, KeepsTheLinesAndFollowsTheirBlocks) {
  const KeptCase& c = GetParam();
  const Pass pass = RunPass(c.input);
  EXPECT_EQ(pass.lines, c.expected);
  // Formatting the result again changes nothing.
  EXPECT_EQ(RunPass(pass.lines).lines, c.expected);
}

// A line kept as it came keeps its own line end, and changes nothing.
TEST(SwitchedOff, KeptLinesKeepTheirLineEnds) {
  const std::string text = "Sub A()\r\n' linewright: off\r\n  x = 1\n  y = 2\r\n' linewright: on\r\nEnd Sub";
  LineReader reader;
  reader.OpenText(text, "t.bas");
  struct Writing : FormattedLineSink {
    void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
      out += formatted;
      out += CrLf;
    }
    void KeptLine(std::size_t, std::string_view original, std::string_view end) override {
      out += original;
      out += end;
    }
    std::string out;
  } sink;
  const PassOutcome outcome = FormatLines(reader, DefaultStyle, sink);
  EXPECT_EQ(sink.out, "Sub A()\r\n  ' linewright: off\r\n  x = 1\n  y = 2\r\n  ' linewright: on\r\nEnd Sub\r\n");
  EXPECT_EQ(outcome.firstChange, 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchedOff,
    ::testing::Values(
        KeptCase{"InsideABlock",
                 {"Sub A()", "' linewright: off", "x   =  1  ", "   If y Then", "z = 2", "End If", "' linewright: on",
                  "q = 1", "End Sub"},
                 {"Sub A()", "  ' linewright: off", "x   =  1  ", "   If y Then", "z = 2", "End If",
                  "  ' linewright: on", "  q = 1", "End Sub"}},
        KeptCase{"OpensABlockInside",
                 {"Sub A()", "Rem LINEWRIGHT: OFF", "If y Then", "Rem linewright: on", "z = 2", "End If", "End Sub"},
                 {"Sub A()", "  Rem LINEWRIGHT: OFF", "If y Then", "    Rem linewright: on", "    z = 2", "  End If",
                  "End Sub"}},
        KeptCase{"Unclosed", {"Sub A()", "' linewright: off", "  x = 1", "End Sub", "Sub B()"},
                 {"Sub A()", "  ' linewright: off", "  x = 1", "End Sub", "Sub B()"}},
        KeptCase{"OffInsideOffEndsAtTheFirstOn",
                 {"Sub A()", "' linewright: off", "x  = 1", "' linewright: off", "y  = 2", "' linewright: on",
                  "z  = 3", "' linewright: on", "w  = 4", "End Sub"},
                 {"Sub A()", "  ' linewright: off", "x  = 1", "' linewright: off", "y  = 2", "  ' linewright: on",
                  "  z  = 3", "  ' linewright: on", "  w  = 4", "End Sub"}},
        KeptCase{"AroundAFormDefinition",
                 {"' linewright: off", "Begin VB.Form F", "   Caption = \"F\"", "  Begin VB.Label L", "  End", "End",
                  "' linewright: on", "Sub A()", "x = 1", "End Sub"},
                 {"' linewright: off", "Begin VB.Form F", "   Caption = \"F\"", "  Begin VB.Label L", "  End", "End",
                  "' linewright: on", "Sub A()", "  x = 1", "End Sub"}},
        KeptCase{"OnWithoutOff", {"' linewright: on", "Sub A()", "x = 1", "End Sub"},
                 {"' linewright: on", "Sub A()", "  x = 1", "End Sub"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwitchedOff, NestingErrorsInsideAreStillFound) {
  const Pass pass = RunPass({"Sub A()", "' linewright: off", "End If", "End Sub", "' linewright: on"});
  ASSERT_EQ(pass.faults.size(), 1u);
  EXPECT_EQ(pass.faults[0].line, 4u);
  EXPECT_EQ(pass.faults[0].message, "`End Sub` on line 4 has no `Sub`; `End If` on line 3 closed `Sub` on line 1");
}

class LineRangesPass : public ::testing::TestWithParam<std::pair<LineRanges, std::vector<std::string>>> {};

// Only the lines in the ranges change, each to its line of the whole file's
// formatting.
TEST_P(LineRangesPass, ChangesOnlyTheLinesInTheRanges) {
  const std::vector<std::string> input = {"Sub A()", "x = 1", "If x Then", "y = 2", "End If", "End Sub"};
  const auto& [ranges, expected] = GetParam();
  const Pass pass = RunPass(input, &ranges);
  EXPECT_EQ(pass.lines, expected);
  std::size_t first = 0;
  for (std::size_t i = 0; i < input.size() && first == 0; ++i) {
    if (expected[i] != input[i]) first = i + 1;
  }
  EXPECT_EQ(pass.outcome.firstChange, first);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineRangesPass,
    ::testing::Values(
        std::pair{LineRanges{{2, 2}}, std::vector<std::string>{"Sub A()", "  x = 1", "If x Then", "y = 2", "End If", "End Sub"}},
        std::pair{LineRanges{{3, 4}}, std::vector<std::string>{"Sub A()", "x = 1", "  If x Then", "    y = 2", "End If", "End Sub"}},
        std::pair{LineRanges{{4, 4}, {2, 2}},
                  std::vector<std::string>{"Sub A()", "  x = 1", "If x Then", "    y = 2", "End If", "End Sub"}},
        std::pair{LineRanges{{1, 1}, {6, 6}},
                  std::vector<std::string>{"Sub A()", "x = 1", "If x Then", "y = 2", "End If", "End Sub"}},
        std::pair{LineRanges{}, std::vector<std::string>{"Sub A()", "x = 1", "If x Then", "y = 2", "End If", "End Sub"}}));

}  // namespace
}  // namespace lw
