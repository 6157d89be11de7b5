/*
 * Drives LineReader over files, text in memory and a pipe, and compares the lines, their line ends
 * and the final status with what is expected. The two table tests write each case's bytes into a
 * fresh TempDir, read them back once per size in kBufferSizes, then once more through OpenText.
 * ReadAll drains a reader until Next returns false. As false stands for the end as well as for a
 * failure, the tests ask status() afterwards to tell the two apart.
 */
#include "platform/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// One line as read: the text without its end, and the end's own bytes, empty when the input stops
// without one. The defaulted == compares both, so a CRLF reported as a lone CR fails even when the
// texts match.
struct Line {
  std::string text;
  std::string end;
  bool operator==(const Line&) const = default;
};

// gtest prints lines through this when a comparison fails. The end is spelled out, as raw control
// characters would garble the message: {"a", "\r\n"} prints as "a" ends CR LF.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  out << '"' << line.text << "\" ends";
  for (char c : line.end) out << (c == '\r' ? " CR" : " LF");
  if (line.end.empty()) out << " nowhere";
  return out;
}

// Copies the text into a string on each turn, because the view may point into the reader's buffer,
// which a later fill can overwrite. lastLineEnd() belongs to the line just returned, so it is read
// before the next call of Next.
std::vector<Line> ReadAll(LineReader& reader) {
  std::vector<Line> lines;
  std::string_view text;
  while (reader.Next(text)) lines.push_back({std::string(text), std::string(reader.lastLineEnd())});
  return lines;
}

// Buffer sizes 1 to 7 put every split of a CRLF pair and of a line across
// two fills; the default size reads every case in one fill.
const std::size_t kBufferSizes[] = {1, 2, 3, 4, 5, 6, 7, 64 * 1024};

// A CR can be settled only by the byte after it. In "a\r\r\nb" the first CR is followed by another
// CR and ends "a" alone; the second pairs with the LF and ends an empty line.
TEST(LineReader, LineEnds) {
  const std::string longLine(300, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  } const cases[] = {
      {"empty file", "", {}},
      {"CRLF", "Sub A\r\nEnd Sub\r\n", {{"Sub A", "\r\n"}, {"End Sub", "\r\n"}}},
      {"LF", "Sub A\nEnd Sub\n", {{"Sub A", "\n"}, {"End Sub", "\n"}}},
      {"CR", "Sub A\rEnd Sub\r", {{"Sub A", "\r"}, {"End Sub", "\r"}}},
      {"mixed", "a\r\nb\nc\rd\r\n", {{"a", "\r\n"}, {"b", "\n"}, {"c", "\r"}, {"d", "\r\n"}}},
      {"no final end", "a\r\nlast", {{"a", "\r\n"}, {"last", ""}}},
      {"single line without end", "x", {{"x", ""}}},
      {"empty lines", "\r\n\n\r", {{"", "\r\n"}, {"", "\n"}, {"", "\r"}}},
      {"LF CR is two ends", "a\n\rb", {{"a", "\n"}, {"", "\r"}, {"b", ""}}},
      {"CR CR LF", "a\r\r\nb", {{"a", "\r"}, {"", "\r\n"}, {"b", ""}}},
      {"blanks kept", "  If x Then \t\r\n", {{"  If x Then \t", "\r\n"}}},
      {"bytes above 127 kept", "a = \"\xe4\xff\"\r\n", {{"a = \"\xe4\xff\"", "\r\n"}}},
      {"long line", longLine + "\r\n" + longLine, {{longLine, "\r\n"}, {longLine, ""}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir / "in.bas", c.bytes);
    for (std::size_t size : kBufferSizes) {
      LineReader reader(size);
      ASSERT_TRUE(reader.Open(dir / "in.bas").ok());
      EXPECT_EQ(ReadAll(reader), c.lines) << c.name << ", buffer " << size;
      EXPECT_TRUE(reader.status().ok()) << c.name << ", buffer " << size;
      // The count includes the line ends: "a\r\nlast" is 7 bytes, although its two texts have only
      // 5.
      EXPECT_EQ(reader.bytesRead(), c.bytes.size()) << c.name << ", buffer " << size;
      std::string_view after;
      EXPECT_FALSE(reader.Next(after)) << "the end stays the end";
    }
    // The same lines from text in memory (standard input read whole).
    LineReader fromText;
    fromText.OpenText(c.bytes, "<stdin>");
    EXPECT_EQ(ReadAll(fromText), c.lines) << c.name << ", from text";
    EXPECT_TRUE(fromText.status().ok()) << c.name << ", from text";
  }
}

// The first fill stops on the CR, before the reader can know whether an LF follows. Ending the
// line there for good would turn the LF into an extra empty line between "ab" and "cd".
TEST(LineReader, CrLfSplitAcrossFillsIsOneLineEnd) {
  TempDir dir;
  WriteBytes(dir / "in.bas", "ab\r\ncd\r\n");
  LineReader reader(3);  // first fill "ab\r", second "\ncd"
  ASSERT_TRUE(reader.Open(dir / "in.bas").ok());
  EXPECT_EQ(ReadAll(reader), (std::vector<Line>{{"ab", "\r\n"}, {"cd", "\r\n"}}));
}

// The explicit lengths in the table keep the NUL bytes: built from the bare literal, a std::string
// would stop at the first one.
TEST(LineReader, NulByteMeansNotAText) {
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"at the start", std::string("\0abc\r\n", 6)},
      {"in a later line", std::string("Sub A\r\nx = 1\0\r\nEnd Sub\r\n", 24)},
      {"in a last line without end", std::string("a\r\nb\0", 5)},
      {"far into the file", std::string(100000, 'a') + "\r\n" + std::string("\0", 1)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir / "in.bas", c.bytes);
    for (std::size_t size : kBufferSizes) {
      LineReader reader(size);
      ASSERT_TRUE(reader.Open(dir / "in.bas").ok());
      // Lines before the NUL may come out, and how many is left open here; the one holding the NUL
      // must not.
      for (const Line& line : ReadAll(reader)) {
        EXPECT_EQ(line.text.find('\0'), std::string::npos) << c.name << ": a line with NUL came out";
      }
      ASSERT_FALSE(reader.status().ok()) << c.name << ", buffer " << size;
      EXPECT_EQ(reader.status().error().what, "cannot read");
      EXPECT_EQ(reader.status().error().path, dir / "in.bas");
      EXPECT_EQ(reader.status().error().reason, "not a text file");
    }
    // From text the NUL is found before any line comes out.
    LineReader fromText;
    fromText.OpenText(c.bytes, "<stdin>");
    EXPECT_TRUE(ReadAll(fromText).empty()) << c.name;
    ASSERT_FALSE(fromText.status().ok()) << c.name;
    EXPECT_EQ(fromText.status().error().Message(), "<stdin>: cannot read: not a text file");
  }
}

