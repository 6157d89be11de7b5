#pragma once

// The commands of the command line, after their arguments have been parsed.
// Each returns the exit code (cli/exit_codes.h) and writes results on out,
// messages on err.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/result.h"

namespace lw {

// ListCommand prints the entries of the project, one a line, in list order.
int ListCommand(const std::string& project, std::ostream& out, std::ostream& err);

enum class FormatMode {
  Write,  // re-indent the files in place, with backups
  Check,  // write nothing; print the files that would change
  Diff,   // write nothing; print a unified diff of the changes
};

struct FormatRequest {
  std::string project;
  std::vector<std::string> files;  // empty: every entry of the project
  std::optional<int> indent;       // from --indent; else the options file's Indent
  std::string ini;                 // from --ini; empty: the usual place of kavro.ini
  FormatMode mode = FormatMode::Write;
  std::optional<int> jobs;  // from --jobs; else one per processor
};

// IndentWidth: indent (from --indent) when given, else the Indent option of
// the options file ini (empty: the usual place), which is only read. A missing
// file gives the default; one that cannot be read, or an Indent outside 0 to
// 20, is an error.
Result<int> IndentWidth(std::optional<int> indent, const std::string& ini);

// FormatCommand formats (or previews) the wanted entries of the project. A
// FILE that names no entry is a usage error. The options file is only read.
int FormatCommand(const FormatRequest& request, std::ostream& out, std::ostream& err);

}  // namespace lw
