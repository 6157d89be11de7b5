#pragma once

// The formatting run: re-indents source files in place, keeping backups.
//
// For one file: the source is read line by line and each line re-indented
// into a temporary file beside it (name ending ".@$@"), which is written and
// given the source's owner and permissions; then the backup (last character
// "!") and the new text take their names without the source name ever going
// missing (format/backup_files.h). A symbolic link
// source is formatted through: the file it points to is rewritten, beside
// which its temporary and backup files are. A file that cannot be formatted
// (missing, unreadable, not text, not a Visual Basic source, read-only, a
// taken temporary or backup name, a write error) is reported as one progress
// line and left as it was; the run goes on.
//
// Flushes: the text must be on the disk before the name that shows it, and
// the backup before the rename that needs it, so every file is synced, then
// its folder after the backup is linked and again after the rename. One file
// at a time (one job: the window) that is a file sync and two folder syncs a
// file. With more jobs files go in batches (BatchLimits): worker threads write
// the temporary files of a batch, each one's writing to the disk started as
// soon as it is complete, while the caller's thread takes the durable steps
// of the batches before (format/durable_steps.h): every file synced, every
// backup linked, each folder synced once, every rename, each folder synced
// once more, one sync serving three batches. Syncs per file fall from three
// to little more than one; where one sync of the file system covers every
// file and folder (platform/held_folder.h), it is one sync a batch.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_service.h"
#include "common/result.h"
#include "common/text.h"
#include "format/backup_files.h"
#include "format/format_style.h"
#include "format/kept_lines.h"
#include "format/nesting_fault.h"
#include "format/progress_sink.h"
#include "platform/file_system.h"
#include "project/command_refusals.h"
#include "project/entry_file.h"
#include "project/project_reader.h"

namespace lw {

class LineReader;

inline constexpr std::string_view FormatProgressCaption = "Format Progress";
inline constexpr std::string_view NestingErrorLine = "'<<<<< Nesting error detected!";
inline constexpr std::string_view CompletedLine = "Processing Completed!";
inline constexpr std::string_view ReadOnlyReason = "the file is read-only";

// NestingErrorText: the log line of a nesting error at line (from 1) of the
// file the log shows as name: NestingErrorLine, then "(name:line)", as the
// command line's --check names the place ("'<<<<< Nesting error detected!
// (report.bas:42)"). A window tells such lines by their start.
std::string NestingErrorText(std::string_view name, std::size_t line);

// FormattedLineSink receives every line of a formatting pass.
class FormattedLineSink {
 public:
  virtual ~FormattedLineSink() = default;
  // Line: number from 1, the input line with its original end, and its
  // formatted text (without a line end).
  virtual void Line(std::size_t number, std::string_view original, std::string_view originalEnd,
                    std::string_view formatted) = 0;
  // KeptLine: a line that goes out as it came in, with its own end
  // (formatting is switched off there, or it is outside the ranges to
  // format: format/kept_lines.h). By default Line with the input line as
  // its formatted text, which gives it the pass's line end.
  virtual void KeptLine(std::size_t number, std::string_view original, std::string_view originalEnd) {
    Line(number, original, originalEnd, original);
  }
  // NestingError: the block depth went wrong at this line (a closing line
  // with no block to close), or the file ends with blocks open (its last line).
  virtual void NestingError(std::size_t /*number*/) {}
  // NestingErrorFound: the same error with what does not balance; by default
  // passed on to NestingError.
  virtual void NestingErrorFound(const NestingFault& fault) { NestingError(fault.line); }
};

struct PassOutcome {
  std::size_t lines = 0;
  int nestingErrors = 0;
  std::vector<NestingFault> nestingFaults;  // one per nesting error, in line order
  // changed: some formatted line + the output's line end differs from the
  // input line + its end.
  bool changed = false;
  std::size_t firstChange = 0;  // from 1: the first line that changed; 0 when none did
  Status status;  // the reader's status: read error or "not a text file"
};

// MarkedFirstLine: the text after a UTF-8 byte-order mark that only blanks
// precede on a first line; none when there is no such mark. Formatting
// takes the blanks away, so a mark after them would be first in the file
// formatted: it is taken for the mark now, that formatting the formatted
// file changes nothing.
std::optional<std::string_view> MarkedFirstLine(std::string_view line);

// FormatLines runs the indentation engine over all lines of in in the given
// style, starting at level 0 with fresh engine state. A
// UTF-8 byte-order mark at the start of the first line (or after blanks
// only) stays first, and the line is indented as the text after it.
// pump->Pump() is called before every line (the window pumps its events there).
// lineEnd is the end the sink gives every line (files formatted in place: CR LF).
// The lines where formatting is switched off, and with only (may be null)
// the lines outside its ranges, go to the sink's KeptLine as they came in
// (format/kept_lines.h) and change nothing; the engine follows them all the
// same.
PassOutcome FormatLines(LineReader& in, const FormatStyle& style, FormattedLineSink& sink, ProgressSink* pump = nullptr,
                        std::string_view lineEnd = CrLf, const LineRanges* only = nullptr);

struct FileOutcome {
  bool formatted = false;  // the file was rewritten and backed up
  bool failed = false;     // skipped with a reason in the log
  bool changed = false;    // the new text differs from the old
  std::size_t firstChange = 0;  // from 1: the first line that differs (PassOutcome)
  int nestingErrors = 0;
  std::vector<NestingFault> nestingFaults;
  std::string sourcePath;  // resolved path on disk (empty when not found)
  Error error;             // why it failed
};

// FormatFile formats the source file of one entry of the project in dir,
// after deleting the temporary and backup files an earlier run left beside
// it (but a backup in written). names (may be null) serves the lookups of
// file names; written (may be null) gets the backup made.
FileOutcome FormatFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, ProgressSink& sink,
                       FolderNames* names = nullptr, CommandBackups* written = nullptr);

