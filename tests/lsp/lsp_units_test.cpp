// The pieces of the language server on their own: positions in both
// encodings, the message reader on bytes cut anywhere, the open documents
// and their limits, and formatting as edits of blanks on generated sources.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/format_run.h"
#include "lsp/document.h"
#include "lsp/formatting.h"
#include "lsp/framing.h"
#include "lsp/outline.h"
#include "lsp/positions.h"
#include "platform/line_reader.h"
#include "vbgen.h"

namespace lw::lsp {
namespace {

// "a😀é€b": a (1 byte, 1 unit), 😀 (4, 2), é (2, 1), € (3, 1), b (1, 1).
const std::string Mixed = "a\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC" "b";

TEST(PositionsTest, ColumnsTurnIntoBytesAndBackInBothEncodings) {
  struct Case {
    std::size_t column;
    PositionEncoding encoding;
    std::size_t byte;
  };
  const Case cases[] = {
      {0, PositionEncoding::Utf16, 0},  {1, PositionEncoding::Utf16, 1},   {2, PositionEncoding::Utf16, 1},  // inside the pair
      {3, PositionEncoding::Utf16, 5},  {4, PositionEncoding::Utf16, 7},   {5, PositionEncoding::Utf16, 10},
      {6, PositionEncoding::Utf16, 11}, {99, PositionEncoding::Utf16, 11}, {1, PositionEncoding::Utf8, 1},
      {3, PositionEncoding::Utf8, 1},   {5, PositionEncoding::Utf8, 5},    {6, PositionEncoding::Utf8, 5},
      {10, PositionEncoding::Utf8, 10}, {99, PositionEncoding::Utf8, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnToByte(Mixed, c.column, c.encoding), c.byte) << c.column;
  }
  EXPECT_EQ(ByteToColumn(Mixed, 5, PositionEncoding::Utf16), 3u);
  EXPECT_EQ(ByteToColumn(Mixed, 11, PositionEncoding::Utf16), 6u);
  EXPECT_EQ(ByteToColumn(Mixed, 3, PositionEncoding::Utf16), 1u);  // inside 😀: its start
  EXPECT_EQ(ByteToColumn(Mixed, 11, PositionEncoding::Utf8), 11u);
}

TEST(PositionsTest, LinesEndAtCrLfLfAndCr) {
  const std::string text = "a\r\nbb\ncc\rd\r\n";
  const LineIndex lines(text);
  ASSERT_EQ(lines.LineCount(), 5u);
  const std::vector<std::string> expected = {"a", "bb", "cc", "d", ""};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines.Line(text, i), expected[i]);
  EXPECT_EQ(LineIndex("").LineCount(), 1u);
  EXPECT_EQ(OffsetOf(text, lines, {9, 0}, PositionEncoding::Utf16), text.size());
}

TEST(DocumentTest, ChangesApplyInOrderAndKeepSnapshots) {
  DocumentStore store;
  ASSERT_TRUE(store.Open("u", "Sub A()\r\nEnd Sub\r\n", 1));
  const auto before = store.Find("u")->Snapshot();
  const std::vector<TextChange> changes = {
      {Range{{1, 0}, {1, 0}}, "x = 1\r\n"},
      {Range{{0, 4}, {0, 5}}, "Bee"},
  };
  ASSERT_TRUE(store.Change("u", changes, 2, PositionEncoding::Utf16));
  EXPECT_EQ(store.Find("u")->text(), "Sub Bee()\r\nx = 1\r\nEnd Sub\r\n");
  EXPECT_EQ(*before, "Sub A()\r\nEnd Sub\r\n");
  EXPECT_EQ(store.Find("u")->version(), 2);
  ASSERT_TRUE(store.Change("u", {{std::nullopt, "all new"}}, 3, PositionEncoding::Utf16));
  EXPECT_EQ(store.Find("u")->text(), "all new");
  EXPECT_FALSE(store.Change("other", changes, 2, PositionEncoding::Utf16));
  // Every text has a serial of its own, a document reopened at its old
  // version too: what was made of the old text never passes for the new.
  const std::uint64_t changed = store.Find("u")->serial();
  store.Close("u");
  ASSERT_TRUE(store.Open("u", "Sub A()\r\nEnd Sub\r\n", 1));
  EXPECT_GT(store.Find("u")->serial(), changed);
}

TEST(DocumentTest, TheLimitsRefuseWhatWouldGoOverThem) {
  DocumentStore store(DocumentLimits{10, 15, 2});
  EXPECT_FALSE(store.Open("big", std::string(11, 'x'), 1));
  EXPECT_TRUE(store.Open("a", std::string(10, 'x'), 1));
  EXPECT_FALSE(store.Open("b", std::string(6, 'x'), 1));  // total over 15
  EXPECT_TRUE(store.Open("b", std::string(5, 'x'), 1));
  EXPECT_FALSE(store.Open("c", "", 1));  // a third document
  EXPECT_FALSE(store.Change("b", {{std::nullopt, std::string(6, 'y')}}, 2, PositionEncoding::Utf16));
  EXPECT_EQ(store.totalBytes(), 15u);
  store.Close("a");
  store.Close("b");
  EXPECT_EQ(store.totalBytes(), 0u);
  EXPECT_EQ(store.count(), 0u);
}

// Frames: what a reader makes of bytes handed over chunk bytes at a time.
std::vector<Frame> Frames(const std::string& bytes, std::size_t chunk, std::size_t maxBody = 100) {
  std::size_t at = 0;
  MessageReader reader(
      [&](char* data, std::size_t size) {
        const std::size_t take = std::min({size, chunk, bytes.size() - at});
        std::copy_n(bytes.data() + at, take, data);
        at += take;
        return static_cast<long>(take);
      },
      maxBody);
  std::vector<Frame> frames;
  while (true) {
    frames.push_back(reader.Next());
    if (frames.back().kind == Frame::Kind::End) return frames;
  }
}

TEST(FramingTest, BodiesComeOutWhereverTheBytesAreCut) {
  const std::string bytes = Framed("{\"a\":1}") + "\r\n" + "Content-Type: x\r\nContent-Length: 2\r\n\r\n[]" + Framed("");
  for (const std::size_t chunk : {1u, 2u, 3u, 7u, 4096u}) {
    const std::vector<Frame> frames = Frames(bytes, chunk);
    ASSERT_EQ(frames.size(), 4u) << chunk;
    EXPECT_EQ(frames[0].body, "{\"a\":1}");
    EXPECT_EQ(frames[1].body, "[]");
    EXPECT_EQ(frames[2].kind, Frame::Kind::Message);
    EXPECT_EQ(frames[2].body, "");
    EXPECT_EQ(frames[3].kind, Frame::Kind::End);
    EXPECT_EQ(frames[3].problem, "");
  }
}

TEST(FramingTest, BadBytesAreReportedOnceAndReadingGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Frame::Kind> kinds;
    std::string endProblem;
  };
  const std::string good = Framed("{}");
  const Case cases[] = {
      {"garbage lines, then a message", "junk\r\nmore junk\r\n\r\nstill junk\r\n" + good,
       {Frame::Kind::Bad, Frame::Kind::Message, Frame::Kind::End}, ""},
      {"a body over the limit is skipped", "Content-Length: 200\r\n\r\n" + std::string(200, 'x') + good,
       {Frame::Kind::Bad, Frame::Kind::Message, Frame::Kind::End}, ""},
      {"no length", "Content-Type: a\r\n\r\n{}" + std::string("\r\n") + good,
       {Frame::Kind::Bad, Frame::Kind::Message, Frame::Kind::End}, ""},
      {"a negative length", "Content-Length: -5\r\n\r\n" + good, {Frame::Kind::Bad, Frame::Kind::Message, Frame::Kind::End}, ""},
      {"a length too large to count", "Content-Length: 99999999999999999999999\r\n\r\n" + good,
       {Frame::Kind::Bad, Frame::Kind::Message, Frame::Kind::End}, ""},
      {"the end inside a body", "Content-Length: 10\r\n\r\n{}", {Frame::Kind::End}, "the input ended inside a message of 10 bytes"},
      {"the end inside a header", "Content-Length: 10\r\n", {Frame::Kind::End}, "the input ended inside a message's header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t chunk : {1u, 4096u}) {
      const std::vector<Frame> frames = Frames(c.bytes, chunk);
      ASSERT_EQ(frames.size(), c.kinds.size());
      for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].kind, c.kinds[i]) << i << frames[i].problem;
      EXPECT_EQ(frames.back().problem, c.endProblem);
    }
  }
}

