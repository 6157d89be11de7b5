#pragma once

// The base protocol's framing: each message is a header block (lines ending
// in CR LF, "Content-Length: N" required, "Content-Type" and other headers
// passed over) and an empty line, then N bytes of JSON.
//
// MessageReader cuts a byte stream into message bodies. It never gives up on
// bad input: a header block without a usable Content-Length, or a header
// line over MaxHeaderLine bytes, is reported once and skipped up to the next
// "Content-Length:" header (which may follow the bytes skipped on their
// line: a body of unknown length runs into the next message); a body over the limit
// is read past and reported. Only the end of the stream or a read error
// ends it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lw::lsp {

inline constexpr std::size_t MaxHeaderLine = 4096;

// ReadBytes reads up to size bytes into data: the count read, 0 at the end of
// the stream, below 0 on an error.
using ReadBytes = std::function<long(char* data, std::size_t size)>;

struct Frame {
  enum class Kind {
    Message,  // body holds a message's bytes
    Bad,      // problem says what was wrong with the bytes skipped
    End,      // the stream ended (problem says so when it ended inside a message, or on an error)
  };
  Kind kind = Kind::End;
  std::string body;
  std::string problem;
};

class MessageReader {
 public:
  MessageReader(ReadBytes read, std::size_t maxBody);

  // Next: the next message, a report of bytes skipped, or the end.
  Frame Next();

 private:
  // Fill: bytes are there to take (refilling the buffer when it is used up);
  // false at the end (m_failed on an error).
  bool Fill();
  // ReadLine reads up to and without the next LF (and a CR before it) into
  // m_line, keeping at most MaxHeaderLine bytes; false at the end.
  bool ReadLine(bool& tooLong);
  bool ReadBody(std::size_t length, bool keep);

  ReadBytes m_read;
  std::size_t m_maxBody;
  std::vector<char> m_buffer;
  std::size_t m_pos = 0;
  std::size_t m_end = 0;
  bool m_eof = false;
  bool m_failed = false;
  bool m_resync = false;  // after a bad header block: skip lines up to a Content-Length
  std::string m_line;
  std::string m_body;
};

// FrameHeader: the header of a body of size bytes; Framed: body with its
// header, as it goes out.
std::string FrameHeader(std::size_t size);
std::string Framed(std::string_view body);

}  // namespace lw::lsp
