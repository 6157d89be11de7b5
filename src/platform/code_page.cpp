#include "platform/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "common/text.h"

namespace lw {
namespace {

// The iconv names are glibc's Microsoft variants (CP932 rather than SJIS),
// so that the vendor characters of Windows files decode too.
constexpr std::array<CodePageInfo, 8> Pages = {{
    {1252, "Windows-1252 (Western)", "CP1252"},
    {932, "Shift-JIS (Japanese)", "CP932"},
    {936, "GBK (Simplified Chinese)", "CP936"},
    {950, "Big5 (Traditional Chinese)", "CP950"},
    {949, "UHC (Korean)", "CP949"},
    {1251, "Windows-1251 (Cyrillic)", "CP1251"},
    {1250, "Windows-1250 (Central European)", "CP1250"},
    {65001, "UTF-8", "UTF-8"},
}};

struct Alias {
  std::string_view name;
  int number;
};

// Names besides "N", "cpN", "windows-N" and "msN".
constexpr std::array<Alias, 10> Aliases = {{
    {"shift-jis", 932},
    {"shift_jis", 932},
    {"sjis", 932},
    {"windows-31j", 932},
    {"gbk", 936},
    {"big5", 950},
    {"uhc", 949},
    {"euc-kr", 949},
    {"utf-8", 65001},
    {"utf8", 65001},
}};

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

iconv_t Handle(void* handle) { return static_cast<iconv_t>(handle); }
const iconv_t NoHandle = reinterpret_cast<iconv_t>(-1);

void AppendLatin1(unsigned char byte, std::string& out) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

// Number reads a plain decimal number of up to six digits; -1 otherwise.
int Number(std::string_view text) {
  if (text.empty() || text.size() > 6) return -1;
  int n = 0;
  for (char c : text) {
    if (!IsDigit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// StartsSequence: some byte from 0x80 on, alone, is the start of a longer
// sequence (iconv finds it incomplete rather than invalid).
bool StartsSequence(iconv_t handle) {
  bool multiByte = false;
  for (int byte = 0x80; byte <= 0xFF && !multiByte; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char buffer[16];
    char* from = in;
    std::size_t fromLeft = 1;
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) && errno == EINVAL) {
      multiByte = true;
    }
  }
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  return multiByte;
}

// ReplaceBeyondUnicode: glibc's UTF-8 decoder passes the old forms of values
// past U+10FFFF (up to six bytes) through as characters. They are none, so
// each of their bytes becomes U+FFFD, as any byte that starts no character.
void ReplaceBeyondUnicode(std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const bool beyond = lead >= 0xF5 || (lead == 0xF4 && i + 1 < text.size() &&
                                          static_cast<unsigned char>(text[i + 1]) >= 0x90);
    if (!beyond) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    std::string replaced;
    for (std::size_t k = i; k < end; ++k) replaced += Replacement;
    text.replace(i, end - i, replaced);
    i += replaced.size();
  }
}

}  // namespace

std::span<const CodePageInfo> SourceCodePages() { return Pages; }

const CodePageInfo& AutoCodePageInfo() {
  static constexpr CodePageInfo Auto{AutoCodePage, "Automatic (detected per file)", ""};
  return Auto;
}

const CodePageInfo* FindCodePageChoice(std::string_view name) {
  if (EqualsIgnoreCase(Trim(name, " \t"), "auto")) return &AutoCodePageInfo();
  return FindCodePage(name);
}

const CodePageInfo* FindCodePage(int number) {
  for (const CodePageInfo& page : Pages) {
    if (page.number == number) return &page;
  }
  return nullptr;
}

const CodePageInfo* FindCodePage(std::string_view name) {
  const std::string lower = ToLowerAscii(Trim(name, " \t"));
  std::string_view text = lower;
  for (const Alias& alias : Aliases) {
    if (text == alias.name) return FindCodePage(alias.number);
  }
  for (std::string_view prefix : {"windows-", "cp", "ms"}) {
    if (text.starts_with(prefix)) {
      text.remove_prefix(prefix.size());
      break;
    }
  }
  const int number = Number(text);
  return number < 0 ? nullptr : FindCodePage(number);
}

Result<CodePageDecoder> CodePageDecoder::Open(std::string_view codePage) {
  const std::string name(codePage);
  iconv_t handle = iconv_open("UTF-8", name.c_str());
  if (handle == NoHandle) return SystemError("cannot decode code page", name);
  return CodePageDecoder(handle, StartsSequence(handle));
}

CodePageDecoder::CodePageDecoder(CodePageDecoder&& other) noexcept
    : m_handle(other.m_handle), m_multiByte(other.m_multiByte) {
  other.m_handle = nullptr;
}

CodePageDecoder& CodePageDecoder::operator=(CodePageDecoder&& other) noexcept {
  if (this != &other) {
    if (m_handle != nullptr) iconv_close(Handle(m_handle));
    m_handle = other.m_handle;
    m_multiByte = other.m_multiByte;
    other.m_handle = nullptr;
  }
  return *this;
}

CodePageDecoder::~CodePageDecoder() {
  if (m_handle != nullptr) iconv_close(Handle(m_handle));
}

void CodePageDecoder::Decode(std::string_view bytes, std::string& out) {
  out.clear();
  // Every code page here reads bytes below 0x80 as ASCII.
  if (IsAscii(bytes)) {
    out.assign(bytes);
    return;
  }
  if (m_handle == nullptr) {
    for (char c : bytes) AppendLatin1(static_cast<unsigned char>(c), out);
    return;
  }
  iconv(Handle(m_handle), nullptr, nullptr, nullptr, nullptr);
  char buffer[1024];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    const std::size_t done = iconv(Handle(m_handle), &in, &inLeft, &to, &toLeft);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    if (!m_multiByte) {
      // An undefined byte: the character of its number.
      AppendLatin1(static_cast<unsigned char>(*in), out);
      ++in;
      --inLeft;
    } else if (error == EINVAL) {
      // A sequence cut off by the end of the text.
      out += Replacement;
      inLeft = 0;
    } else {
      // A byte that starts no valid sequence; the next one may.
      out += Replacement;
      ++in;
      --inLeft;
    }
    iconv(Handle(m_handle), nullptr, nullptr, nullptr, nullptr);
  }
  if (m_multiByte) ReplaceBeyondUnicode(out);
}