// One reader goes through all the failures in turn, so a refused Open must leave it fit for the
// next one, and Next must return false meanwhile.
TEST(LineReader, OpenFailuresGiveTheReason) {
  TempDir dir;
  LineReader reader;
  Status missing = reader.Open(dir / "nosuch.bas");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().what, "cannot open");
  EXPECT_EQ(missing.error().path, dir / "nosuch.bas");
  EXPECT_EQ(missing.error().reason, std::strerror(ENOENT));
  std::string_view line;
  EXPECT_FALSE(reader.Next(line));

  // POSIX lets a directory be opened for reading and fails only the read. The test wants the
  // reason from Open already.
  Status directory = reader.Open(dir.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().reason, std::strerror(EISDIR));

  // A FIFO would block the open until some writer came: refused at once.
  ASSERT_EQ(::mkfifo((dir / "pipe.bas").c_str(), 0600), 0);
  Status fifo = reader.Open(dir / "pipe.bas");
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error().Message(), dir / "pipe.bas" + ": cannot open: not a regular file");
  EXPECT_FALSE(reader.Open("/dev/null").ok());
}

TEST(LineReader, ReopenStartsAfresh) {
  TempDir dir;
  WriteBytes(dir / "bad.bas", std::string("a\0", 2));
  WriteBytes(dir / "good.bas", "b\r\n");
  LineReader reader;
  ASSERT_TRUE(reader.Open(dir / "bad.bas").ok());
  // The lines are of no interest here; reading up to the NUL is what puts the reader into its
  // failed state, which the next Open must clear.
  ReadAll(reader);
  ASSERT_FALSE(reader.status().ok());
  ASSERT_TRUE(reader.Open(dir / "good.bas").ok());
  EXPECT_EQ(ReadAll(reader), (std::vector<Line>{{"b", "\r\n"}}));
  EXPECT_TRUE(reader.status().ok());
}

TEST(LineReader, ReadsADescriptorWithoutClosingIt) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text = "one\r\ntwo\nthree";
  // The few bytes fit into the pipe, so this write does not wait for a reader. The write end is
  // closed before reading starts, or the reader would never see the end of input.
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  {
    // With 4 bytes a fill, "one\r" and "\ntwo" split the CRLF on a descriptor too.
    LineReader reader(4);
    reader.OpenFd(fds[0], "standard input");
    EXPECT_EQ(ReadAll(reader), (std::vector<Line>{{"one", "\r\n"}, {"two", "\n"}, {"three", ""}}));
    EXPECT_TRUE(reader.status().ok());
    reader.Close();
  }
  // F_GETFD gives -1 for a closed descriptor. By now both Close and the destructor have run.
  EXPECT_NE(::fcntl(fds[0], F_GETFD), -1) << "the descriptor belongs to the caller";
  ::close(fds[0]);
}

TEST(LineReader, LinesInOneFillPointIntoTheBuffer) {
  // Lines within one fill are handed out without copying; a line spanning
  // two fills comes from the reader's own string. Both read the same.
  TempDir dir;
  WriteBytes(dir / "in.bas", "first\r\nsecond\r\n");
  LineReader reader;
  ASSERT_TRUE(reader.Open(dir / "in.bas").ok());
  std::string_view first;
  std::string_view second;
  ASSERT_TRUE(reader.Next(first));
  const char* firstData = first.data();
  ASSERT_TRUE(reader.Next(second));
  EXPECT_EQ(second, "second");
  // 7 is the 5 bytes of "first" plus its CRLF.
  EXPECT_EQ(second.data(), firstData + 7) << "both lines lie in one buffer";
}

}  // namespace
}  // namespace lw