struct Collected : FormattedLineSink {
  std::vector<std::string> lines;
  void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
    lines.emplace_back(formatted);
  }
};

// Applying the edits of FormattingEdits to a text gives format's lines, and
// every edit changes blanks only, on generated sources of both dialects.
TEST(FormattingEditsTest, EditsGiveTheFormattedLinesAndTouchBlanksOnly) {
  for (const Dialect dialect : {Dialect::Vb4, Dialect::Vb6}) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      const std::string text = seed % 3 == 0 ? GenerateForm(seed, 400, seed % 2 == 0, dialect)
                                             : GenerateModule(seed, 400, seed % 2 == 0, dialect);
      const LineIndex lines(text);
      for (const FormatStyle& style : {DefaultStyle, FormatStyle{4, true, 1, true, KeepCommentColumn}}) {
        const auto edits = FormattingEdits(text, lines, style);
        ASSERT_TRUE(edits) << edits.error().Message();
        std::vector<std::string> result;
        for (std::size_t i = 0; i < lines.LineCount(); ++i) result.emplace_back(lines.Line(text, i));
        for (auto edit = edits.value().rbegin(); edit != edits.value().rend(); ++edit) {
          EXPECT_EQ(edit->text.find_first_not_of(" \t"), std::string::npos);
          const std::string& line = result[edit->line];
          EXPECT_EQ(line.substr(edit->from, edit->to - edit->from).find_first_not_of(" \t"), std::string::npos)
              << "seed " << seed << " line " << edit->line;
          result[edit->line].replace(edit->from, edit->to - edit->from, edit->text);
        }
        // The reference: FormatLines' own lines.
        LineReader reader;
        reader.OpenText(text, "generated");
        Collected collected;
        FormatLines(reader, style, collected);
        for (std::size_t i = 0; i < collected.lines.size(); ++i) ASSERT_EQ(result[i], collected.lines[i]) << i;
      }
    }
  }
}