bool IsLeadByte(int codePage, unsigned char byte) {
  switch (codePage) {
    case 932:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

std::string ReplacedByteIn(std::string_view text, char from, char to, int codePage) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsLeadByte(codePage, static_cast<unsigned char>(out[i]))) {
      ++i;  // the second byte belongs to the character
    } else if (out[i] == from) {
      out[i] = to;
    }
  }
  return out;
}

std::string ToLowerAsciiIn(std::string_view text, int codePage) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(codePage, byte)) {
      ++i;  // the second byte belongs to the character
    } else if (byte >= 'A' && byte <= 'Z') {
      out[i] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return out;
}

std::string DecodedText(std::string_view bytes, int codePage) {
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; })) {
    return std::string(bytes);
  }
  // One decoder per thread and code page, kept: opening one probes every
  // byte of the code page.
  struct Kept {
    int codePage = 0;
    std::unique_ptr<CodePageDecoder> decoder;
  };
  thread_local Kept kept;
  if (!kept.decoder || kept.codePage != codePage) {
    const CodePageInfo* page = FindCodePage(codePage);
    auto opened = CodePageDecoder::Open(page != nullptr ? page->iconvName : Windows1252);
    kept.decoder.reset();
    if (opened) kept.decoder = std::make_unique<CodePageDecoder>(std::move(opened.value()));
    kept.codePage = codePage;
  }
  std::string out;
  if (kept.decoder) {
    kept.decoder->Decode(bytes, out);
  } else {
    for (char c : bytes) AppendLatin1(static_cast<unsigned char>(c), out);
  }
  return out;
}

}  // namespace lw
