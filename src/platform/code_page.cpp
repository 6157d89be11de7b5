#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>

namespace lw {
namespace {

iconv_t Handle(void* handle) { return static_cast<iconv_t>(handle); }

void AppendLatin1(unsigned char byte, std::string& out) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

}  // namespace

Result<CodePageDecoder> CodePageDecoder::Open(std::string_view codePage) {
  const std::string name(codePage);
  iconv_t handle = iconv_open("UTF-8", name.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) return SystemError("cannot decode code page", name);
  return CodePageDecoder(handle);
}

CodePageDecoder::CodePageDecoder(CodePageDecoder&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }

CodePageDecoder& CodePageDecoder::operator=(CodePageDecoder&& other) noexcept {
  if (this != &other) {
    if (m_handle != nullptr) iconv_close(Handle(m_handle));
    m_handle = other.m_handle;
    other.m_handle = nullptr;
  }
  return *this;
}

CodePageDecoder::~CodePageDecoder() {
  if (m_handle != nullptr) iconv_close(Handle(m_handle));
}

void CodePageDecoder::Decode(std::string_view bytes, std::string& out) {
  out.clear();
  bool ascii = true;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii || m_handle == nullptr) {
    if (ascii) {
      out.assign(bytes);
    } else {
      for (char c : bytes) AppendLatin1(static_cast<unsigned char>(c), out);
    }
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
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // An undefined or cut-off byte: show it as the character of its number.
    AppendLatin1(static_cast<unsigned char>(*in), out);
    ++in;
    --inLeft;
    iconv(Handle(m_handle), nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace lw
