// The code pages sources print in, and their decoding. The encoded byte
// strings were made with iconv from the UTF-8 text beside them.

#include "platform/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/character_cells.h"
#include "platform/code_page_guess.h"

namespace lw {
namespace {

CodePageDecoder Decoder(int number) {
  const CodePageInfo* page = FindCodePage(number);
  EXPECT_NE(page, nullptr) << number;
  auto decoder = CodePageDecoder::Open(page != nullptr ? page->iconvName : Windows1252);
  EXPECT_TRUE(decoder) << number;
  return std::move(decoder.value());
}

std::string Decoded(int number, std::string_view bytes) {
  std::string text;
  Decoder(number).Decode(bytes, text);
  return text;
}

TEST(CodePages, TheListStartsWithTheDefaultAndEveryPageOpens) {
  const auto pages = SourceCodePages();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front().number, DefaultCodePage);
  EXPECT_EQ(pages.front().iconvName, Windows1252);
  std::vector<int> numbers;
  for (const CodePageInfo& page : pages) {
    SCOPED_TRACE(page.label);
    numbers.push_back(page.number);
    EXPECT_FALSE(page.label.empty());
    EXPECT_TRUE(CodePageDecoder::Open(page.iconvName)) << page.iconvName;
    EXPECT_EQ(FindCodePage(page.number), &page);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1252, 932, 936, 950, 949, 1251, 1250, 65001}));
}

TEST(CodePages, FoundByNumberOrNameInAnyCase) {
  struct Case {
    const char* name;
    int number;  // 0: none
  } const cases[] = {
      {"1252", 1252},        {"932", 932},          {"65001", 65001},       {" 936 ", 936},
      {"cp1251", 1251},      {"CP1250", 1250},      {"windows-1251", 1251}, {"Windows-1252", 1252},
      {"WINDOWS-1250", 1250}, {"ms932", 932},       {"cp932", 932},         {"shift-jis", 932},
      {"Shift_JIS", 932},    {"SJIS", 932},         {"windows-31j", 932},   {"gbk", 936},
      {"GBK", 936},          {"cp936", 936},        {"big5", 950},          {"Big5", 950},
      {"949", 949},          {"UHC", 949},          {"euc-kr", 949},        {"cp949", 949},
      {"cp950", 950},        {"utf-8", 65001},      {"UTF8", 65001},        {"cp65001", 65001},
      {"", 0},               {"0", 0},              {"437", 0},             {"1253", 0},
      {"cp", 0},             {"windows-", 0},       {"utf-16", 0},          {"latin1", 0},
      {"euc-jp", 0},         {"9321", 0},           {"93 2", 0},            {"-932", 0},
      {"1252x", 0},          {"99999999999", 0},    {"shift-jis2", 0},      {"ms", 0},
  };
  for (const Case& c : cases) {
    const CodePageInfo* page = FindCodePage(c.name);
    EXPECT_EQ(page == nullptr ? 0 : page->number, c.number) << "'" << c.name << "'";
  }
  EXPECT_EQ(FindCodePage(0), nullptr);
  EXPECT_EQ(FindCodePage(-1252), nullptr);
  EXPECT_EQ(FindCodePage(437), nullptr);
}

TEST(CodePages, AutoIsAChoiceButNoCodePage) {
  for (const char* name : {"auto", "AUTO", " Auto "}) {
    EXPECT_EQ(FindCodePageChoice(name), &AutoCodePageInfo()) << name;
    EXPECT_EQ(FindCodePage(name), nullptr) << name;
  }
  for (const char* name : {"automatic", "auto932", "-1", "", "a uto"}) EXPECT_EQ(FindCodePageChoice(name), nullptr) << name;
  EXPECT_EQ(FindCodePageChoice("sjis"), FindCodePage(932));
  EXPECT_EQ(FindCodePage(AutoCodePage), nullptr);
  EXPECT_EQ(AutoCodePageInfo().number, AutoCodePage);
}

// Encoded: text (UTF-8) in the code page, by the system's iconv.
std::string Encoded(std::string_view text, int number) {
  const std::string to(FindCodePage(number)->iconvName);
  iconv_t handle = iconv_open(to.c_str(), "UTF-8");
  EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1)) << to;
  std::string in(text);
  std::string out(in.size() * 4, '\0');
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char* into = out.data();
  std::size_t intoLeft = out.size();
  EXPECT_NE(iconv(handle, &from, &fromLeft, &into, &intoLeft), static_cast<std::size_t>(-1)) << to;
  iconv_close(handle);
  out.resize(out.size() - intoLeft);
  return out;
}

