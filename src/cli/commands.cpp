#include "cli/commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/print_command.h"
#include "cli/project_selection.h"
#include "cli/unified_diff.h"
#include "common/text.h"
#include "format/backup_files.h"
#include "format/format_run.h"
#include "options/listing_options.h"
#include "options/options_location.h"
#include "options/options_store.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "project/entry_file.h"
#include "project/names_code_page.h"
#include "project/project_group.h"
#include "project/project_reader.h"

namespace lw {
namespace {

// Diffing streams each line pair of a file into its diff as it comes: the old
// line with its own end, the new one with CRLF, as the formatted file would
// hold it. name: the file below the project directory.
class Diffing : public FormattedLineSink {
 public:
  Diffing(std::ostream& out, const std::string& name)
      : diff(out, "a/" + EscapeControls(name), "b/" + EscapeControls(name)) {}
  void Line(std::size_t, std::string_view original, std::string_view originalEnd,
            std::string_view formatted) override {
    m_before.assign(original);
    m_before += originalEnd;
    m_after.assign(formatted);
    m_after += CrLf;
    diff.Add(m_before, m_after);
  }
  void KeptLine(std::size_t, std::string_view original, std::string_view originalEnd) override {
    m_before.assign(original);
    m_before += originalEnd;
    diff.Add(m_before, m_before);
  }
  void NestingError(std::size_t number) override { nestingLines.push_back(number); }

  PairedDiffWriter diff;
  std::vector<std::size_t> nestingLines;

 private:
  std::string m_before;  // reused from line to line
  std::string m_after;
};

// Watching only notes nesting errors (--check needs no text).
class Watching : public FormattedLineSink {
 public:
  void Line(std::size_t, std::string_view, std::string_view, std::string_view) override {}
  void NestingError(std::size_t number) override { nestingLines.push_back(number); }
  std::vector<std::size_t> nestingLines;
};

void ReportNesting(std::ostream& err, const std::string& shown, const std::vector<std::size_t>& lines) {
  for (std::size_t line : lines) PrintNote(err, shown + ':' + std::to_string(line) + ": nesting error detected");
}

// ReportOf: what FormatProject and FormatTogether add their files to, and
// how names are decoded for it; report is null for the text output.
struct ReportOf {
  RunReport* report = nullptr;
  int codePage = 0;
  const LineRanges* only = nullptr;  // the lines to format; null: all

