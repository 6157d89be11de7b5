#include "cli/unified_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace lw {
namespace {

using Lines = std::vector<std::string>;

// Paired: the writer's diff of two texts of equal length.
std::string Paired(const Lines& before, const Lines& after, std::size_t context = 3,
                   std::size_t memoryBound = PairedDiffWriter::DefaultMemoryBound) {
  std::ostringstream out;
  PairedDiffWriter writer(out, "a/x.bas", "b/x.bas", context, memoryBound);
  for (std::size_t i = 0; i < before.size(); ++i) writer.Add(before[i], after[i]);
  const Status finished = writer.Finish();
  EXPECT_TRUE(finished.ok()) << finished.error().Message();
  return out.str();
}

// Numbered: the lines "1\n" to "n\n", with the given lines (from 1) replaced.
Lines Numbered(std::size_t n, const std::vector<std::pair<std::size_t, std::string>>& changes = {}) {
  Lines lines;
  for (std::size_t i = 1; i <= n; ++i) lines.push_back(std::to_string(i) + "\n");
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  return lines;
}

struct PairedCase {
  const char* name;
  Lines before;
  Lines after;
  std::size_t context;
  const char* hunks;  // the expected output after the two header lines
};

void PrintTo(const PairedCase& c, std::ostream* os) { *os << c.name; }

class PairedDiffTable : public testing::TestWithParam<PairedCase> {};

TEST_P(PairedDiffTable, WritesExpectedHunks) {
  const PairedCase& c = GetParam();
  const std::string hunks = c.hunks;
  EXPECT_EQ(Paired(c.before, c.after, c.context), hunks.empty() ? "" : "--- a/x.bas\n+++ b/x.bas\n" + hunks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairedDiffTable,
    testing::Values(
        PairedCase{"Equal", {"a\r\n", "b\r\n"}, {"a\r\n", "b\r\n"}, 3, ""},
        PairedCase{"BothEmpty", {}, {}, 3, ""},
        PairedCase{"ChangeAtStart", Numbered(6), Numbered(6, {{1, "one\n"}}), 3,
                   "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n"},
        PairedCase{"ChangeInMiddle", Numbered(9), Numbered(9, {{5, "five\n"}}), 3,
                   "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        PairedCase{"ChangeAtEnd", Numbered(6), Numbered(6, {{6, "six\n"}}), 3,
                   "@@ -3,4 +3,4 @@\n 3\n 4\n 5\n-6\n+six\n"},
        PairedCase{"SixApartShareAHunk", Numbered(8), Numbered(8, {{1, "one\n"}, {8, "eight\n"}}), 3,
                   "@@ -1,8 +1,8 @@\n-1\n+one\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+eight\n"},
        PairedCase{"SevenApartGiveTwoHunks", Numbered(9), Numbered(9, {{1, "one\n"}, {9, "nine\n"}}), 3,
                   "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n"
                   "@@ -6,4 +6,4 @@\n 6\n 7\n 8\n-9\n+nine\n"},
        PairedCase{"RunRemovesBeforeItAdds", {"k\n", "a\n", "b\n", "k\n"}, {"k\n", "A\n", "B\n", "k\n"}, 3,
                   "@@ -1,4 +1,4 @@\n k\n-a\n-b\n+A\n+B\n k\n"},
        PairedCase{"SingleLineRangesDropTheCount", {"x\n"}, {"y\n"}, 3, "@@ -1 +1 @@\n-x\n+y\n"},
        PairedCase{"ChangedLastLineWithoutEnd", {"a\r\n", "b"}, {"a\r\n", "b\r\n"}, 3,
                   "@@ -1,2 +1,2 @@\n a\r\n-b\n\\ No newline at end of file\n+b\r\n"},
        PairedCase{"ContextLastLineWithoutEnd", {"a\n", "b"}, {"A\n", "b"}, 3,
                   "@@ -1,2 +1,2 @@\n-a\n+A\n b\n\\ No newline at end of file\n"},
        PairedCase{"LineEndsOnly", {"a\n", "b\r\n", "c\r"}, {"a\r\n", "b\r\n", "c\r\n"}, 3,
                   "@@ -1,3 +1,3 @@\n-a\n+a\r\n b\r\n-c\r\n\\ No newline at end of file\n+c\r\n"},
        PairedCase{"ContextZero", Numbered(6), Numbered(6, {{2, "two\n"}, {3, "three\n"}, {5, "five\n"}}), 0,
                   "@@ -2,2 +2,2 @@\n-2\n-3\n+two\n+three\n@@ -5 +5 @@\n-5\n+five\n"}),
    [](const testing::TestParamInfo<PairedCase>& info) { return info.param.name; });

// RandomPair: two texts of equal length from a few distinct lines, the
// second a copy of the first with some lines replaced; a last line may have
// no end.
std::pair<Lines, Lines> RandomPair(std::mt19937& random) {
  const char* const pool[] = {"a\n", "b\n", "a\r\n", "  a\n"};
  auto pick = [&] { return std::string(pool[random() % 4]); };
  Lines before;
  Lines after;
  const std::size_t size = random() % 30;
  for (std::size_t i = 0; i < size; ++i) {
    before.push_back(pick());
    after.push_back(random() % 3 == 0 ? pick() : before.back());
  }
  if (size > 0 && random() % 3 == 0) before.back().pop_back();
  if (size > 0 && random() % 3 == 0) after.back().pop_back();
  return {before, after};
}

// WholeTextDiff: the same diff worked out over both whole texts at once,
// from the positions of the changed lines, with the hunk rules of the line
// diff the writer replaced. The streamed writer must agree however the
// changes fall.
std::string WholeTextDiff(const Lines& before, const Lines& after, std::size_t context) {
  const std::size_t count = before.size();
  auto changed = [&](std::size_t i) { return before[i] != after[i]; };
  std::string out;
  auto put = [&out](char prefix, const std::string& line) {
    out += prefix;
    out += line;
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
  };
  std::size_t i = 0;
  while (true) {
    while (i < count && !changed(i)) ++i;
    if (i == count) break;
    const std::size_t start = i >= context ? i - context : 0;
    std::size_t last = i;  // one past the hunk's last change
    for (std::size_t j = i; j < count && j - last <= 2 * context; ++j) {
      if (changed(j)) last = j + 1;
    }
    const std::size_t end = std::min(count, last + context);
    const std::string range = std::to_string(start + 1) + (end - start == 1 ? "" : "," + std::to_string(end - start));
    out += "@@ -" + range + " +" + range + " @@\n";
    for (std::size_t k = start; k < end;) {
      if (!changed(k)) {
        put(' ', before[k++]);
        continue;
      }
      std::size_t runEnd = k;
      while (runEnd < end && changed(runEnd)) ++runEnd;
      for (std::size_t r = k; r < runEnd; ++r) put('-', before[r]);
      for (std::size_t r = k; r < runEnd; ++r) put('+', after[r]);
      k = runEnd;
    }
    i = end;
  }
  return out.empty() ? out : "--- a/x.bas\n+++ b/x.bas\n" + out;
}

TEST(PairedDiffWriter, MatchesTheWholeTextDiff) {
  std::mt19937 random(20240521);
  for (int round = 0; round < 3000; ++round) {
    const auto [before, after] = RandomPair(random);
    for (std::size_t context : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " context " << context);
      EXPECT_EQ(Paired(before, after, context), WholeTextDiff(before, after, context));
    }
  }
}

// Hunks larger than the memory bound go through the temporary file and come
// out the same.
TEST(PairedDiffWriter, SpillingChangesNothing) {
  std::mt19937 random(77);
  for (int round = 0; round < 300; ++round) {
    auto [before, after] = RandomPair(random);
    for (std::string& line : after) line.insert(0, random() % 4 == 0 ? 200 : 0, ' ');
    const std::string inMemory = Paired(before, after);
    for (std::size_t bound : {0, 1, 7, 64}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " bound " << bound);
      EXPECT_EQ(Paired(before, after, 3, bound), inMemory);
    }
  }
}

