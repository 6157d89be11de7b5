// Whole files against their expected output: testdata/NAME.input.bas is
// formatted and compared byte for byte with testdata/NAME.golden.bas.
//
// Run with --update to rewrite the golden files from the current output (the
// inputs are never written). On a mismatch the actual output is saved as
// testdata/NAME.input.bas.actual for inspection.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "format/format_run.h"
#include "platform/line_reader.h"

namespace lw {
namespace {

bool g_update = false;

struct GoldenCase {
  const char* name;
  int width;
  int nestingErrors;
  bool idempotent;  // formatting the golden file again gives it unchanged
};

const GoldenCase Cases[] = {
    {"worked_example", 2, 0, true}, {"form_file", 2, 0, true},    {"mends", 2, 0, true},
    {"old_dialects", 4, 0, true},   {"nesting_errors", 2, 2, true}, {"comments", 3, 0, true},
    {"line_ends", 2, 0, true},      {"mixed_ends", 2, 0, true},
    // VB5 and VB6 code: every one balances.
    {"vb6_blocks", 4, 0, true},     {"labels_and_numbers", 2, 0, true}, {"continuation_if", 2, 0, true},
    {"conditional_compilation", 2, 0, true}, {"multibyte", 3, 0, true},
    // A UTF-8 byte-order mark stays first and hides no keyword.
    {"byte_order_mark", 2, 0, true},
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

PassOutcome FormatPath(const std::string& path, int width, std::string& text) {
  LineReader reader;
  EXPECT_TRUE(reader.Open(path).ok()) << path;
  CollectingSink sink;
  const PassOutcome outcome = FormatLines(reader, FormatStyle{width}, sink);
  text = std::move(sink.text);
  return outcome;
}

TEST(Golden, FilesFormatAsExpected) {
  for (const GoldenCase& c : Cases) {
    SCOPED_TRACE(c.name);
    const std::string base = std::string(LW_TESTDATA_DIR) + "/" + c.name;
    std::string actual;
    const PassOutcome outcome = FormatPath(base + ".input.bas", c.width, actual);
    EXPECT_TRUE(outcome.status.ok());
    EXPECT_EQ(outcome.nestingErrors, c.nestingErrors);

    const std::string goldenPath = base + ".golden.bas";
    if (g_update) {
      WriteFile(goldenPath, actual);
      continue;
    }
    const std::string golden = ReadFile(goldenPath);
    if (actual != golden) {
      WriteFile(base + ".input.bas.actual", actual);
      ADD_FAILURE() << "output differs from " << goldenPath << "; actual output saved beside the input";
      continue;
    }
    if (c.idempotent) {
      std::string again;
      const PassOutcome second = FormatPath(goldenPath, c.width, again);
      EXPECT_EQ(again, golden) << "formatting the golden file changes it";
      EXPECT_FALSE(second.changed);
    }
  }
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