  void Add(const FileOutcome& outcome) const {
    if (report != nullptr) report->Add(ReportedFileOf(outcome, codePage));
  }
};

int Preview(const Place& place, const std::vector<SelectedFile>& files, const FormatStyle& style, FormatMode mode,
            const ReportOf& report, std::ostream& out, std::ostream& err) {
  bool anyChanged = false;
  bool anyFailed = false;
  for (const SelectedFile& file : files) {
    FileOutcome outcome;
    if (mode == FormatMode::Diff) {
      // The diff names the file before its first hunk, which is written while
      // the file is read; a file that was not found fails in PreviewFile.
      Diffing lines(out, file.file ? place.Relative(file.file.value().path) : std::string());
      outcome = PreviewFile(file, style, lines, report.only);
      if (!outcome.failed) {
        ReportNesting(err, place.Shown(outcome.sourcePath), lines.nestingLines);
        lines.diff.Finish();
      }
      if (!lines.diff.status()) {
        PrintError(err, lines.diff.status().error());
        anyFailed = true;
      }
    } else {
      Watching lines;
      outcome = PreviewFile(file, style, lines, report.only);
      report.Add(outcome);
      if (!outcome.failed && report.report == nullptr) {
        ReportNesting(err, place.Shown(outcome.sourcePath), lines.nestingLines);
        if (outcome.changed) out << EscapeControls(place.Shown(outcome.sourcePath)) << '\n';
      }
    }
    if (outcome.failed) {
      PrintError(err, outcome.error);
      anyFailed = true;
    }
    anyChanged = anyChanged || (!outcome.failed && outcome.changed);
    // Output that cannot be written is not worth reading more files for.
    if (!out) return ExitFailure;
  }
  out.flush();
  if (anyFailed) return ExitFailure;
  return anyChanged ? ExitChanges : ExitOk;
}

}  // namespace

bool ParseLineRange(std::string_view text, LineRange& range) {
  const auto number = [](std::string_view digits, std::size_t& value) {
    if (digits.empty() || digits.size() > 9) return false;
    value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
  };
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  LineRange parsed;
  if (!number(text.substr(0, colon), parsed.first) || !number(text.substr(colon + 1), parsed.last)) return false;
  if (parsed.first < 1 || parsed.last < parsed.first) return false;
  range = parsed;
  return true;
}

std::string LinesPastEnd(const LineRanges& ranges, std::string_view shown, std::size_t lines) {
  std::size_t last = 0;
  for (const LineRange& range : ranges) last = std::max(last, range.last);
  if (last <= lines) return {};
  return "--lines: " + std::string(shown) + " has " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
         ", fewer than " + std::to_string(last);
}

std::string_view StyleFlag(StyleKey key) {
  switch (key) {
    case StyleKey::Indent:
      return "--indent";
    case StyleKey::IndentCase:
      return "--indent-case";
    case StyleKey::ContinuationIndent:
      return "--continuation-indent";
    case StyleKey::DirectivesColumn1:
      return "--directives-column1";
    case StyleKey::CommentColumn:
      break;
  }
  return "--comment-column";
}

Result<StyleInForce> CommandStyle(const std::string& folder, const StyleValues& flags, const std::string& ini,
                                  std::ostream& err) {
  auto path = OptionsFilePath(ini);
  if (!path) return path.error();
  auto inForce = ResolveStyle(folder, flags, path.value());
  if (!inForce) return inForce.error();
  for (const std::string& note : inForce.value().notes) PrintNote(err, note);
  if (const std::optional<StyleKey> key = InvalidStyleKey(inForce.value().style)) {
    Error error = StyleValueError(inForce.value(), *key);
    error.what += " (use " + std::string(StyleFlag(*key)) + ")";
    return error;
  }
  return inForce;
}

Result<int> SourceCodePage(std::optional<int> requested, const std::string& ini) {
  if (requested) return *requested;
  auto path = OptionsFilePath(ini);
  if (!path) return path.error();
  auto text = ReadProfileFile(path.value());
  if (!text) return text.error();
  return StoredCodePageOf(text.value(), path.value());
}

Result<int> StoredCodePageOf(std::string_view text, const std::string& path) {
  const std::string stored = ProfileLookup(text, OptionsSection, CodePageKey).value_or("");
  if (stored.empty()) return DefaultCodePage;
  const CodePageInfo* page = StoredCodePage(stored);
  if (page == nullptr) {
    return Error{"CodePage=" + Excerpt(stored) + " is not a code page (use --codepage with one of " + CodePageChoices() + ")",
                 path, ""};
  }
  return page->number;
}

int CommandNamesCodePage(int codePage, const std::string& project, std::ostream& err) {
  bool undecided = false;
  const int names = NamesCodePage(codePage, project, &undecided);
  if (undecided) {
    PrintNote(err, "the code page of the names in " + EscapeControls(FileNameOf(project)) +
                       " could not be told from its text; they are read in Windows-1252 (choose one with --codepage)");
  }
  return names;
}

namespace {

// CommandCodePage: the code page of the names of project (a project or a
// group): SourceCodePage, or the one detected in the project's files for
// the choice "auto"; its error said on err.
std::optional<int> CommandCodePage(std::optional<int> requested, const std::string& ini, const std::string& project,
                                   std::ostream& err) {
  auto codePage = SourceCodePage(requested, ini);
  if (!codePage) {
    PrintError(err, codePage.error());
    return std::nullopt;
  }
  return CommandNamesCodePage(codePage.value(), project, err);
}

// ListLine: entry as the list shows it, as the program's list does (lower
// case), but for its file's name: as the file on disk spells it, or as the
// project does where the file is missing.
std::string ListLine(const ProjectEntry& entry, const Result<EntryFile>& file, FolderNames& names) {
  if (file) return ShownAsOnDisk(entry, file.value(), names.codePage());
  const std::string spelled = names.Spelled(entry);
  const std::size_t name = FileNameStart(entry, names.codePage());
  // Lower-casing keeps every byte's place, so the name ends both lines alike.
  if (name == std::string_view::npos || spelled.size() != entry.size()) return names.Shown(entry);
  return names.Shown(std::string_view(entry).substr(0, name)) + names.Shown(std::string_view(spelled).substr(name));
}

}  // namespace

int ListCommand(const ListRequest& request, std::ostream& out, std::ostream& err) {
  const std::optional<int> codePage = CommandCodePage(request.codePage, request.ini, request.project, err);
  if (!codePage) return ExitFailure;
  FolderNames names(*codePage);
  bool failed = false;
  const auto entries = CommandEntries(request.project, names, err, failed);
  if (!entries) return ExitFailure;
  ProjectFolders folders(PlaceOf(request.project).dir, names);
  for (const ProjectEntry& entry : *entries) {
    out << EscapeControls(ListLine(entry, FindEntryFile(folders, entry), names)) << '\n';
  }
  out.flush();
  return failed ? ExitFailure : ExitOk;
}

int CleanCommand(const CleanRequest& request, std::ostream& out, std::ostream& err) {
  const std::optional<int> codePage = CommandCodePage(request.codePage, request.ini, request.project, err);
  if (!codePage) return ExitFailure;
  FolderNames names(*codePage);
  bool failed = false;
  const auto entries = CommandEntries(request.project, names, err, failed);
  if (!entries) return ExitFailure;
  // A group's entries are paths below its folder, as a project's are below its own.
  const Place place = PlaceOf(request.project);
  const auto selected = SelectEntries(request.project, place, *entries, request.files, err, &names);
  if (!selected) return ExitFailure;
  ConsoleProgress progress(out);
  const LeftoversDeleted deleted = DeleteLeftovers(place.dir, *entries, names, progress, *selected);
  out.flush();
  for (const Error& error : deleted.errors) PrintError(err, error);
  if (failed) return ExitFailure;
  return deleted.failed > 0 ? ExitNotDeleted : ExitOk;
}

namespace {

// Worst: the exit code of a command made of two: a failure over changes
// over success.
int Worst(int a, int b) {
  if (a == ExitFailure || b == ExitFailure) return ExitFailure;
  return a == ExitChanges || b == ExitChanges ? ExitChanges : ExitOk;
}

// ProjectStyle: the style in force for the project, its notes on err; or
// nothing, the error on err.
std::optional<FormatStyle> ProjectStyle(const FormatRequest& request, const Place& place, std::ostream& err) {
  const auto inForce = CommandStyle(place.dir, request.flags, request.ini, err);
  if (!inForce) {
    PrintError(err, inForce.error());
    return std::nullopt;
  }
  return inForce.value().style;
}

int RequestJobs(const FormatRequest& request) { return request.jobs ? *request.jobs : DefaultJobs(); }

// RunCode: the exit code of a formatting run, its errors on err.
int RunCode(const RunSummary& summary, std::ostream& err) {
  if (!summary.ran) return ExitFailure;
  for (const Error& error : summary.errors) PrintError(err, error);
  return summary.errors.empty() && summary.failed == 0 ? ExitOk : ExitFailure;
}

// NoProgress: the log of a run whose output is a report.
class NoProgress : public ProgressSink {
 public:
  void Open(std::string_view) override {}
  void Append(std::string_view) override {}
  void Finish() override {}
};

int FormatProject(const FormatRequest& request, const ProjectWork& work, FolderNames& names,
                  CommandBackups& backups, const ReportOf& report, std::ostream& out, std::ostream& err) {
  const Place& place = work.place;
  const std::optional<FormatStyle> style = ProjectStyle(request, place, err);
  if (!style) return ExitFailure;

  if (request.mode != FormatMode::Write) {
    if (work.entries.empty()) {
      err << ProgramName << ": " << NoFilesToFormat << '\n';
      return ExitFailure;
    }
    // Each file found once, however often and under whichever names the
    // project lists it (FormatSelected tells them apart itself).
    ProjectFolders folders(place.dir, names);
    return Preview(place, SelectedFiles(folders, work.entries, work.selected), *style, request.mode, report, out,
                   err);
  }

  ConsoleProgress console(out);
  NoProgress quiet;
  ProgressSink& progress = report.report != nullptr ? static_cast<ProgressSink&>(quiet) : console;
  ConsoleMessages messages(err);
  const RunSummary summary = FormatSelected(place.dir, work.entries, work.selected, *style, progress, messages,
                                            RequestJobs(request), &names, {}, &backups, report.only);
  for (const FileOutcome& outcome : summary.files) report.Add(outcome);
  out.flush();
  return RunCode(summary, err);
}

// Wanted: the project has one of the FILEs, or none were named.
bool Wanted(const FormatRequest& request, const ProjectWork& work) {
  return request.files.empty() || std::find(work.selected.begin(), work.selected.end(), true) != work.selected.end();
}

// ProjectOutput: what one project of a group run together prints, held
// until the projects before it are done: the style's notes and a refusal,
// the log, then the errors.
struct ProjectOutput {
  std::ostringstream before;
  std::ostringstream log;
  ConsoleProgress progress{log};
  ConsoleMessages messages{before};
  bool styled = false;  // false: no style, the error is in before
};

// FormatTogether: the projects formatted as FormatProject would one after
// the other, with the same output on out and err, but through one pipeline
// (FormatProjects); each project's output comes as soon as it and the
// projects before it are done.
int FormatTogether(const FormatRequest& request, const std::vector<const ProjectWork*>& projects, FolderNames& names,
                   CommandBackups& backups, const ReportOf& report, std::ostream& out, std::ostream& err) {
  std::vector<std::unique_ptr<ProjectOutput>> outputs;
  std::vector<ProjectRun> runs;
  std::vector<std::size_t> runOf;  // of each project, its run (npos: none)
  for (const ProjectWork* work : projects) {
    auto output = std::make_unique<ProjectOutput>();
    const std::optional<FormatStyle> style = ProjectStyle(request, work->place, output->before);
    output->styled = style.has_value();
    runOf.push_back(style ? runs.size() : std::string::npos);
    if (style) {
      runs.push_back(ProjectRun{work->place.dir, &work->entries, &work->selected, *style, &output->progress,
                                &output->messages, {}, report.only});
    }
    outputs.push_back(std::move(output));
  }
  int code = ExitOk;
  std::size_t shown = 0;  // the projects whose output is out
  const auto show = [&](std::size_t upToRun) {
    for (; shown < outputs.size() && (runOf[shown] == std::string::npos || runOf[shown] < upToRun); ++shown) {
      ProjectOutput& output = *outputs[shown];
      err << output.before.str();
      if (!output.styled) {
        code = ExitFailure;
        continue;
      }
      const RunSummary& summary = runs[runOf[shown]].summary;
      if (report.report == nullptr) out << output.log.str();
      for (const FileOutcome& outcome : summary.files) report.Add(outcome);
      out.flush();
      code = Worst(code, RunCode(summary, err));
    }
  };
  FormatProjects(runs, RequestJobs(request), names, backups, [&](std::size_t run) { show(run + 1); });
  show(runs.size());
  return code;
}

// Counting counts the lines of a pass.
class Counting : public FormattedLineSink {
 public:
  void Line(std::size_t number, std::string_view, std::string_view, std::string_view) override { lines = number; }
  std::size_t lines = 0;
};

// RangesPastEnd: a range of --lines ends after the last line of a wanted
// file, said on err; checked before anything is written. A file that cannot
// be read is left to the run, which says why.
bool RangesPastEnd(const FormatRequest& request, const std::vector<const ProjectWork*>& wanted, FolderNames& names,
                   std::ostream& err) {
  for (const ProjectWork* work : wanted) {
    ProjectFolders folders(work->place.dir, names);
    for (const SelectedFile& file : SelectedFiles(folders, work->entries, work->selected)) {
      Counting counted;
      const FileOutcome outcome = PreviewFile(file, FormatStyle{}, counted);
      if (outcome.failed) continue;
      const std::string problem = LinesPastEnd(request.lines, work->place.Shown(outcome.sourcePath), counted.lines);
      if (problem.empty()) continue;
      PrintNote(err, problem);
      return true;
    }
  }
  return false;
}

}  // namespace

int FormatCommand(const FormatRequest& request, std::ostream& out, std::ostream& err) {
  const std::optional<int> codePage = CommandCodePage(request.codePage, request.ini, request.project, err);
  if (!codePage) return ExitFailure;
  // Each folder is read once for the whole command (to find names whatever
  // their letter case).
  FolderNames names(*codePage);
  const auto projects = ProjectsOf(request.project, names, err);
  if (!projects) return ExitFailure;

  // Every project is read and its wanted entries chosen first: a FILE that
  // names nothing stops the command before any file is touched.
  const auto work = ReadProjects(*projects, request.project, request.files, names, err);
  if (!work) return ExitFailure;
  int code = work->failed ? ExitFailure : ExitOk;
  // The projects of a group may share files and folders: no project's run
  // deletes a backup that an earlier one of this command wrote.
  CommandBackups backups;
  // A group's project that has none of the FILEs is left alone.
  std::vector<const ProjectWork*> wanted;
  for (const ProjectWork& one : work->projects) {
    if (Wanted(request, one)) wanted.push_back(&one);
  }
  if (!request.lines.empty() && RangesPastEnd(request, wanted, names, err)) return ExitFailure;
  RunReport report;
  report.written = request.mode == FormatMode::Write;
  const ReportOf reportOf{request.report != ReportFormat::Text ? &report : nullptr, *codePage,
                          request.lines.empty() ? nullptr : &request.lines};
  if (request.mode == FormatMode::Write && RequestJobs(request) > 1 && wanted.size() > 1) {
    code = Worst(code, FormatTogether(request, wanted, names, backups, reportOf, out, err));
  } else {
    for (const ProjectWork* one : wanted) {
      code = Worst(code, FormatProject(request, *one, names, backups, reportOf, out, err));
    }
  }
  if (reportOf.report != nullptr) {
    WriteReport(request.report, report, out);
    out.flush();
  }
  return code;
}

int PrintStyleCommand(const std::string& project, const StyleValues& flags, const std::string& ini, std::ostream& out,
                      std::ostream& err) {
  // The project is read so that a wrong path gets the usual message.
  if (auto read = IsProjectGroup(project) ? ReadGroup(project).status() : ReadProject(project).status(); !read) {
    PrintError(err, read.error());
    return ExitFailure;
  }
  const auto inForce = CommandStyle(PlaceOf(project).dir, flags, ini, err);
  if (!inForce) {
    PrintError(err, inForce.error());
    return ExitFailure;
  }
  for (StyleKey key : StyleKeys) {
    const StyleInForce& style = inForce.value();
    std::string line = std::string(StyleKeyName(key)) + '=' + std::to_string(StyleValue(style.style, key));
    line.resize(std::max<std::size_t>(line.size() + 2, 24), ' ');
    switch (style.OriginOf(key)) {
      case StyleOrigin::Default:
        line += "default";
        break;
      case StyleOrigin::OptionsFile:
        line += "from the options file " + style.optionsFile;
        break;
      case StyleOrigin::ProjectFile:
        line += "from the project style file " + style.projectFile;
        break;
      case StyleOrigin::CommandLine:
        line += "from " + std::string(StyleFlag(key));
        break;
    }
    out << EscapeControls(line) << '\n';
  }
  // What the style files hold that was not taken, as comments of a style file.
  for (const std::string& note : inForce.value().notes) out << "; " << EscapeControls(note) << '\n';
  out.flush();
  return ExitOk;
}

}  // namespace lw
