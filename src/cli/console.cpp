#include "cli/console.h"

#include "cli/exit_codes.h"

namespace lw {

void PrintError(std::ostream& err, const Error& error) { err << ProgramName << ": " << error.Message() << '\n'; }

void ConsoleProgress::Open(std::string_view) {}

void ConsoleProgress::Append(std::string_view line) {
  // Flushed line by line, so a long run shows where it is.
  m_out << line << std::endl;
}

void ConsoleProgress::Finish() { m_out.flush(); }

void ConsoleMessages::Refuse(std::string_view text) {
  m_err << ProgramName << ": " << text << '\n';
  m_refused = true;
}

}  // namespace lw
