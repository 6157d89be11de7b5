#include "cli/stdin_filter.h"

#include <unistd.h>

#include <cerrno>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "common/text.h"
#include "format/format_run.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"

namespace lw {
namespace {

constexpr std::size_t ReadChunk = 64 * 1024;

// Writing sends each formatted line with the chosen end to out and reports
// nesting errors as they come.
// With a report the lines go nowhere: the report says what they hold.
class Writing : public FormattedLineSink {
 public:
  Writing(std::ostream& out, std::ostream& err, std::string_view lineEnd, bool report)
      : m_out(out), m_err(err), m_lineEnd(lineEnd), m_report(report) {}

  void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
    if (m_report) return;
    m_out.write(formatted.data(), static_cast<std::streamsize>(formatted.size()));
    m_out.write(m_lineEnd.data(), static_cast<std::streamsize>(m_lineEnd.size()));
  }
  void KeptLine(std::size_t, std::string_view original, std::string_view originalEnd) override {
    if (m_report) return;
    m_out.write(original.data(), static_cast<std::streamsize>(original.size()));
    m_out.write(originalEnd.data(), static_cast<std::streamsize>(originalEnd.size()));
  }
  void NestingError(std::size_t number) override {
    if (m_report) return;
    m_err << ProgramName << ": " << StdinName << ':' << number << ": nesting error\n";
  }

 private:
  std::ostream& m_out;
  std::ostream& m_err;
  std::string_view m_lineEnd;
  bool m_report;
};

// ChosenLineEnd: the line end that choice gives for this input.
std::string_view ChosenLineEnd(LineEndChoice choice, std::string_view input) {
  switch (choice) {
    case LineEndChoice::Lf:
      return "\n";
    case LineEndChoice::Keep: {
      const std::size_t end = input.find_first_of("\r\n");
      if (end == std::string_view::npos) return CrLf;
      if (input[end] == '\n') return "\n";
      return input.compare(end, 2, CrLf) == 0 ? CrLf : std::string_view("\r");
    }
    case LineEndChoice::CrLf:
      break;
  }
  return CrLf;
}

// StyleFolder: where the project style file of the text is looked for: the
// folder of the file it is said to be, none when it is not said.
std::string StyleFolder(const std::string& assumedFile) {
  if (assumedFile.empty()) return {};
  const std::string folder = DirectoryOf(assumedFile);
  return folder.empty() ? std::string(".") : folder;
}

// Fail: the input back unchanged (but for a report, which is left out) and
// the error on err.
int Fail(const FilterRequest& request, const FilterInput& input, const Error& error, std::ostream& out,
         std::ostream& err) {
  if (request.report == ReportFormat::Text) EchoInput(input, out);
  PrintError(err, error);
  return ExitFailure;
}

}  // namespace

FilterInput ReadInput(int fd) {
  FilterInput input;
  std::size_t size = 0;
  while (true) {
    input.bytes.resize(size + ReadChunk);
    ssize_t got;
    do {
      got = ::read(fd, input.bytes.data() + size, ReadChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      input.status = SystemError("cannot read", std::string(StdinName));
      break;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  input.bytes.resize(size);
  return input;
}

void EchoInput(const FilterInput& input, std::ostream& out) {
  out.write(input.bytes.data(), static_cast<std::streamsize>(input.bytes.size()));
  out.flush();
}

int FilterCommand(const FilterRequest& request, const FilterInput& input, std::ostream& out, std::ostream& err) {
  if (!input.status) return Fail(request, input, input.status.error(), out, err);

  const auto inForce = CommandStyle(StyleFolder(request.assumeFilename), request.flags, request.ini, err);
  if (!inForce) return Fail(request, input, inForce.error(), out, err);

  LineReader reader;
  reader.OpenText(input.bytes, std::string(StdinName));
  // Text with a NUL byte is refused before any line comes out.
  if (!reader.status()) return Fail(request, input, reader.status().error(), out, err);

  if (!request.lines.empty()) {
    std::size_t count = 0;
    for (std::string_view line; reader.Next(line);) ++count;
    if (const std::string problem = LinesPastEnd(request.lines, StdinName, count); !problem.empty()) {
      if (request.report == ReportFormat::Text) EchoInput(input, out);
      PrintNote(err, problem);
      return ExitFailure;
    }
    reader.OpenText(input.bytes, std::string(StdinName));
  }
  const std::string_view lineEnd = ChosenLineEnd(request.lineEnd, input.bytes);
  Writing lines(out, err, lineEnd, request.report != ReportFormat::Text);
  const PassOutcome pass = FormatLines(reader, inForce.value().style, lines, nullptr, lineEnd,
                                       request.lines.empty() ? nullptr : &request.lines);
  if (request.report != ReportFormat::Text) {
    RunReport report;
    report.written = !request.check;
    ReportedFile file;
    // The path the text is said to have; the command line's arguments are UTF-8.
    constexpr int ArgumentsCodePage = 65001;
    file.path = request.assumeFilename.empty() ? std::string(StdinName)
                                               : ReportPath(request.assumeFilename, ArgumentsCodePage);
    file.changed = pass.changed;
    file.firstChange = pass.firstChange;
    file.nesting = pass.nestingFaults;
    report.Add(std::move(file));
    WriteReport(request.report, report, out);
  }
  out.flush();
  if (!out) {
    // What reached the output cannot be taken back; the exit code tells the
    // editor not to use it.
    err << ProgramName << ": " << StdinName << ": cannot write the formatted text to the output\n";
    return ExitFailure;
  }
  return request.check && pass.changed ? ExitChanges : ExitOk;
}

}  // namespace lw
