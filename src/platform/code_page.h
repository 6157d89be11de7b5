#pragma once

// Code pages of source files, and CodePageDecoder, which turns source bytes
// into UTF-8 for showing and printing.
//
// Sources are read and formatted as bytes; only the listing printer and the
// preview decode them. The conversion is the system's (iconv); this file
// holds no table of characters.
//
// Bytes that do not decode never vanish:
//  - in a single-byte code page, a byte that the code page leaves undefined
//    (0x81, 0x8D, 0x8F, 0x90, 0x9D of Windows-1252) becomes the character of
//    the same number, as Windows reads it;
//  - in a multi-byte code page (Shift-JIS, GBK, Big5, UTF-8), a byte that
//    starts no valid sequence becomes U+FFFD and decoding goes on with the
//    next byte; a sequence cut off by the end of the text becomes one U+FFFD.

#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lw {

// Windows1252: the iconv name of the default code page.
inline constexpr std::string_view Windows1252 = "CP1252";

// CodePageInfo: one code page that sources may be printed in.
struct CodePageInfo {
  int number;                  // Windows code page number: 1252, 932, 936, 950, 949, 1251, 1250, 65001 (UTF-8)
  std::string_view label;      // for a list, e.g. "Shift-JIS (Japanese)"
  std::string_view iconvName;  // what CodePageDecoder::Open takes
};

inline constexpr int DefaultCodePage = 1252;

// AutoCodePage: no code page but the choice to detect each text's own among
// SourceCodePages (DetectedCodePage in code_page_guess.h): a listing's from
// its source file, a project's names from the project file. FindCodePage
// never returns it; where a code page is needed it must have been detected.
inline constexpr int AutoCodePage = -1;

// AutoCodePageInfo: the choice "auto" as a CodePageInfo (no iconv name),
// for the lists and messages that offer it beside SourceCodePages.
const CodePageInfo& AutoCodePageInfo();

// SourceCodePages: the code pages sources may be printed in, the default
// first: Windows-1252, Shift-JIS (932), GBK (936), Big5 (950), UHC (949,
// Korean), Windows-1251, Windows-1250, UTF-8 (65001).
std::span<const CodePageInfo> SourceCodePages();

// FindCodePage: the code page named by its number ("932", "65001"), by the
// number with a prefix "cp", "windows-" or "ms" ("cp1251", "windows-1250"),
// or by a common name ("shift-jis", "shift_jis", "sjis", "windows-31j",
// "gbk", "big5", "uhc", "euc-kr", "utf-8", "utf8"); letter case and blanks at either end are
// ignored. nullptr when it names none of SourceCodePages.
const CodePageInfo* FindCodePage(std::string_view name);
const CodePageInfo* FindCodePage(int number);

// FindCodePageChoice: FindCodePage's code page, or AutoCodePageInfo for
// "auto" (letter case and blanks at either end ignored).
const CodePageInfo* FindCodePageChoice(std::string_view name);

// IsLeadByte: byte starts a two-byte character of the code page (Shift-JIS,
// GBK, Big5, UHC), so that the byte after it is part of that character even when
// it reads as an ASCII letter or "\\". Never so in single-byte code pages and
// UTF-8, whose bytes after the first are never ASCII.
bool IsLeadByte(int codePage, unsigned char byte);

// ToLowerAsciiIn: text with its single-byte ASCII letters lower-cased; the
// second byte of a two-byte character of the code page stays as it is.
std::string ToLowerAsciiIn(std::string_view text, int codePage);

// ReplacedByteIn: text with every single-byte character from turned into
// to; the second bytes of two-byte characters stay as they are (a Shift-JIS
// character may end in "\").
std::string ReplacedByteIn(std::string_view text, char from, char to, int codePage);

// DecodedText: bytes of the code page as UTF-8, for showing (names a project
// lists, entries). Plain ASCII comes back as it is; a code page that is not
// one of SourceCodePages decodes as Windows-1252. Safe from any thread.
std::string DecodedText(std::string_view bytes, int codePage);

class CodePageDecoder {
 public:
  // Open makes a decoder for the iconv code page name ("CP1252"); an error
  // when the system cannot convert from it.
  static Result<CodePageDecoder> Open(std::string_view codePage);

  CodePageDecoder(CodePageDecoder&& other) noexcept;
  CodePageDecoder& operator=(CodePageDecoder&& other) noexcept;
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;
  ~CodePageDecoder();

  // Decode replaces out with the UTF-8 text of bytes, which may hold any
  // bytes. Every call starts afresh: a sequence is never continued from the
  // bytes of an earlier call. A moved-from decoder reads every byte as the
  // character of its number.
  void Decode(std::string_view bytes, std::string& out);

 private:
  CodePageDecoder(void* handle, bool multiByte) : m_handle(handle), m_multiByte(multiByte) {}
  void* m_handle = nullptr;  // iconv_t
  bool m_multiByte = false;  // some byte starts a sequence of more than one
};

}  // namespace lw
