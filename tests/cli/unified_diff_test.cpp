#include "cli/unified_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace lw {
namespace {

using Lines = std::vector<std::string>;

std::string Diff(const Lines& before, const Lines& after) {
  std::ostringstream out;
  WriteUnifiedDiff(out, "a/x.bas", "b/x.bas", before, after);
  return out.str();
}

// Apply replays an edit script on before; it must give after.
Lines Apply(const std::vector<Edit>& edits, const Lines& before, const Lines& after) {
  Lines out;
  std::size_t oldPos = 0;
  for (const Edit& e : edits) {
    switch (e.kind) {
      case EditKind::Keep:
        EXPECT_EQ(e.oldIndex, oldPos);
        EXPECT_EQ(before[e.oldIndex], after[e.newIndex]);
        out.push_back(before[e.oldIndex]);
        ++oldPos;
        break;
      case EditKind::Remove:
        EXPECT_EQ(e.oldIndex, oldPos);
        ++oldPos;
        break;
      case EditKind::Insert:
        out.push_back(after[e.newIndex]);
        break;
    }
  }
  EXPECT_EQ(oldPos, before.size());
  return out;
}

struct DiffCase {
  const char* name;
  Lines before;
  Lines after;
  const char* expected;
};

void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

class UnifiedDiffTable : public testing::TestWithParam<DiffCase> {};

TEST_P(UnifiedDiffTable, WritesExpectedHunks) {
  const DiffCase& c = GetParam();
  EXPECT_EQ(Diff(c.before, c.after), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnifiedDiffTable,
    testing::Values(
        DiffCase{"Equal", {"a\r\n", "b\r\n"}, {"a\r\n", "b\r\n"}, ""},
        DiffCase{"BothEmpty", {}, {}, ""},
        DiffCase{"OneLineChanged",
                 {"Sub A()\r\n", "x = 1\r\n", "End Sub\r\n"},
                 {"Sub A()\r\n", "  x = 1\r\n", "End Sub\r\n"},
                 "--- a/x.bas\n+++ b/x.bas\n@@ -1,3 +1,3 @@\n Sub A()\r\n-x = 1\r\n+  x = 1\r\n End Sub\r\n"},
        DiffCase{"LineEndOnlyIsAChange",
                 {"a\n", "b\r\n"},
                 {"a\r\n", "b\r\n"},
                 "--- a/x.bas\n+++ b/x.bas\n@@ -1,2 +1,2 @@\n-a\n+a\r\n b\r\n"},
        DiffCase{"LastLineWithoutEnd",
                 {"a\r\n", "b"},
                 {"a\r\n", "b\r\n"},
                 "--- a/x.bas\n+++ b/x.bas\n@@ -1,2 +1,2 @@\n a\r\n-b\n\\ No newline at end of file\n+b\r\n"},
        DiffCase{"SingleLineRangesDropTheCount", {"x\n"}, {"y\n"}, "--- a/x.bas\n+++ b/x.bas\n@@ -1 +1 @@\n-x\n+y\n"},
        DiffCase{"InsertIntoEmpty", {}, {"y\n", "z\n"}, "--- a/x.bas\n+++ b/x.bas\n@@ -0,0 +1,2 @@\n+y\n+z\n"},
        DiffCase{"RemoveAll", {"y\n"}, {}, "--- a/x.bas\n+++ b/x.bas\n@@ -1 +0,0 @@\n-y\n"},
        DiffCase{"FarChangesGiveTwoHunks",
                 {"1\n", "2\n", "3\n", "4\n", "5\n", "6\n", "7\n", "8\n", "9\n", "10\n"},
                 {"one\n", "2\n", "3\n", "4\n", "5\n", "6\n", "7\n", "8\n", "9\n", "ten\n"},
                 "--- a/x.bas\n+++ b/x.bas\n"
                 "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n"
                 "@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"},
        DiffCase{"NearChangesShareAHunk",
                 {"1\n", "2\n", "3\n", "4\n", "5\n", "6\n", "7\n", "8\n"},
                 {"one\n", "2\n", "3\n", "4\n", "5\n", "6\n", "7\n", "eight\n"},
                 "--- a/x.bas\n+++ b/x.bas\n"
                 "@@ -1,8 +1,8 @@\n-1\n+one\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+eight\n"},
        DiffCase{"RemovalsBeforeInsertions",
                 {"k\n", "a\n", "b\n", "k\n"},
                 {"k\n", "A\n", "B\n", "k\n"},
                 "--- a/x.bas\n+++ b/x.bas\n@@ -1,4 +1,4 @@\n k\n-a\n-b\n+A\n+B\n k\n"}),
    [](const testing::TestParamInfo<DiffCase>& info) { return info.param.name; });

TEST(DiffLines, FindsAShortestScript) {
  // One line moved down: two edits, not four.
  const Lines before = {"a", "b", "c", "d"};
  const Lines after = {"b", "c", "a", "d"};
  const auto edits = DiffLines(before, after);
  int changes = 0;
  for (const Edit& e : edits) changes += e.kind != EditKind::Keep;
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Apply(edits, before, after), after);
}

// Any pair of texts: the script replays to the new text, with the exact
// search and with the positional fallback alike.
TEST(DiffLines, ScriptReplaysOnRandomTexts) {
  std::mt19937 random(12345);
  auto text = [&random](std::size_t size) {
    Lines lines;
    for (std::size_t i = 0; i < size; ++i) lines.push_back(std::string(1, static_cast<char>('a' + random() % 4)));
    return lines;
  };
  for (int round = 0; round < 300; ++round) {
    const Lines before = text(random() % 30);
    const Lines after = text(random() % 30);
    for (std::size_t maxEdits : {std::size_t{2000}, std::size_t{2}, std::size_t{0}}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " maxEdits " << maxEdits);
      EXPECT_EQ(Apply(DiffLines(before, after, maxEdits), before, after), after);
    }
  }
}

}  // namespace
}  // namespace lw