// ScopedTmpdir sets TMPDIR for one test and puts back what was there.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const char* dir) {
    if (const char* old = std::getenv("TMPDIR")) m_old = old;
    ::setenv("TMPDIR", dir, 1);
  }
  ~ScopedTmpdir() {
    if (m_old) {
      ::setenv("TMPDIR", m_old->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

 private:
  std::optional<std::string> m_old;
};

TEST(PairedDiffWriter, ReportsAMissingTemporaryDirectoryOnlyWhenItSpills) {
  const ScopedTmpdir tmpdir("/nonexistent/linewright-tmp");
  const Lines before = Numbered(3);
  const Lines after = Numbered(3, {{2, "two\n"}});
  // Within the bound no file is needed.
  EXPECT_EQ(Paired(before, after), "--- a/x.bas\n+++ b/x.bas\n@@ -1,3 +1,3 @@\n 1\n-2\n+two\n 3\n");

  std::ostringstream out;
  PairedDiffWriter writer(out, "a/x.bas", "b/x.bas", 3, 8);
  for (std::size_t i = 0; i < before.size(); ++i) writer.Add(before[i], after[i]);
  const Status finished = writer.Finish();
  ASSERT_FALSE(finished.ok());
  EXPECT_EQ(finished.error().what, "cannot create a temporary file for the diff");
  EXPECT_EQ(finished.error().path, "/nonexistent/linewright-tmp");
  EXPECT_EQ(out.str(), "");
}

TEST(PairedDiffWriter, ReportsAFailingOutput) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  PairedDiffWriter writer(out, "a/x.bas", "b/x.bas");
  writer.Add("x\n", "y\n");
  const Status finished = writer.Finish();
  ASSERT_FALSE(finished.ok());
  EXPECT_EQ(finished.error().what, "cannot write the diff to the output");
}

}  // namespace
}  // namespace lw
