#include "cli/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/exit_codes.h"
#include "common/text.h"
#include "platform/file_system.h"

namespace lw {

namespace {

// Enough for a diff's lines to leave in a few large writes.
constexpr std::size_t OutputBufferSize = 64 * 1024;

}  // namespace

void PrintError(std::ostream& err, const Error& error) { PrintNote(err, error.Message()); }

void PrintNote(std::ostream& err, std::string_view text) {
  err << ProgramName << ": " << EscapeControls(text) << '\n';
}

void ConsoleProgress::Open(std::string_view) {}

void ConsoleProgress::Append(std::string_view line) {
  // Flushed line by line, so a long run shows where it is.
  m_out << EscapeControls(line) << std::endl;
}

void ConsoleProgress::Finish() { m_out.flush(); }

void ConsoleMessages::Refuse(std::string_view text) {
  PrintNote(m_err, text);
  m_refused = true;
}

DescriptorOutput::DescriptorOutput(int fd) : m_fd(fd), m_lineBuffered(::isatty(fd) == 1) {
  m_pending.reserve(OutputBufferSize);
}

DescriptorOutput::~DescriptorOutput() { Drain(); }

bool DescriptorOutput::Drain() {
  if (m_failure == 0) m_failure = WriteFully(m_fd, m_pending);
  m_pending.clear();
  return m_failure == 0;
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count) {
  if (m_failure != 0) return 0;
  const std::string_view added(text, static_cast<std::size_t>(count));
  m_pending.append(added);
  if (m_pending.size() >= OutputBufferSize || (m_lineBuffered && added.find('\n') != std::string_view::npos)) {
    if (!Drain()) return 0;
  }
  return count;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
  const char one = traits_type::to_char_type(c);
  return xsputn(&one, 1) == 1 ? c : traits_type::eof();
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }

int FinishOutput(int code, std::ostream& out, const DescriptorOutput& output, std::ostream& err) {
  out.flush();
  if (output.failure() == 0) return code;
  PrintError(err, SystemError("", "standard output", output.failure()));
  return ExitFailure;
}

}  // namespace lw