// Lines of a source in the languages of each code page, as its comments and
// strings hold them, are detected as that code page; Western text stays in
// Windows-1252 though the detector ranks Windows-1250 first for it.
TEST(DetectedCodePage, FindsTheCodePageOfSourceLines) {
  struct Case {
    int number;
    const char* text;
  } const cases[] = {
      {932, "' ファイルを開いて、内容を読み込みます。\n    MsgBox \"ファイルが見つかりません。\"\n"},
      {936, "' 打开文件并读取内容。\n    MsgBox \"找不到文件，请再检查一次。\"\n"},
      {950, "' 開啟檔案並讀取內容。\n    MsgBox \"找不到檔案，請再檢查一次。\"\n"},
      {949, "' 파일을 열고 내용을 읽습니다.\n    MsgBox \"파일을 찾을 수 없습니다. 다시 확인하십시오.\"\n"},
      {1251, "' Открыть файл и прочитать его содержимое.\n    MsgBox \"Файл не найден.\"\n"},
      {1251, "x = \"Привет\"\n"},
      {1252, "' Ouvre le fichier et lit son contenu. Déjà fait à côté.\n    MsgBox \"Vérifiez encore.\"\n"},
      {1252, "' Grüße, café – 10 €\n    s = \"« naïve »\"\n"},
      {65001, "' Grüße – Привет – 日本語\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string bytes = Encoded(c.text, c.number);
    std::string sample;
    for (std::size_t at = 0, end = 0; at < bytes.size(); at = end + 1) {
      end = std::min(bytes.find('\n', at), bytes.size());
      AddSampleLine(sample, std::string_view(bytes).substr(at, end - at));
    }
    EXPECT_EQ(DetectedCodePage(sample), c.number);
    EXPECT_EQ(LikelyCodePage(sample, c.number), 0);
  }
}

TEST(DetectedCodePage, TextTooShortOrOfNoCodePageOfTheListIsUndecided) {
  EXPECT_EQ(DetectedCodePage("x = 1\n' plain\n"), DefaultCodePage);  // every code page reads it alike
  EXPECT_EQ(DetectedCodePage(""), DefaultCodePage);
  EXPECT_EQ(DetectedCodePage("x = \"\xB2\xE2\xCA\xD4\"\n"), 0);    // two characters of GBK, or of UHC
  EXPECT_EQ(DetectedCodePage("x = \"\xC7\xD1\xB1\xDB\"\n"), 0);    // read best as Arabic
  // Read as Windows-1252 without confidence, and as Shift-JIS as well.
  EXPECT_EQ(DetectedCodePage("' Z\xE4hler f\xFCr Gr\xF6\xDF" "e\n"), 0);
  EXPECT_EQ(DetectedCodePage("Form=\x83\x41\x83\x76\x83\x8A.frm\nModule=Main; \x95\x5C\x8E\xA6\\\x83\x5C\x81\x5B\x83\x58.bas\n"),
            0);
  // Ranked Windows-1252 with confidence, but 0x81 is no character of it.
  EXPECT_EQ(DetectedCodePage("Form=\x83\x41\x83\x76\x83\x8A.frm\nModule=Main; \x95\x5C\x8E\xA6\\\x83\x5C\x81\x5B.bas\n"), 0);
}

TEST(DetectedCodePage, TheSampleHoldsOnlyLinesPastAsciiUpToItsSize) {
  std::string sample;
  AddSampleLine(sample, "x = 1");
  EXPECT_EQ(sample, "");
  AddSampleLine(sample, "s = \"\xE9\"");
  EXPECT_EQ(sample, "s = \"\xE9\"\n");
  const std::string line(CodePageSampleSize, '\xE9');
  AddSampleLine(sample, line);
  EXPECT_EQ(sample.size(), CodePageSampleSize + 1);
  AddSampleLine(sample, line);
  EXPECT_EQ(sample.size(), CodePageSampleSize + 1);
}

TEST(CodePageDecoder, DecodesTextOfEveryCodePage) {
  struct Case {
    int number;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {1252, "s = \"Gr\xFC\xDF" "e, caf\xE9 \x96 10 \x80\" ' \xAB na\xEFve \xBB",
       "s = \"Grüße, café – 10 €\" ' « naïve »"},
      // Shift-JIS: 表 and ソ end in 0x5C, the backslash; ｶﾀｶﾅ are single bytes.
      {932,
       "s = \"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81" "A\x90\xA2\x8A" "E\" ' \x8D\x87\x8Cv\x82\xF0\x8Cv\x8EZ\x82"
       "\xB7\x82\xE9\x81i\x95\\\x8E\xA6\x81" "E\x83\\\x83t\x83g \xB6\xC0\xB6\xC5\x81j",
       "s = \"こんにちは、世界\" ' 合計を計算する（表示・ソフト ｶﾀｶﾅ）"},
      {936,
       "s = \"\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA3\xA1\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4\" ' \xBC\xC6\xCB\xE3\xD7"
       "\xDC\xCA\xFD\xB2\xA2\xCF\xD4\xCA\xBE\xBD\xE1\xB9\xFB",
       "s = \"你好，世界！简体中文\" ' 计算总数并显示结果"},
      // Big5: 許功蓋 end in 0x5C.
      {950,
       "s = \"\xA7" "A\xA6n\xA1" "A\xA5@\xAC\xC9\xA1I\xC1" "c\xC5\xE9\xA4\xA4\xA4\xE5\" ' \xADp\xBA\xE2\xC1`\xBC\xC6\xA8"
       "\xC3\xC5\xE3\xA5\xDC\xB5\xB2\xAAG\xA1]\xB3\\\xA5\\\xBB\\\xA1^",
       "s = \"你好，世界！繁體中文\" ' 計算總數並顯示結果（許功蓋）"},
      // UHC: 똠 has a "c" as its second byte.
      {949, "s = \"\x8C\x63\xB9\xE6\" ' \xC7\xD1\xB1\xB9\xBE\xEE", "s = \"똠방\" ' 한국어"},
      {1251,
       "s = \"\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xA8\xE6\xE8\xEA \xE2 \xF2\xF3\xEC\xE0\xED\xE5\" ' \xCF\xEE\xE4\xF1"
       "\xF7\xE8\xF2\xE0\xF2\xFC \xE8\xF2\xEE\xE3",
       "s = \"Привет, мир! Ёжик в тумане\" ' Подсчитать итог"},
      {1250,
       "s = \"Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1 \x96 \xA3\xF3" "d\x9F\" ' P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD"
       " k\xF9\xF2 \xFAp\xECl \xEF\xE1" "belsk\xE9 \xF3" "dy",
       "s = \"Zażółć gęślą jaźń – Łódź\" ' Příliš žluťoučký kůň úpěl ďábelské ódy"},
      {65001, "s = \"Grüße – Привет – 日本語 – €\" ' 😀 naïve", "s = \"Grüße – Привет – 日本語 – €\" ' 😀 naïve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(Decoded(c.number, c.bytes), c.text);
    EXPECT_EQ(Decoded(c.number, "If x Then y = \"\\\" ' plain"), "If x Then y = \"\\\" ' plain");
  }
}

TEST(CodePageDecoder, BytesThatDoNotDecodeStillShow) {
  struct Case {
    int number;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      // Single-byte pages: an undefined byte is the character of its number.
      {1252, "a\x81\x8D\x8F\x90\x9D" "b", "a\u0081\u008D\u008F\u0090\u009D" "b"},
      {1251, "\x98\xC0", "\u0098А"},
      {1250, "\x81\x83\x88\x90\x98\xE8", "\u0081\u0083\u0088\u0090\u0098č"},
      // Multi-byte pages: U+FFFD for a byte that starts no sequence, one for
      // a sequence cut off at the end, and decoding goes on.
      {932, "x\x82", "x\uFFFD"},
      {932, "\x82 \x82\xB1", "\uFFFD こ"},
      {932, "\x80\xA0\xFD\xFE\xFF!", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD!"},
      {936, "\xC4", "\uFFFD"},
      {936, "\xC4\x7F\xC4\xE3", "\uFFFD\x7F你"},
      {936, "\xFF\xC4\xE3", "\uFFFD你"},
      {950, "\xA7", "\uFFFD"},
      {950, "\xA7" "0\xA7" "A", "\uFFFD" "0你"},
      {65001, "\xE6\x97", "\uFFFD"},
      {65001, "\xE6\x97" "A\xE6\x97\xA5", "\uFFFD\uFFFD" "A日"},
      {65001, "\x97\xBF", "\uFFFD\uFFFD"},
      {65001, "\xC0\xAF", "\uFFFD\uFFFD"},           // overlong "/"
      {65001, "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {65001, "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {65001, "\xF8\x88\x80\x80\x80x", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDx"},  // an old five-byte form
      {65001, "\xF4\x8F\xBF\xBF\xF0\x9F\x98\x80", "\U0010FFFF😀"},
      {65001, "\xFE\xFF", "\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(Decoded(c.number, c.bytes), c.text) << c.bytes;
  }
}

TEST(CodePageDecoder, EachCallStartsAfresh) {
  CodePageDecoder decoder = Decoder(932);
  std::string text;
  decoder.Decode("\x82", text);
  EXPECT_EQ(text, "\uFFFD");
  decoder.Decode("\xB1", text);
  EXPECT_EQ(text, "ｱ");  // a single byte of its own, not the end of こ
  decoder.Decode("\x82\xB1", text);
  EXPECT_EQ(text, "こ");
  decoder.Decode("", text);
  EXPECT_EQ(text, "");

  // A long text passes the decoder's buffer in several pieces.
  std::string bytes;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    bytes += "\x82\xB1";
    expected += "こ";
  }
  decoder.Decode(bytes, text);
  EXPECT_EQ(text, expected);

  // A moved-from decoder still shows every byte.
  CodePageDecoder taken = std::move(decoder);
  decoder.Decode("\xE9", text);  // NOLINT: use after move is defined here
  EXPECT_EQ(text, "é");
  taken.Decode("\x82\xB1", text);
  EXPECT_EQ(text, "こ");
}

TEST(CodePageDecoder, AnyBytesGiveValidUtf8) {
  std::mt19937 random(1996);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  for (const CodePageInfo& page : SourceCodePages()) {
    SCOPED_TRACE(page.label);
    CodePageDecoder decoder = Decoder(page.number);
    const bool singleByte = page.number == 1252 || page.number == 1251 || page.number == 1250;
    std::string text;
    for (int round = 0; round < 500; ++round) {
      std::string bytes(static_cast<std::size_t>(length(random)), '\0');
      for (char& c : bytes) c = static_cast<char>(byte(random));
      decoder.Decode(bytes, text);
      ASSERT_TRUE(IsValidUtf8(text)) << ::testing::PrintToString(bytes);
      // Nothing vanishes: in a single-byte page every byte is a character,
      // in the others every byte gives one or is part of one.
      std::size_t characters = 0;
      for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
      if (singleByte) {
        EXPECT_EQ(characters, bytes.size());
      } else {
        EXPECT_EQ(characters == 0, bytes.empty());
      }
    }
  }
}

TEST(CodePageDecoder, UnknownCodePageIsAnError) {
  auto decoder = CodePageDecoder::Open("NO-SUCH-CODE-PAGE");
  ASSERT_FALSE(decoder);
  EXPECT_EQ(decoder.error().what, "cannot decode code page");
  EXPECT_EQ(decoder.error().path, "NO-SUCH-CODE-PAGE");
}

// A listing's cells: two for the wide characters of East Asian scripts, none
// for what joins the character before it or draws nothing.
TEST(CharacterCells, AsATerminalShowsThem) {
  struct Case {
    char32_t c;
    int cells;
  } const cases[] = {
      {U'a', 1},      {U' ', 1},      {U'\u00E9', 1}, {U'\u0416', 1},   // Latin, Cyrillic
      {U'\u65E5', 2}, {U'\u4E2D', 2}, {U'\u3042', 2}, {U'\u30A2', 2},   // Han, hiragana, katakana
      {U'\uAC00', 2}, {U'\u1100', 2}, {U'\u1161', 0}, {U'\u11A8', 0},   // Hangul: syllable, jamo
      {U'\uFF21', 2}, {U'\uFF0C', 2}, {U'\u3000', 2}, {U'\uFF76', 1},   // full-width forms, half-width katakana
      {U'\u0301', 0}, {U'\u200B', 0}, {U'\uFEFF', 0}, {U'\u0001', 0},   // marks, format, control
      {U'\U00020000', 2}, {U'\uFFFD', 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterCells(c.c), c.cells) << std::hex << static_cast<unsigned>(c.c);
}

}  // namespace
}  // namespace lw
