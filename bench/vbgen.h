#pragma once

// vbgen: deterministic Visual Basic-like source text for benchmarks and
// property tests.
//
// The text mimics old VB3-VB6 code bases: procedures (Sub, Function,
// Property), If/ElseIf/Else, Select Case, For/Next, Do/Loop, While/Wend, With
// and Type blocks, comments holding quotes, string literals holding
// apostrophes, REM comments, numeric line numbers and labels, continuation
// lines, and old indentation made of a random mix of blanks and tabs. Every
// line ends with CRLF.
//
// The same seed always gives the same bytes, on every platform (our own PRNG,
// no std distributions). A balanced text opens and closes its blocks in
// pairs, so formatting it reports no nesting error and formatting it twice
// equals formatting it once. An unbalanced text also holds stray closers,
// missing closers and blocks left open at the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lw {

// GenerateModule returns a code module (.bas) of exactly `lines` lines.
std::string GenerateModule(std::uint32_t seed, std::size_t lines, bool balanced);

// GenerateForm returns a form file (.frm) of exactly `lines` lines: a form
// definition block (nested Begin/BeginProperty ... End) followed by code.
// Fewer than 40 lines give code only.
std::string GenerateForm(std::uint32_t seed, std::size_t lines, bool balanced);

// WriteProject creates dir (when missing) and writes into it "bench.vbp"
// and `files` balanced source files of `linesPerFile` lines each: every fifth
// file a form ("Form0004.frm"), the others modules ("Module0001.bas"). The
// names on disk are mixed case, the project names them in its own way
// ("Module=Module0001; Module0001.bas", "Form=Form0004.frm"). Fails with the
// path and the system's reason; a file that exists already is replaced.
Status WriteProject(const std::string& dir, std::size_t files, std::size_t linesPerFile, std::uint32_t seed);

// WriteTextFile writes text to path as it is, replacing a file that exists;
// a failed write leaves no file.
Status WriteTextFile(const std::string& path, std::string_view text);

// MakeScratchDirectory creates a fresh directory in $TMPDIR (else /tmp) whose
// name starts with prefix, and returns its path.
Result<std::string> MakeScratchDirectory(std::string_view prefix);
// RemoveScratchDirectory removes dir and everything in it; an empty dir is none.
void RemoveScratchDirectory(const std::string& dir);

// GeneratedProjectName: the name of the project file WriteProject writes.
inline constexpr const char* GeneratedProjectName = "bench.vbp";

}  // namespace lw
