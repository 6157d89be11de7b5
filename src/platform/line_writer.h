#pragma once

// LineWriter writes a new file line by line, each line followed by CRLF.
//
// Create makes the file exclusively (an existing file of that name is an
// error, never overwritten). Writes are buffered; Commit flushes, fsyncs and
// closes and only then reports success. Abandon (or destruction without
// Commit) closes the file and deletes it, so a failed write leaves nothing.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lw {

class LineWriter {
 public:
  LineWriter() = default;
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  Status Create(const std::string& path);
  // OpenFd writes to an already open descriptor (standard output); Commit
  // flushes it but neither syncs nor closes it, and Abandon deletes nothing.
  void OpenFd(int fd, std::string name);

  // WriteLine appends line and the line end (CRLF unless SetLineEnd changed it).
  void WriteLine(std::string_view line);
  // Write appends bytes as they are.
  void Write(std::string_view bytes);
  void SetLineEnd(std::string_view end);

  Status Commit();
  void Abandon();
  // The first write error so far, if any.
  const Status& status() const { return m_status; }

 private:
  void Flush();

  int m_fd = -1;
  bool m_ownsFd = false;
  std::string m_path;
  std::string m_buffer;
  std::string m_lineEnd = "\r\n";
  Status m_status;
};

}  // namespace lw
