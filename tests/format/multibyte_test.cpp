// Formatting stays byte-based in the multi-byte code pages of VB sources:
// blank, tab, apostrophe and double quote never occur inside a multi-byte
// character of Shift-JIS (932), GBK (936), Big5 (950) or UTF-8, though second
// bytes such as 0x5C ("\") and 0x7C ("|") do. Real Japanese and Chinese text,
// encoded in each code page as bytes (checked here through iconv), in string
// literals, comments and labels.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "format/indent_line.h"
#include "format/split_code_line.h"

namespace lw {
namespace {

// The samples, as the code page's bytes.
const std::string SjisHyouji = "\x95\x5c\x8e\xa6";                     // 表示: 表 ends in 0x5C
const std::string SjisSoft = "\x83\x5c\x83\x74\x83\x67";               // ソフト: ソ ends in 0x5C
const std::string SjisPort = "\x83\x7c\x81\x5b\x83\x67";               // ポート: ポ ends in 0x7C, ー in 0x5B
const std::string SjisNouryoku = "\x94\x5c\x97\xcd";                   // 能力: 能 ends in 0x5C
const std::string SjisError = "\x83\x47\x83\x89\x81\x5b\x8f\x88\x97\x9d";  // エラー処理
const std::string SjisRetry = "\x8d\xc4\x8e\x8e\x8d\x73";              // 再試行: 行 ends in 0x73 "s"
const std::string GbkQuoted =
    "\xcb\xfb\xcb\xb5\xa3\xba\xa1\xb0\xc4\xe3\xba\xc3\xa1\xaf\xa1\xb1";  // 他说：“你好’”: curly quotes
const std::string GbkJou = "\x81\x5c";                                  // 乗: ends in 0x5C
const std::string GbkNote =
    "\xd7\xa2\xca\xcd\xa3\xba\xa1\xae\xb5\xa5\xd2\xfd\xba\xc5\xa1\xaf";  // 注释：‘单引号’
const std::string Big5Xu = "\xb3\x5c\xa5\x5c\xbb\x5c";                  // 許功蓋: each ends in 0x5C
const std::string Big5Note = "\xb5\xf9\xb8\xd1";                        // 註解
const std::string Utf8Nihongo = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";  // 日本語
const std::string Utf8ItS = "it\xe2\x80\x99s";                          // it’s

struct Sample {
  const std::string& bytes;
  const char* codePage;  // iconv's name
  const char* text;      // the same text in UTF-8
};

std::string Decode(const std::string& bytes, const char* codePage) {
  iconv_t cd = iconv_open("UTF-8", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no converter for " + std::string(codePage) + ">";
  std::string in = bytes;
  std::string out(bytes.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return "<not valid " + std::string(codePage) + ">";
  out.resize(out.size() - outLeft);
  return out;
}

TEST(MultiByteSamples, AreRealTextOfTheirCodePage) {
  const Sample samples[] = {
      {SjisHyouji, "CP932", "表示"},       {SjisSoft, "CP932", "ソフト"},    {SjisPort, "CP932", "ポート"},
      {SjisNouryoku, "CP932", "能力"},     {SjisError, "CP932", "エラー処理"}, {SjisRetry, "CP932", "再試行"},
      {GbkQuoted, "GBK", "他说：“你好’”"}, {GbkJou, "GBK", "乗"},         {GbkNote, "GBK", "注释：‘单引号’"},
      {Big5Xu, "BIG5", "許功蓋"},          {Big5Note, "BIG5", "註解"},       {Utf8Nihongo, "UTF-8", "日本語"},
      {Utf8ItS, "UTF-8", "it’s"},
  };
  for (const Sample& s : samples) EXPECT_EQ(Decode(s.bytes, s.codePage), s.text) << s.codePage << " " << s.text;
}

struct SplitCase {
  std::string line;
  std::string code;
  std::string comment;
};

TEST(MultiByteText, CodeAndCommentSplitAtTheRightByte) {
  const SplitCase cases[] = {
      // Shift-JIS comments and literals whose second bytes are "\" and "|".
      {"x = 1 ' " + SjisHyouji + SjisSoft, "x = 1", "' " + SjisHyouji + SjisSoft},
      {"MsgBox \"" + SjisPort + "\" ' " + SjisHyouji, "MsgBox \"" + SjisPort + "\"", "' " + SjisHyouji},
      {"s = \"" + SjisSoft + "\"", "s = \"" + SjisSoft + "\"", ""},
      {"x = 1: REM " + SjisNouryoku, "x = 1:", "REM " + SjisNouryoku},
      {"'" + SjisHyouji, "", "'" + SjisHyouji},
      // GBK: curly quotes are no apostrophe and no double quote.
      {"s = \"" + GbkQuoted + "\" ' " + GbkNote, "s = \"" + GbkQuoted + "\"", "' " + GbkNote},
      {"s = \"" + GbkJou + "\" & t", "s = \"" + GbkJou + "\" & t", ""},
      {"s = " + GbkNote, "s = " + GbkNote, ""},
      // Big5: every character ends in 0x5C.
      {"s = \"" + Big5Xu + "\" ' " + Big5Note, "s = \"" + Big5Xu + "\"", "' " + Big5Note},
      {"s = \"" + Big5Xu + "' x\"", "s = \"" + Big5Xu + "' x\"", ""},
      // UTF-8, with a right single quotation mark that is no apostrophe.
      {"s = \"" + Utf8Nihongo + "\" ' " + Utf8ItS, "s = \"" + Utf8Nihongo + "\"", "' " + Utf8ItS},
      {"s = " + Utf8ItS, "s = " + Utf8ItS, ""},
  };
  CodeLine out;
  for (const SplitCase& c : cases) {
    SplitCodeLine(c.line, out);
    EXPECT_EQ(out.code, c.code) << c.line;
    EXPECT_EQ(out.comment, c.comment) << c.line;
  }
}

TEST(MultiByteText, LabelsInDoubleByteCodePages) {
  struct LabelCase {
    std::string line;
    std::string statement;
    std::string keyword;
  };
  const LabelCase cases[] = {
      {SjisError + ":", SjisError + ":", SjisError + ":"},
      {SjisError + ": Resume Next", "Resume Next", "RESUME"},
      {SjisRetry + ": If x Then", "If x Then", "IF"},
      {Big5Xu + ": Next", "Next", "NEXT"},
      {Utf8Nihongo + ": Loop", "Loop", "LOOP"},
  };
  CodeLine out;
  for (const LabelCase& c : cases) {
    SplitCodeLine(c.line, out);
    EXPECT_EQ(out.statement, c.statement) << c.line;
    EXPECT_EQ(out.keyword, c.keyword) << c.line;
  }
}

TEST(MultiByteText, FormatsAsSingleByteText) {
  // Comment columns count bytes, as for any text.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"Sub A()", "Sub A()"},
      {"If s = \"" + Big5Xu + "\" Then ' " + Big5Note, "  If s = \"" + Big5Xu + "\" Then  ' " + Big5Note},
      {"\tMsgBox \"" + SjisPort + "\"   '" + SjisHyouji, "    MsgBox \"" + SjisPort + "\" '" + SjisHyouji},
      {SjisRetry + ": If x Then", "    " + SjisRetry + ": If x Then"},
      {"s = \"" + GbkQuoted + "\"", "      s = \"" + GbkQuoted + "\""},
      {"End If", "    End If"},
      {"  ' " + Utf8ItS, "    ' " + Utf8ItS},
      {"End If", "  End If"},
      {SjisError + ":", "  " + SjisError + ":"},
      {"End Sub", "End Sub"},
  };
  auto format = [](const std::vector<std::string>& text, NestingLevel& level) {
    IndentState state;
    std::vector<std::string> result;
    std::string out;
    for (const std::string& line : text) {
      IndentLine(line, FormatStyle{2}, state, out);
      result.push_back(out);
    }
    level = state.level;
    return result;
  };
  std::vector<std::string> input;
  std::vector<std::string> expected;
  for (const auto& [in, out] : lines) {
    input.push_back(in);
    expected.push_back(out);
  }
  NestingLevel level = -1;
  EXPECT_EQ(format(input, level), expected);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(format(expected, level), expected) << "formatted text is not stable";
}

}  // namespace
}  // namespace lw