TEST(FormattingEditsTest, StretchesOfBlanksEachGetAnEdit) {
  struct Case {
    std::string original;
    std::string formatted;
    std::vector<BlankEdit> edits;
  };
  const Case cases[] = {
      {"x = 1", "  x = 1", {{0, 0, 0, "  "}}},
      {"\t x = 1   ' c  ", "  x = 1 ' c", {{0, 0, 2, "  "}, {0, 7, 10, " "}, {0, 13, 15, ""}}},
      {"x=1'c", "x=1 'c", {{0, 3, 3, " "}}},
      {"   ", "", {{0, 0, 3, ""}}},
      {"abc", "abd", {{0, 2, 3, "d"}}},  // not blanks: the rest of the line
  };
  for (const Case& c : cases) {
    std::vector<BlankEdit> edits;
    BlankEdits(0, c.original, c.formatted, edits);
    ASSERT_EQ(edits.size(), c.edits.size()) << c.original;
    for (std::size_t i = 0; i < edits.size(); ++i) {
      EXPECT_EQ(edits[i].from, c.edits[i].from) << c.original;
      EXPECT_EQ(edits[i].to, c.edits[i].to) << c.original;
      EXPECT_EQ(edits[i].text, c.edits[i].text) << c.original;
    }
  }
}

TEST(OutlineTest, AnUnclosedBlockRunsToTheLastLine) {
  const std::string text = "Sub A()\nIf x Then\ny = 1\nEnd Sub\n";
  const LineIndex lines(text);
  const std::vector<Block> blocks = Outline(text, lines, DefaultStyle);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks[0].kind, BlockKind::Procedure);
  EXPECT_EQ(blocks[0].name, "A");
  EXPECT_FALSE(blocks[0].closed);
  EXPECT_EQ(blocks[0].end, lines.LineCount() - 1);
}

}  // namespace
}  // namespace lw::lsp