// PreviewFile formats the entry's file as FormatFile would, but writes
// nothing: every line goes to sink (for --check and --diff).
FileOutcome PreviewFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, FormattedLineSink& sink,
                        FolderNames* names = nullptr);

// BatchLimits: the most files, and bytes of source (but for one larger
// file), of a batch (of formatting, and of printing: print/print_run.h).
// Formatting keeps at most five batches open at a time, each of its files
// holding one open file, so that memory and open files stay bounded whatever
// the number of files; more open files than the process may have lower
// files.
struct BatchLimits {
  std::size_t files = 256;
  std::uintmax_t bytes = 32u << 20;
};

struct RunSummary {
  bool ran = false;  // false: refused (no entries or nothing selected)
  int formatted = 0;
  int failed = 0;
  int nestingErrors = 0;
  int filesWithNestingErrors = 0;
  std::vector<Error> errors;  // one per failed file, and a failed clean-up
  std::vector<FileOutcome> files;  // of each file formatted or failed, in list order
};

// SelectedFile: one distinct selected entry and its file, found once
// (project/entry_file.h) for every later step of a run: telling the files
// apart, cutting batches, formatting or previewing the file, and naming it.
struct SelectedFile {
  std::size_t index = 0;   // of the entry in the list
  std::string shown;       // the entry's file name as the log shows it
  Result<EntryFile> file;  // as found and checked, or why it cannot be
};

// SelectedFiles: one SelectedFile for each entry DistinctSelection keeps,
// in list order, found through folders (the run's).
std::vector<SelectedFile> SelectedFiles(ProjectFolders& folders, const std::vector<ProjectEntry>& entries,
                                        const std::vector<bool>& selected);

// PreviewFile of a file SelectedFiles found, which is neither looked for
// again nor taken for another (it must still be the file found); only (may
// be null): the line ranges to format (FormatLines).
FileOutcome PreviewFile(const SelectedFile& file, const FormatStyle& style, FormattedLineSink& sink,
                        const LineRanges* only = nullptr);

// DistinctSelection: selected, less every entry whose file an earlier
// selected entry names already (form=a.frm and a.frm, or two names of one
// file on disk, told apart by device and inode; a file that cannot be found
// by its listed name).
std::vector<bool> DistinctSelection(const std::string& dir, const std::vector<ProjectEntry>& entries,
                                    const std::vector<bool>& selected, FolderNames* names = nullptr);

// DefaultJobs: the workers of the command line's runs, formatting and
// printing alike, when --jobs does not say: one per processor, at most 8.
int DefaultJobs();

// FormatSelected: the Format command. Refuses an empty list or an empty
// selection through messages; otherwise opens the log, puts back sources an
// interrupted run left missing (RestoreMissingSources), finds the file of
// each selected entry once (project/entry_file.h), formats each in list
// order (each distinct file once, after deleting the temporary and backup
// files that earlier runs left under its own names: no other file is
// deleted), appends "Processing Completed!" and finishes. names (may be
// null) serves the lookups of file names, each folder read once. written
// (may be null) is shared by the runs of one command (the projects of a
// group): a backup that an earlier of them wrote is never deleted, and a file
// formatted again keeps it.
//
// jobs > 1 formats up to that many files at once on worker threads, in
// batches of at most limits (the command line does so); the log and the
// files come out exactly as with one job, each file's lines in list order,
// but a file's lines reach the sink only when its batch is done and Pump is
// not called. The window runs with one job, file by file. only (may be
// null): the line ranges of every file to format (FormatLines).
RunSummary FormatSelected(const std::string& dir, const std::vector<ProjectEntry>& entries,
                          const std::vector<bool>& selected, const FormatStyle& style, ProgressSink& sink,
                          MessageService& messages, int jobs = 1, FolderNames* names = nullptr,
                          BatchLimits limits = {}, CommandBackups* written = nullptr,
                          const LineRanges* only = nullptr);

// ProjectRun: one run of FormatProjects, as FormatSelected takes it (entries
// and selected, owned by the caller, one flag per entry), and its summary.
struct ProjectRun {
  std::string dir;
  const std::vector<ProjectEntry>* entries = nullptr;
  const std::vector<bool>* selected = nullptr;
  FormatStyle style;
  ProgressSink* sink = nullptr;
  MessageService* messages = nullptr;
  RunSummary summary;  // set by FormatProjects
  const LineRanges* only = nullptr;  // as FormatSelected takes it
};

// FormatProjects: the runs of one command (the projects of a group), with
// the logs, files and summaries of FormatSelected called for each in turn
// with jobs, names and written; but the files of consecutive runs go through
// one pipeline of batches (FormatInBatches), so that the durable steps of
// many projects are taken together. A run that shares a file with one still
// on its way (the same file on disk) starts when those are done, so that it
// finds that file as they left it and keeps the backup they made. Each
// run's sink gets its lines in its own order, but the sinks of several runs
// may be written at the same time (from the caller's thread): a caller that
// shows one log buffers each run's. done (may be empty) is called with each
// run's index, in order, once that run is complete (its sink finished, its
// summary set). jobs is at least 2 here; Pump is not called.
void FormatProjects(std::vector<ProjectRun>& runs, int jobs, FolderNames& names, CommandBackups& written,
                    const std::function<void(std::size_t)>& done, BatchLimits limits = {});

}  // namespace lw
