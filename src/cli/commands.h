#pragma once

// The commands of the command line, after their arguments have been parsed.
// Each returns the exit code (cli/exit_codes.h) and writes results on out,
// messages on err.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report.h"
#include "common/result.h"
#include "format/kept_lines.h"
#include "options/style_settings.h"

namespace lw {

// SourceCodePage: the code page of the project's names and sources: requested
// (from --codepage) when given, else the CodePage option of the options file
// ini (empty: the usual place), which is only read. A missing file or key
// gives the default; "auto" gives AutoCodePage; a file that cannot be read,
// or a CodePage that names no code page, is an error.
Result<int> SourceCodePage(std::optional<int> requested, const std::string& ini);

// StoredCodePageOf: the code page the CodePage option of an options file's
// text (read from path) names; no key, or an empty one, gives the default.
// A value that names no code page is an error: loading would take it as the
// default, and names or listings would come out in a code page the user did
// not ask for.
Result<int> StoredCodePageOf(std::string_view text, const std::string& path);

// CommandNamesCodePage: NamesCodePage for a command's project (a project or
// a group); a code page to detect that cannot be told is said on err.
int CommandNamesCodePage(int codePage, const std::string& project, std::ostream& err);

struct ListRequest {
  std::string project;          // a project, or a group of projects
  std::optional<int> codePage;  // from --codepage
  std::string ini;              // from --ini
};

// ListCommand prints the entries of the project, one a line, in list order,
// decoded from the code page; for a group, those of each of its projects in
// turn, each as a path below the group's folder, as the window lists them
// (GroupEntries).
int ListCommand(const ListRequest& request, std::ostream& out, std::ostream& err);

enum class FormatMode {
  Write,  // re-indent the files in place, with backups
  Check,  // write nothing; print the files that would change
  Diff,   // write nothing; print a unified diff of the changes
};

struct FormatRequest {
  std::string project;
  std::vector<std::string> files;  // empty: every entry of the project
  StyleValues flags;               // the style flags (--indent and the others)
  std::string ini;                 // from --ini; empty: the usual place of kavro.ini
  FormatMode mode = FormatMode::Write;
  std::optional<int> jobs;      // from --jobs; else one per processor
  std::optional<int> codePage;  // from --codepage; else the options file's CodePage
  ReportFormat report = ReportFormat::Text;  // from --output-format (Write and Check only)
  LineRanges lines;  // from --lines: the lines to format of the one FILE; empty: all
};

struct CleanRequest {
  std::string project;             // a project, or a group of projects
  std::vector<std::string> files;  // empty: every entry
  std::optional<int> codePage;     // from --codepage
  std::string ini;                 // from --ini
};

// CleanCommand deletes the backups and temporary files of the wanted entries
// of the project, or of the group (its projects' entries rebased to its
// folder, as the window lists them), beside each member's own file
// (DeleteLeftovers), its log on out as format's; each failure also on err.
// A FILE that names no entry is a usage error, found before anything is
// deleted. Exit: ExitOk when everything was deleted or nothing was there,
// ExitNotDeleted when something could not be deleted, ExitFailure for a
// project (or a project of the group) that cannot be read.
int CleanCommand(const CleanRequest& request, std::ostream& out, std::ostream& err);

// ParseLineRange: a value of --lines, "A:B" with 1 <= A <= B (decimal, up
// to 9 digits each).
bool ParseLineRange(std::string_view text, LineRange& range);

// LinesPastEnd: why ranges (--lines) do not fit the file shown as shown,
// of lines lines; empty when they do.
std::string LinesPastEnd(const LineRanges& ranges, std::string_view shown, std::size_t lines);

// StyleFlag: the command-line flag that sets key ("--indent").
std::string_view StyleFlag(StyleKey key);

// CommandStyle: the style in force for sources in folder (empty: no project
// style file is looked for): flags, over the project style file, over the
// options file ini (empty: the usual place), which is only read. A missing
// options file gives the defaults; a file that cannot be read, or a value in
// force that is out of range, is an error naming the file (and the flag that
// overrides the value). What the search and the style file note (a file
// skipped, a key not known) goes to err.
Result<StyleInForce> CommandStyle(const std::string& folder, const StyleValues& flags, const std::string& ini,
                                  std::ostream& err);

// FormatCommand formats (or previews) the wanted entries of the project, or
// of each project of a group in turn (each in its own style), with one exit
// code for all. A FILE that names no entry (of any project of the group) is
// a usage error, found before anything is done. The options file is only
// read.
// With a report other than text, out gets the report alone, once the run is
// done (the log is left out), and nesting errors are in it rather than on
// err. With lines, a range past the end of a file is a usage error, found
// before anything is written.
int FormatCommand(const FormatRequest& request, std::ostream& out, std::ostream& err);

// PrintStyleCommand prints the style in force for the project's sources, a
// key a line as a style file holds it, with where the value came from, then
// what the style files held that was not taken, a note a line after "; ".
int PrintStyleCommand(const std::string& project, const StyleValues& flags, const std::string& ini, std::ostream& out,
                      std::ostream& err);

}  // namespace lw
