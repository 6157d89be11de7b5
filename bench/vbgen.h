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
// The VB6 dialect adds what VB5 and VB6 projects hold: Enum blocks, Friend
// procedures, Type and Enum members named like block words, line labels
// before openers, closers and statements, numbered one-word statements
// ("100 Next", "30 Else"), loops and Withs opened and closed on one line,
// one-line Ifs continued over lines, #If branches with different openers
// (procedure headers, If and Select Case lines, Type and Enum members),
// statements joined by colons (one-line procedures, Types and Enums, "Else:"
// and "Case 2: n = 1", "n = 1: End If", "Next j, i" and "Next j: Next i"
// closing two loops), openers and closers continued over lines ("Do _",
// "Loop _"), continuation lines that start with a number, and string
// literals and comments in Shift-JIS, GBK, Big5 and UTF-8 bytes.
//
// The same seed always gives the same bytes, on every platform (our own PRNG,
// no std distributions); the VB4 dialect gives the bytes it always gave. A balanced text opens and closes its blocks in
// pairs, so formatting it reports no nesting error and formatting it twice
// equals formatting it once. An unbalanced text also holds stray closers,
// missing closers and blocks left open at the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lw {

// Dialect: the code the generator mimics, VB3/VB4 or VB5/VB6.
enum class Dialect { Vb4, Vb6 };

// GenerateModule returns a code module (.bas) of exactly `lines` lines.
std::string GenerateModule(std::uint32_t seed, std::size_t lines, bool balanced, Dialect dialect = Dialect::Vb4);

// GenerateForm returns a form file (.frm) of exactly `lines` lines: a form
// definition block (nested Begin/BeginProperty ... End) followed by code.
// Fewer than 40 lines give code only.
std::string GenerateForm(std::uint32_t seed, std::size_t lines, bool balanced, Dialect dialect = Dialect::Vb4);

// WriteProject creates dir (when missing) and writes into it "bench.vbp"
// and `files` balanced source files of `linesPerFile` lines each, in the
// given dialect (VB4 by default, the benchmark's texts as always): every fifth
// file a form ("Form0004.frm"), the others modules ("Module0001.bas"). The
// names on disk are mixed case, the project names them in its own way
// ("Module=Module0001; Module0001.bas", "Form=Form0004.frm"). Fails with the
// path and the system's reason; a file that exists already is replaced.
// With maxLinesPerFile above linesPerFile, each file gets a length of its
// own from linesPerFile to maxLinesPerFile, chosen by the seed.
Status WriteProject(const std::string& dir, std::size_t files, std::size_t linesPerFile, std::uint32_t seed,
                    Dialect dialect = Dialect::Vb4, std::size_t maxLinesPerFile = 0);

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
