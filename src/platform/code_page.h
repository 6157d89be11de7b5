#pragma once

// CodePageDecoder turns source bytes into UTF-8 for showing and printing.
//
// Sources are read and formatted as bytes; only the listing printer and the
// preview decode them. The conversion is the system's (iconv). A byte that
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D of
// Windows-1252) becomes the character of the same number, as Windows reads
// it, so every byte prints as a character and nothing is dropped.

#include <string>
#include <string_view>

#include "common/result.h"

namespace lw {

inline constexpr std::string_view Windows1252 = "CP1252";

class CodePageDecoder {
 public:
  // Open makes a decoder for the iconv code page name ("CP1252").
  static Result<CodePageDecoder> Open(std::string_view codePage);

  CodePageDecoder(CodePageDecoder&& other) noexcept;
  CodePageDecoder& operator=(CodePageDecoder&& other) noexcept;
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;
  ~CodePageDecoder();

  // Decode replaces out with the UTF-8 text of bytes.
  void Decode(std::string_view bytes, std::string& out);

 private:
  explicit CodePageDecoder(void* handle) : m_handle(handle) {}
  void* m_handle = nullptr;  // iconv_t
};

}  // namespace lw
