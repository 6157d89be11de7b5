#pragma once

// The command line's stand-ins for the progress window and the message box,
// and its standard output. Every message and progress line goes out with
// its control characters escaped (EscapeControls): names come from projects
// and disks, and must not drive the terminal.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "common/message_service.h"
#include "common/result.h"
#include "format/progress_sink.h"

namespace lw {

// PrintError prints error as "linewright: PATH: what: reason".
void PrintError(std::ostream& err, const Error& error);

// PrintNote prints text as "linewright: text".
void PrintNote(std::ostream& err, std::string_view text);

// ConsoleProgress prints every progress line of a run on its own line, as
// the progress window would list it; the caption and the beep are left out.
class ConsoleProgress : public ProgressSink {
 public:
  explicit ConsoleProgress(std::ostream& out) : m_out(out) {}
  void Open(std::string_view caption) override;
  void Append(std::string_view line) override;
  void Finish() override;

 private:
  std::ostream& m_out;
};

// ConsoleMessages prints a refusal as "linewright: text" and remembers that
// one was given (the command then fails).
class ConsoleMessages : public MessageService {
 public:
  explicit ConsoleMessages(std::ostream& err) : m_err(err) {}
  void Refuse(std::string_view text) override;
  bool refused() const { return m_refused; }

 private:
  std::ostream& m_err;
  bool m_refused = false;
};

// DescriptorOutput: a stream buffer writing to a file descriptor it does not
// own (standard output), which keeps the reason of the first write that
// failed: the C library's stdout forgets it. Output is held until a flush,
// a full buffer or, on a terminal, a line end; after a failure later output
// is dropped (the stream goes bad). Not for use by several threads at once.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // failure: the errno of the first write that failed, 0 while none has.
  int failure() const { return m_failure; }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  int m_fd;
  bool m_lineBuffered;
  int m_failure = 0;
  std::string m_pending;
};

// FinishOutput: the exit code of a command whose results went to out through
// output: code, unless flushing out fails or an earlier write to it failed;
// then "linewright: standard output: REASON" goes to err and the command
// fails (ExitFailure), whatever code was.
int FinishOutput(int code, std::ostream& out, const DescriptorOutput& output, std::ostream& err);

}  // namespace lw
