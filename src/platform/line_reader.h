#pragma once

// LineReader reads a text file one line at a time, in constant memory.
//
// CRLF, a lone LF and a lone CR all end a line; a last line without an end is
// a line too; an empty file has no lines. A NUL byte anywhere makes the file
// "not a text file": Next() stops and status() says so (lines of earlier
// buffer fills may have come out already, so check status() at the end before
// using what was read; no line with a NUL is handed out). The line handed out
// stays valid until the next call to Next(); the reader allocates only when a
// line is longer than any before it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lw {

class LineReader {
 public:
  // The default buffer holds 64 KiB. bufferSize (at least 1) is for tests: a
  // tiny buffer makes lines and CRLF pairs span buffer fills.
  LineReader() = default;
  explicit LineReader(std::size_t bufferSize) : m_bufferSize(bufferSize == 0 ? 1 : bufferSize) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Open opens path for reading ("-" is not special here).
  Status Open(const std::string& path);
  // OpenFd reads an already open descriptor (standard input); it is not closed.
  void OpenFd(int fd, std::string name);
  // Adopt reads an open descriptor from its current offset, and closes it
  // with the reader.
  void Adopt(int fd, std::string name);
  // OpenText reads the lines of text, which the caller keeps alive and
  // unchanged while reading. A NUL byte in it is found at once: status() says
  // "not a text file" before any line is handed out.
  void OpenText(std::string_view text, std::string name);

  // Next stores the next line (without its end) in line and returns true, or
  // returns false at the end of the input or on an error (see status()).
  bool Next(std::string_view& line);

  // The end of the last line read: "\r\n", "\n", "\r" or "" (no end).
  std::string_view lastLineEnd() const { return m_lastEnd; }
  // status: the first read error or "not a text file"; ok at a clean end.
  const Status& status() const { return m_status; }
  // Bytes consumed so far (for progress and benchmarks).
  std::size_t bytesRead() const { return m_bytesRead; }

  void Close();

 private:
  bool Fill();
  // Take makes data the bytes being split, unless they hold a NUL byte.
  bool Take(const char* data, std::size_t size);

  int m_fd = -1;
  bool m_ownsFd = false;
  std::string m_path;
  std::size_t m_bufferSize = 64 * 1024;
  std::vector<char> m_buffer;
  const char* m_data = nullptr;  // the bytes being split: m_buffer's, or the text of OpenText
  std::size_t m_pos = 0;
  std::size_t m_end = 0;
  bool m_eof = false;
  std::string m_line;  // holds a line that spans two buffer fills
  std::string_view m_lastEnd;
  std::size_t m_bytesRead = 0;
  Status m_status;
};

}  // namespace lw
