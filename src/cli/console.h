#pragma once

// The command line's stand-ins for the progress window and the message box.

#include <ostream>
#include <string_view>

#include "common/message_service.h"
#include "common/result.h"
#include "format/progress_sink.h"

namespace lw {

// PrintError prints error as "linewright: PATH: what: reason".
void PrintError(std::ostream& err, const Error& error);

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

}  // namespace lw
