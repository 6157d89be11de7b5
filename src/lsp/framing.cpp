#include "lsp/framing.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace lw::lsp {
namespace {

constexpr std::size_t ReadChunk = 64 * 1024;
constexpr std::string_view LengthHeader = "content-length:";

bool StartsWithLength(std::string_view line) {
  return line.size() >= LengthHeader.size() && EqualsIgnoreCase(line.substr(0, LengthHeader.size()), LengthHeader);
}

// LengthHeaderAt: where a Content-Length header starts in line, or npos.
std::size_t LengthHeaderAt(std::string_view line) {
  for (std::size_t at = 0; at + LengthHeader.size() <= line.size(); ++at) {
    if (StartsWithLength(line.substr(at))) return at;
  }
  return std::string_view::npos;
}

// ParseLength reads the value of a Content-Length header: digits only, with
// blanks around them; false when it is no number or too large.
bool ParseLength(std::string_view value, std::size_t& length) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty() || value.size() > 18) return false;
  length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
    length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

std::string Bytes(std::size_t count) { return std::to_string(count) + " bytes"; }

}  // namespace

MessageReader::MessageReader(ReadBytes read, std::size_t maxBody)
    : m_read(std::move(read)), m_maxBody(maxBody), m_buffer(ReadChunk) {}

bool MessageReader::Fill() {
  if (m_pos < m_end) return true;
  if (m_eof) return false;
  const long got = m_read(m_buffer.data(), m_buffer.size());
  if (got <= 0) {
    m_eof = true;
    m_failed = got < 0;
    return false;
  }
  m_pos = 0;
  m_end = static_cast<std::size_t>(got);
  return true;
}

bool MessageReader::ReadLine(bool& tooLong) {
  m_line.clear();
  tooLong = false;
  while (Fill()) {
    const char* start = m_buffer.data() + m_pos;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', m_end - m_pos));
    const std::size_t take = lf == nullptr ? m_end - m_pos : static_cast<std::size_t>(lf - start);
    const std::size_t room = MaxHeaderLine - m_line.size();
    if (take > room) tooLong = true;
    m_line.append(start, std::min(take, room));
    m_pos += take;
    if (lf != nullptr) {
      ++m_pos;
      if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();
      return true;
    }
  }
  return false;  // the end, maybe after part of a line
}

bool MessageReader::ReadBody(std::size_t length, bool keep) {
  m_body.clear();
  if (keep) m_body.reserve(length);
  while (length > 0) {
    if (!Fill()) return false;
    const std::size_t take = std::min(length, m_end - m_pos);
    if (keep) m_body.append(m_buffer.data() + m_pos, take);
    m_pos += take;
    length -= take;
  }
  return true;
}

Frame MessageReader::Next() {
  bool sawLength = false;
  bool badLength = false;
  bool any = false;  // a header line of this block has come
  std::size_t length = 0;
  std::string problem;
  // The header block, up to its empty line.
  while (true) {
    bool tooLong = false;
    if (!ReadLine(tooLong)) {
      Frame end;
      if (m_failed) end.problem = "cannot read the input";
      else if (any) end.problem = "the input ended inside a message's header";
      return end;
    }
    if (m_resync) {
      // A body of unknown length may run into the next header with no line
      // end between them.
      const std::size_t at = LengthHeaderAt(m_line);
      if (at == std::string::npos) continue;
      m_line.erase(0, at);
      m_resync = false;
    }
    if (!any && m_line.empty() && !tooLong) continue;  // blank lines between messages
    any = true;
    if (tooLong) {
      problem = "a header line of more than " + Bytes(MaxHeaderLine);
      break;
    }
    if (m_line.empty()) break;
    if (StartsWithLength(m_line)) {
      sawLength = true;
      if (!ParseLength(std::string_view(m_line).substr(LengthHeader.size()), length)) badLength = true;
    } else if (m_line.find(':') == std::string::npos) {
      problem = "a header line without a colon";
      break;
    }
  }
  if (problem.empty() && !sawLength) problem = "a message without a Content-Length header";
  if (problem.empty() && badLength) problem = "a Content-Length that is not a number of bytes";
  if (!problem.empty()) {
    m_resync = true;
    return Frame{Frame::Kind::Bad, {}, problem};
  }
  const bool keep = length <= m_maxBody;
  if (!ReadBody(length, keep)) {
    Frame end;
    end.problem = m_failed ? "cannot read the input" : "the input ended inside a message of " + Bytes(length);
    return end;
  }
  if (!keep) {
    return Frame{Frame::Kind::Bad, {},
                 "a message of " + Bytes(length) + ", more than the limit of " + Bytes(m_maxBody) + " (skipped)"};
  }
  Frame message{Frame::Kind::Message, std::move(m_body), {}};
  m_body = std::string();
  return message;
}

std::string FrameHeader(std::size_t size) { return "Content-Length: " + std::to_string(size) + "\r\n\r\n"; }

std::string Framed(std::string_view body) { return FrameHeader(body.size()).append(body); }

}  // namespace lw::lsp
