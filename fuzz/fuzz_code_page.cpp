// fuzz_code_page: the decoder of every source code page over any bytes. The
// first byte picks the code page (its place in SourceCodePages); the rest is
// decoded twice, as a whole and as one call per half. Aborts when
//  - the text is not well-formed UTF-8;
//  - a single-byte code page gives other than one character per byte;
//  - a multi-byte code page gives no character for some bytes, or more
//    characters than bytes;
//  - text of plain ASCII does not come back unchanged;
//  - the guess of the bytes' code page (LikelyCodePage) names one that is
//    not among SourceCodePages, or the code page they were read in;
//  - the code page detected for them (DetectedCodePage) is neither 0 nor one
//    of SourceCodePages, or not the default for plain ASCII.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "platform/code_page.h"
#include "platform/code_page_guess.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::size_t Characters(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

void CheckDecoded(const lw::CodePageInfo& page, std::string_view bytes, const std::string& text) {
  Check(lw::IsValidUtf8(text));
  const std::size_t characters = Characters(text);
  const bool singleByte = page.number == 1252 || page.number == 1251 || page.number == 1250;
  if (singleByte) {
    Check(characters == bytes.size());
  } else {
    Check((characters == 0) == bytes.empty());
    Check(characters <= bytes.size());
  }
  bool ascii = true;
  for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) Check(text == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto pages = lw::SourceCodePages();
  const lw::CodePageInfo& page = pages[data[0] % pages.size()];
  auto decoder = lw::CodePageDecoder::Open(page.iconvName);
  Check(decoder.ok());
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text;
  decoder.value().Decode(bytes, text);
  CheckDecoded(page, bytes, text);
  const std::size_t half = bytes.size() / 2;
  for (std::string_view part : {bytes.substr(0, half), bytes.substr(half)}) {
    decoder.value().Decode(part, text);
    CheckDecoded(page, part, text);
  }
  const int likely = lw::LikelyCodePage(bytes, page.number);
  Check(likely == 0 || (likely != page.number && lw::FindCodePage(likely) != nullptr));
  const int detected = lw::DetectedCodePage(bytes);
  Check(detected == 0 || lw::FindCodePage(detected) != nullptr);
  if (lw::IsAscii(bytes)) Check(detected == lw::DefaultCodePage);
  return 0;
}
