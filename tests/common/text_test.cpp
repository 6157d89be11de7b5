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

// Names as a terminal is shown them: what could drive the terminal or hide
// text is escaped, every other character (backslashes, accents, CJK) stays.
TEST(Text, EscapeControls) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"module=orders; orders.bas", "module=orders; orders.bas"},
      {"esc\x1b[31mred.bas", "esc\\x1b[31mred.bas"},
      {"a\tb\rc\nd", "a\\x09b\\x0dc\\x0ad"},
      {std::string("nul\0.bas", 8), "nul\\x00.bas"},
      {"del\x7F.bas", "del\\x7f.bas"},
      {"bell\a", "bell\\x07"},
      {"..\\src\\x1b.bas", "..\\src\\x1b.bas"},             // a backslash and "x1b" typed as such
      {"csi\xC2\x9B" "31m.bas", "csi\\u009b31m.bas"},        // U+009B, the one-character CSI
      {"c1\xC2\x80\xC2\x9F", "c1\\u0080\\u009f"},           // first and last C1 controls
      {"nbsp\xC2\xA0" "caf\xC3\xA9", "nbsp\xC2\xA0" "caf\xC3\xA9"},  // U+00A0 and é: printable
      {"\xE8\xA1\xA8\xE7\xA4\xBA.bas", "\xE8\xA1\xA8\xE7\xA4\xBA.bas"},
      {"abc\xE2\x80\xAE" "cod.exe", "abc\\u202ecod.exe"},  // right-to-left override
      {"\xE2\x81\xA6" "x\xE2\x81\xA9", "\\u2066x\\u2069"},  // isolates
      {"line\xE2\x80\xA8" "sep", "line\\u2028sep"},
      {"B\xFC" "cher.bas", "B\\xfccher.bas"},               // Windows-1252 bytes, not UTF-8
      {"raw\x9B" "31m", "raw\\x9b31m"},                     // a raw C1 byte
      {"cut\xE6\x97", "cut\\xe6\\x97"},                     // a character cut short
      {"\xC0\xAF", "\\xc0\\xaf"},                           // overlong
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},             // U+1F600
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeControls(c.text), c.shown) << ::testing::PrintToString(c.text);
    // Nothing escaped is left that a terminal acts on.
    for (char byte : EscapeControls(c.text)) EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F);
  }
}

TEST(Text, ExcerptQuotesAtMostEightyBytes) {
  const std::string eighty(80, 'x');
  EXPECT_EQ(Excerpt(""), "");
  EXPECT_EQ(Excerpt(eighty), eighty);
  EXPECT_EQ(Excerpt(eighty + "y"), eighty + "...");
  EXPECT_EQ(Excerpt(std::string(1 << 20, '9')), std::string(80, '9') + "...");
  // A character that would not fit whole is left out whole.
  const std::string euros = std::string(78, 'x') + "\xE2\x82\xAC\xE2\x82\xAC";  // 84 bytes
  EXPECT_EQ(Excerpt(euros), std::string(78, 'x') + "...");
  const std::string fits = std::string(77, 'x') + "\xE2\x82\xAC" + "z";  // the euro ends at byte 80
  EXPECT_EQ(Excerpt(fits), std::string(77, 'x') + "\xE2\x82\xAC...");
}

}  // namespace
}  // namespace lw
