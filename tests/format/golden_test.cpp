// Whole files against their expected output: testdata/NAME.input.bas (or
// another input) is formatted in the case's style and compared byte for byte
// with testdata/NAME.golden.bas; each case is a test of its own, and a
// golden file with all indentation removed must come back as it is.
//
// Run with --update to rewrite the golden files from the current output (the
// inputs are never written). On a mismatch the actual output is saved as
// testdata/NAME.actual for inspection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "format/format_run.h"
#include "platform/line_reader.h"

namespace lw {
namespace {

bool g_update = false;

struct GoldenCase {
  const char* name;  // NAME.golden.bas, and NAME.input.bas unless input is given
  FormatStyle style;
  int nestingErrors;
  bool idempotent;  // formatting the golden file again gives it unchanged
  const char* input = nullptr;  // another input file's name
};

FormatStyle Style(void (*set)(FormatStyle&)) {
  FormatStyle style;
  set(style);
  return style;
}

const GoldenCase Cases[] = {
    {"worked_example", FormatStyle{2}, 0, true}, {"form_file", FormatStyle{2}, 0, true},
    {"mends", FormatStyle{2}, 0, true},          {"old_dialects", FormatStyle{4}, 0, true},
    {"nesting_errors", FormatStyle{2}, 2, true}, {"comments", FormatStyle{3}, 0, true},
    {"line_ends", FormatStyle{2}, 0, true},      {"mixed_ends", FormatStyle{2}, 0, true},
    // VB5 and VB6 code: every one balances.
    {"vb6_blocks", FormatStyle{4}, 0, true},     {"labels_and_numbers", FormatStyle{2}, 0, true},
    {"continuation_if", FormatStyle{2}, 0, true}, {"conditional_compilation", FormatStyle{2}, 0, true},
    {"multibyte", FormatStyle{3}, 0, true},
    // A UTF-8 byte-order mark stays first and hides no keyword.
    {"byte_order_mark", FormatStyle{2}, 0, true},
    // One module in each style option, and in all of them.
    {"styles", FormatStyle{4}, 0, true},
    {"style_indent_case", Style([](FormatStyle& s) { s.indentCase = true; }), 0, true, "styles"},
    {"style_continuation_indent", Style([](FormatStyle& s) { s.continuationIndent = 2; }), 0, true, "styles"},
    {"style_directives_column1", Style([](FormatStyle& s) { s.directivesColumn1 = true; }), 0, true, "styles"},
    {"style_comment_column_keep", Style([](FormatStyle& s) { s.commentColumn = KeepCommentColumn; }), 0, true,
     "styles"},
    {"style_comment_column_40", Style([](FormatStyle& s) { s.commentColumn = 40; }), 0, true, "styles"},
    {"style_all", FormatStyle{4, true, 1, true, 40}, 0, true, "styles"},
    // Statements joined by colons, continued lines, one-line procedures and
    // blocks: every one balances, in every style.
    {"joined_statements", FormatStyle{2}, 0, true},
    {"statements", FormatStyle{2}, 0, true},
    {"statements_indent_case", Style([](FormatStyle& s) { s.indentCase = true; }), 0, true, "statements"},
    {"statements_continuation_indent", Style([](FormatStyle& s) { s.continuationIndent = 2; }), 0, true,
     "statements"},
    {"statements_directives_column1", Style([](FormatStyle& s) { s.directivesColumn1 = true; }), 0, true,
     "statements"},
    {"statements_comment_column_keep", Style([](FormatStyle& s) { s.commentColumn = KeepCommentColumn; }), 0, true,
     "statements"},
    {"statements_comment_column_40", Style([](FormatStyle& s) { s.commentColumn = 40; }), 0, true, "statements"},
    {"statements_all", FormatStyle{3, true, 1, true, 40}, 0, true, "statements"},
};

class CollectingSink : public FormattedLineSink {
 public:
  void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
    text.append(formatted);
    text.append("\r\n");
  }
  std::string text;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

PassOutcome FormatPath(const std::string& path, const FormatStyle& style, std::string& text) {
  LineReader reader;
  EXPECT_TRUE(reader.Open(path).ok()) << path;
  CollectingSink sink;
  const PassOutcome outcome = FormatLines(reader, style, sink);
  text = std::move(sink.text);
  return outcome;
}

// FirstDifference: where two texts part, as a line number and both lines.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (actual[i] != expected[i]) break;
    if (actual[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  const auto lineAt = [start](const std::string& text) {
    if (start >= text.size()) return std::string("(end of file)");
    std::string quoted(1, '"');
    quoted.append(text, start, text.find_first_of("\r\n", start) - start);
    quoted += '"';
    return quoted;
  };
  return "first difference at line " + std::to_string(line) + ": got " + lineAt(actual) + ", expected " +
         lineAt(expected);
}

// WithoutIndentation: text with the blanks and tabs at the start of every line removed.
std::string WithoutIndentation(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == ' ' || c == '\t')) continue;
    lineStart = c == '\n' || c == '\r';
    out += c;
  }
  return out;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, FormatsAsExpected) {
  const GoldenCase& c = GetParam();
  const std::string base = std::string(LW_TESTDATA_DIR) + "/" + c.name;
  const std::string input = std::string(LW_TESTDATA_DIR) + "/" + (c.input != nullptr ? c.input : c.name) + ".input.bas";
  std::string actual;
  const PassOutcome outcome = FormatPath(input, c.style, actual);
  EXPECT_TRUE(outcome.status.ok());
  EXPECT_EQ(outcome.nestingErrors, c.nestingErrors);

  const std::string goldenPath = base + ".golden.bas";
  if (g_update) {
    WriteFile(goldenPath, actual);
    return;
  }
  const std::string golden = ReadFile(goldenPath);
  if (actual != golden) {
    WriteFile(base + ".actual", actual);
    FAIL() << "output differs from " << goldenPath << " (actual output saved beside the input); "
           << FirstDifference(actual, golden);
  }
  if (c.idempotent) {
    std::string again;
    const PassOutcome second = FormatPath(goldenPath, c.style, again);
    EXPECT_EQ(again, golden) << "formatting the golden file changes it; " << FirstDifference(again, golden);
    EXPECT_FALSE(second.changed);
  }
  // "Mess up": the golden file with all its indentation removed comes back.
  const std::string messPath = ::testing::TempDir() + "/" + c.name + ".messed.bas";
  WriteFile(messPath, WithoutIndentation(golden));
  std::string restored;
  FormatPath(messPath, c.style, restored);
  // (A comment kept at its column moves with the indentation removed.)
  if (c.style.commentColumn != KeepCommentColumn) {
    EXPECT_EQ(restored, golden) << "the indentation does not come back; " << FirstDifference(restored, golden);
  }
  std::remove(messPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lw

namespace lw {
namespace {

// A byte-order mark that only blanks precede on the first line is the mark:
// formatting moves it first, and formatting that again changes nothing.
TEST(ByteOrderMark, AfterBlanksOnTheFirstLineIsTheMark) {
  const std::string path = ::testing::TempDir() + "/mark_after_blanks.bas";
  WriteFile(path, "    \xEF\xBB\xBF\t  Sub A()\r\nx = 1\r\nEnd Sub\r\n");
  std::string once;
  FormatPath(path, FormatStyle{2}, once);
  EXPECT_EQ(once, "\xEF\xBB\xBFSub A()\r\n  x = 1\r\nEnd Sub\r\n");
  WriteFile(path, once);
  std::string twice;
  FormatPath(path, FormatStyle{2}, twice);
  EXPECT_EQ(twice, once);
}

}  // namespace
}  // namespace lw

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--update") lw::g_update = true;
  }
  return RUN_ALL_TESTS();
}

