#pragma once

// The formatter as a filter for editors: `linewright format --stdin` reads one
// source file from standard input and writes it formatted to standard output,
// touching no file. Nesting errors go to the error stream as
// "linewright: <stdin>:LINE: nesting error".
//
// An editor replaces its text with whatever the filter writes, so on every
// failure (input with a NUL byte, a read error, a bad option, an options file
// that cannot be read) the input goes back unchanged, the reason goes to the
// error stream and the exit code is 2. The input is therefore read whole
// before anything is written.
//
// With a report (--output-format), the output is the report of the text,
// named by --assume-filename (else <stdin>), instead of the text; on a
// failure it is empty.
//
// With line ranges (--lines), only the lines in them change; a range past
// the input's last line is a usage error (exit 2, the input written back).
//
// The style is that of the project style file found from the folder of
// --assume-filename (none without it), the options file and the flags.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/report.h"
#include "common/result.h"
#include "format/kept_lines.h"
#include "options/style_settings.h"

namespace lw {

inline constexpr std::string_view StdinName = "<stdin>";

enum class LineEndChoice {
  CrLf,  // every line ends with CR LF, as in files formatted in place
  Lf,
  Keep,  // the end of the input's first line (CR LF when it has none)
};

struct FilterRequest {
  StyleValues flags;           // the style flags (--indent and the others)
  std::string ini;             // from --ini; empty: the usual place of kavro.ini
  std::string assumeFilename;  // from --assume-filename: where the text lives, for its project style file
  LineEndChoice lineEnd = LineEndChoice::CrLf;
  bool check = false;  // exit 1 when the output differs from the input
  LineRanges lines;    // from --lines: only these lines change; empty: all
  ReportFormat report = ReportFormat::Text;  // not Text: the report goes to the output instead of the text
};

// FilterInput: all the bytes read, and how reading ended.
struct FilterInput {
  std::string bytes;
  Status status;
};

// ReadInput reads fd to its end. On a read error, bytes holds what came before
// it.
FilterInput ReadInput(int fd);

// FilterCommand formats input to out. Returns 0, 1 (check, and the text
// would change) or 2 (a failure: out holds the input unchanged).
int FilterCommand(const FilterRequest& request, const FilterInput& input, std::ostream& out, std::ostream& err);

// EchoInput writes the input back unchanged, for a failure found before the
// filter could run (a usage error).
void EchoInput(const FilterInput& input, std::ostream& out);

}  // namespace lw
