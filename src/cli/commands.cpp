#include "cli/commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>
#include <string_view>
#include <utility>

#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/unified_diff.h"
#include "common/text.h"
#include "format/format_run.h"
#include "options/listing_options.h"
#include "options/options_location.h"
#include "options/options_store.h"
#include "platform/file_system.h"
#include "project/project_reader.h"

namespace lw {
namespace {

void PrintError(std::ostream& err, const Error& error) { err << ProgramName << ": " << error.Message() << '\n'; }

// Place: where the project's files are found, and how to show their paths.
struct Place {
  std::string dir;         // the project's directory ("." when it was given without one)
  bool implicit = false;   // the project was named without a directory

  // Shown: a resolved source path as the user would type it.
  std::string Shown(const std::string& path) const {
    if (implicit && path.starts_with("./")) return path.substr(2);
    return path;
  }
  // Relative: a resolved source path below the project directory.
  std::string Relative(const std::string& path) const {
    const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
    if (path.starts_with(prefix)) return path.substr(prefix.size());
    return path;
  }
};

Place PlaceOf(const std::string& project) {
  const auto slash = project.rfind('/');
  if (slash == std::string::npos) return Place{".", true};
  if (slash == 0) return Place{"/", false};
  return Place{project.substr(0, slash), false};
}

std::string Normalized(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string_view BaseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> IdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// Names: does a FILE argument name this entry? By its listed name or the last
// part of it, letter case ignored, or by being the same file on disk.
bool Names(const std::string& file, const ProjectEntry& entry, const std::optional<FileId>& entryId) {
  auto listed = ListedFileName(entry);
  if (listed) {
    const std::string want = Normalized(file);
    const std::string have = Normalized(listed.value());
    if (EqualsIgnoreCase(want, have) || EqualsIgnoreCase(BaseName(want), BaseName(have))) return true;
  }
  if (entryId) {
    const auto fileId = IdOf(file);
    if (fileId && *fileId == *entryId) return true;
  }
  return false;
}

// IndentFromOptions: the Indent option of the options file, which is only
// read. A missing file gives the default; one that cannot be read is an error.
Result<int> IndentFromOptions(const std::string& ini) {
  auto path = OptionsFilePath(ini);
  if (!path) return path.error();
  auto options = TryLoadOptions(path.value());
  if (!options) return options.error();
  const int indent = options.value().indent;
  if (indent < 0 || indent > 20) {
    return Error{"Indent=" + std::to_string(indent) + " is outside 0 to 20 (use --indent)", path.value(), ""};
  }
  return indent;
}

// Collecting keeps both texts of a file for the diff: old lines with their own
// ends, new lines with CRLF, as the formatted file would hold them.
class Collecting : public FormattedLineSink {
 public:
  void Line(std::size_t, std::string_view original, std::string_view originalEnd,
            std::string_view formatted) override {
    std::string before(original);
    before += originalEnd;
    oldLines.push_back(std::move(before));
    std::string after(formatted);
    after += CrLf;
    newLines.push_back(std::move(after));
  }
  void NestingError(std::size_t number) override { nestingLines.push_back(number); }

  std::vector<std::string> oldLines;
  std::vector<std::string> newLines;
  std::vector<std::size_t> nestingLines;
};

// Watching only notes nesting errors (--check needs no text).
class Watching : public FormattedLineSink {
 public:
  void Line(std::size_t, std::string_view, std::string_view, std::string_view) override {}
  void NestingError(std::size_t number) override { nestingLines.push_back(number); }
  std::vector<std::size_t> nestingLines;
};

void ReportNesting(std::ostream& err, const std::string& shown, const std::vector<std::size_t>& lines) {
  for (std::size_t line : lines) err << ProgramName << ": " << shown << ':' << line << ": nesting error detected\n";
}

int Preview(const Place& place, const std::vector<ProjectEntry>& entries, const std::vector<bool>& selected,
            int width, FormatMode mode, std::ostream& out, std::ostream& err) {
  bool anyChanged = false;
  bool anyFailed = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!selected[i]) continue;
    FileOutcome outcome;
    if (mode == FormatMode::Diff) {
      Collecting lines;
      outcome = PreviewFile(place.dir, entries[i], width, lines);
      if (!outcome.failed) {
        ReportNesting(err, place.Shown(outcome.sourcePath), lines.nestingLines);
        if (outcome.changed) {
          const std::string name = place.Relative(outcome.sourcePath);
          WriteUnifiedDiff(out, "a/" + name, "b/" + name, lines.oldLines, lines.newLines);
        }
      }
    } else {
      Watching lines;
      outcome = PreviewFile(place.dir, entries[i], width, lines);
      if (!outcome.failed) {
        ReportNesting(err, place.Shown(outcome.sourcePath), lines.nestingLines);
        if (outcome.changed) out << place.Shown(outcome.sourcePath) << '\n';
      }
    }
    if (outcome.failed) {
      PrintError(err, outcome.error);
      anyFailed = true;
    }
    anyChanged = anyChanged || (!outcome.failed && outcome.changed);
  }
  out.flush();
  if (anyFailed) return ExitFailure;
  return anyChanged ? ExitChanges : ExitOk;
}

}  // namespace

int ListCommand(const std::string& project, std::ostream& out, std::ostream& err) {
  auto entries = ReadProject(project);
  if (!entries) {
    PrintError(err, entries.error());
    return ExitFailure;
  }
  for (const ProjectEntry& entry : entries.value()) out << entry << '\n';
  out.flush();
  return ExitOk;
}

int FormatCommand(const FormatRequest& request, std::ostream& out, std::ostream& err) {
  auto read = ReadProject(request.project);
  if (!read) {
    PrintError(err, read.error());
    return ExitFailure;
  }
  const std::vector<ProjectEntry>& entries = read.value();
  const Place place = PlaceOf(request.project);

  std::vector<std::optional<FileId>> ids;
  ids.reserve(entries.size());
  for (const ProjectEntry& entry : entries) {
    auto path = ProjectEntryPath(place.dir, entry);
    ids.push_back(path ? IdOf(path.value()) : std::nullopt);
  }

  // The wanted entries: all, or those the FILE arguments name.
  std::vector<bool> selected(entries.size(), request.files.empty());
  for (const std::string& file : request.files) {
    bool found = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (Names(file, entries[i], ids[i])) {
        selected[i] = true;
        found = true;
      }
    }
    if (!found) {
      err << ProgramName << ": " << file << ": not a form or module of " << request.project << '\n';
      return ExitFailure;
    }
  }

  // Each file once, however often and under whichever names the project lists it.
  selected = DistinctSelection(place.dir, entries, selected);

  int width = 0;
  if (request.indent) {
    width = *request.indent;
  } else {
    auto fromOptions = IndentFromOptions(request.ini);
    if (!fromOptions) {
      PrintError(err, fromOptions.error());
      return ExitFailure;
    }
    width = fromOptions.value();
  }

  if (request.mode != FormatMode::Write) {
    if (entries.empty()) {
      err << ProgramName << ": " << NoFilesToFormat << '\n';
      return ExitFailure;
    }
    return Preview(place, entries, selected, width, request.mode, out, err);
  }

  ConsoleProgress progress(out);
  ConsoleMessages messages(err);
  const int jobs = request.jobs ? *request.jobs : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  const RunSummary summary = FormatSelected(place.dir, entries, selected, width, progress, messages, jobs);
  out.flush();
  if (!summary.ran) return ExitFailure;
  for (const Error& error : summary.errors) PrintError(err, error);
  return summary.errors.empty() && summary.failed == 0 ? ExitOk : ExitFailure;
}

}  // namespace lw
