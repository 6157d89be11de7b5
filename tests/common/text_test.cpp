#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace lw {
namespace {

TEST(Text, StripAndTrim) {
  struct Case {
    std::string text;
    std::string leading;   // StripLeading with Whitespace
    std::string trailing;  // StripTrailing with Whitespace
    std::string trimmed;
  } const cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {" \t ", "", "", ""},
      {"x", "x", "x", "x"},
      {"  If x Then", "If x Then", "  If x Then", "If x Then"},
      {"End If \t", "End If \t", "End If", "End If"},
      {"\t a b \t", "a b \t", "\t a b", "a b"},
      {"\r\nx\r\n", "\r\nx\r\n", "\r\nx\r\n", "\r\nx\r\n"},  // only blank and tab
      {"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"},  // a non-breaking space of Windows-1252 is text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripLeading(c.text, Whitespace), c.leading) << "'" << c.text << "'";
    EXPECT_EQ(StripTrailing(c.text, Whitespace), c.trailing) << "'" << c.text << "'";
    EXPECT_EQ(Trim(c.text), c.trimmed) << "'" << c.text << "'";
  }
  EXPECT_EQ(Trim("--x--", "-"), "x");
  EXPECT_EQ(StripLeading("abc", ""), "abc");
}

TEST(Text, CaseMapping) {
  struct Case {
    std::string text;
    std::string upper;
    std::string lower;
  } const cases[] = {
      {"", "", ""},
      {"Sub Main()", "SUB MAIN()", "sub main()"},
      {"azAZ09_@[`{", "AZAZ09_@[`{", "azaz09_@[`{"},
      {"\xe4\xc4\xff", "\xe4\xc4\xff", "\xe4\xc4\xff"},  // other code-page letters pass through
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUpperAscii(c.text), c.upper);
    EXPECT_EQ(ToLowerAscii(c.text), c.lower);
  }
  static_assert(AsciiUpper('q') == 'Q' && AsciiUpper('Q') == 'Q' && AsciiUpper('1') == '1');
  static_assert(AsciiLower('Q') == 'q' && AsciiLower('@') == '@' && AsciiLower('[') == '[');
  static_assert(IsDigit('0') && IsDigit('9') && !IsDigit('a') && !IsDigit('/') && !IsDigit(':'));
}

TEST(Text, ComparisonsIgnoringCase) {
  struct Case {
    std::string text;
    std::string other;
    bool equals;
    bool startsWith;
    bool endsWith;
    bool contains;
  } const cases[] = {
      {"", "", true, true, true, true},
      {"abc", "", false, true, true, true},
      {"", "a", false, false, false, false},
      {"MainFrm.FRM", "mainfrm.frm", true, true, true, true},
      {"module1.bas", "MODULE", false, true, false, true},
      {"module1.bas", ".BAS", false, false, true, true},
      {"form=main.frm", "MAIN", false, false, false, true},
      {"ab", "abc", false, false, false, false},
      {"abc", "abd", false, false, false, false},
      {"\xe4.bas", "\xc4.BAS", false, false, false, false},  // only a-z fold
      {"xaab", "aab", false, false, true, true},              // a match after a false start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoreCase(c.text, c.other), c.equals) << c.text << " / " << c.other;
    EXPECT_EQ(StartsWithIgnoreCase(c.text, c.other), c.startsWith) << c.text << " / " << c.other;
    EXPECT_EQ(EndsWithIgnoreCase(c.text, c.other), c.endsWith) << c.text << " / " << c.other;
    EXPECT_EQ(ContainsIgnoreCase(c.text, c.other), c.contains) << c.text << " / " << c.other;
  }
}

TEST(Text, CrLfIsTheLineEnd) { EXPECT_EQ(CrLf, "\r\n"); }

TEST(Text, ValidUtf8) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain.vbp", true},
      {"B\xC3\xBC" "cher", true},        // ü
      {"\xE2\x82\xAC", true},          // €
      {"\xF0\x9F\x98\x80", true},      // U+1F600
      {"B\xFC" "cher", false},            // Windows-1252 ü
      {"\xC3", false},                 // cut short
      {"\xC0\xAF", false},             // overlong "/"
      {"\xED\xA0\x80", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\x80", false},                 // continuation byte alone
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << ::testing::PrintToString(c.text);

  // ASCII: the first two only (every byte below 0x80; the empty text too).
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(IsAscii(cases[i].text), i < 2) << ::testing::PrintToString(cases[i].text);
  }
  EXPECT_TRUE(IsAscii(std::string("a\x7F\tb")));
}

}  // namespace
}  // namespace lw
