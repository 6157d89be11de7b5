#pragma once

// Reports of `format` for CI and code review (--output-format): what a run
// found, one entry per member file, written as JSON, GitHub workflow
// commands, a GitLab Code Quality report or SARIF 2.1.0 on standard output.
// The text form is the command's own output and is not written here.
//
// Two kinds of finding: a file that is not formatted (would change with
// --check, changed without) at its first changing line, and each nesting
// error at its line with the engine's message (format/nesting_fault.h).
// Paths are relative to the current folder, with "/", in UTF-8.

#include <cstddef>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "format/nesting_fault.h"

namespace lw {

enum class ReportFormat { Text, Json, Github, Gitlab, Sarif };

// ReportFormatNamed: the format of an --output-format value, or nothing.
std::optional<ReportFormat> ReportFormatNamed(std::string_view name);
inline constexpr std::string_view ReportFormatNames = "text, json, github, gitlab or sarif";

// ReportedFile: one member file of the run.
struct ReportedFile {
  std::string path;              // relative to the current folder, "/" between names, UTF-8
  bool changed = false;          // would change (--check) or changed
  std::size_t firstChange = 0;   // from 1; 0 when not changed
  std::vector<NestingFault> nesting;
  std::string error;             // why the file could not be formatted; empty when it was
};

struct RunReport {
  bool written = false;  // the run rewrote the files (format without --check)
  std::vector<ReportedFile> files;

  // Add: a file, unless its path is there already (a module that several
  // projects of a group share is reported once).
  void Add(ReportedFile file);

 private:
  std::set<std::string> m_paths;  // of files
};

// ReportPath: a source path as the report names it: relative to the current
// folder (an absolute one made relative to it), "./" and "." parts gone,
// decoded from the code page of names.
std::string ReportPath(const std::string& path, int codePage);

struct FileOutcome;

// ReportedFileOf: a file as the run's outcome tells it (PreviewFile,
// RunSummary::files), its path from the code page of names.
ReportedFile ReportedFileOf(const FileOutcome& outcome, int codePage);

// WriteReport writes report in format (not Text) to out.
void WriteReport(ReportFormat format, const RunReport& report, std::ostream& out);

// The writers, one per format.
void WriteJsonReport(const RunReport& report, std::ostream& out);
void WriteGithubReport(const RunReport& report, std::ostream& out);
void WriteGitlabReport(const RunReport& report, std::ostream& out);
void WriteSarifReport(const RunReport& report, std::ostream& out);

// NotFormattedMessage: the message of a file's not-formatted finding.
std::string NotFormattedMessage(const RunReport& report, const ReportedFile& file);

// GithubEscaped: text as a workflow command's message (property: as the value
// of one of its properties, where ':' and ',' are escaped too).
std::string GithubEscaped(std::string_view text, bool property);

// Fingerprint: 32 hexadecimal digits of a finding, from its kind, path and
// message with the line numbers left out, and its place among the file's
// findings of the same kind and message: the same in the next run while the
// finding stays, even when lines above it come or go.
std::string Fingerprint(std::string_view kind, std::string_view path, std::string_view message, std::size_t ordinal);
// WithoutNumbers: message with each digit a '#': the finding it names,
// wherever lines above it come or go.
std::string WithoutNumbers(std::string_view message);

// UriPathEscaped: a relative path as a URI reference: every byte but
// letters, digits, "-._~" and "/" percent-encoded.
std::string UriPathEscaped(std::string_view path);

}  // namespace lw
