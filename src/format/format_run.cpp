#include "format/format_run.h"

#include <sys/stat.h>

#include <set>
#include <utility>

#include "common/busy_pointer.h"
#include "common/text.h"
#include "format/indent_line.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "platform/line_writer.h"

namespace lw {
namespace {

// ReplaceTail returns text with its last count characters replaced by tail.
// A name too short for that keeps its text and gets the tail appended, so the
// new name never climbs out of the file's own directory.
std::string ReplaceTail(std::string_view path, std::size_t count, std::string_view tail) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  std::string out(path);
  if (name.size() >= count) {
    out.replace(out.size() - count, count, tail);
  } else {
    out.append(tail);
  }
  return out;
}

// WritingSink writes every formatted line to the temporary file and reports
// nesting errors to the progress log.
class WritingSink : public FormattedLineSink {
 public:
  WritingSink(LineWriter& writer, ProgressSink& progress) : m_writer(writer), m_progress(progress) {}

  void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
    m_writer.WriteLine(formatted);
  }
  void NestingError(std::size_t) override {
    m_progress.Beep();
    m_progress.Append(NestingErrorLine);
  }

 private:
  LineWriter& m_writer;
  ProgressSink& m_progress;
};

FileOutcome Skip(FileOutcome outcome, std::string_view name, Error error, ProgressSink& sink) {
  std::string line = "Skipped ";
  line += name;
  line += ": ";
  // The reason alone says enough ("not a text file"), except where the step
  // itself is the news: a file that cannot be located.
  if (error.reason.empty() || error.what == "cannot locate source file") {
    line += error.what;
    if (!error.reason.empty()) line += ": ";
  }
  line += error.reason;
  sink.Append(line);
  outcome.failed = true;
  outcome.formatted = false;
  outcome.error = std::move(error);
  return outcome;
}

// DisplayName: the entry's file name as the log shows it, or the entry itself
// when it names no usable file.
std::string DisplayName(const ProjectEntry& entry) {
  auto name = ListedFileName(entry);
  return name ? name.value() : std::string(entry);
}

}  // namespace

std::string TemporaryName(std::string_view path) { return ReplaceTail(path, 4, ".@$@"); }

std::string BackupName(std::string_view path) { return ReplaceTail(path, 1, "!"); }

PassOutcome FormatLines(LineReader& in, int width, FormattedLineSink& sink, ProgressSink* pump) {
  PassOutcome outcome;
  IndentState state;
  std::string formatted;
  std::string_view line;
  while (true) {
    if (pump != nullptr) pump->Pump();
    if (!in.Next(line)) break;
    ++outcome.lines;
    IndentLine(line, width, state, formatted);
    const std::string_view end = in.lastLineEnd();
    if (!outcome.changed && (end != CrLf || formatted != line)) outcome.changed = true;
    sink.Line(outcome.lines, line, end, formatted);
    if (state.level < 0) {
      ++outcome.nestingErrors;
      sink.NestingError(outcome.lines);
      state.level = 0;
    }
  }
  outcome.status = in.status();
  if (outcome.status.ok() && state.level != 0) {
    // The file ends with blocks still open: reported at its last line.
    ++outcome.nestingErrors;
    sink.NestingError(outcome.lines);
  }
  return outcome;
}

FileOutcome FormatFile(const std::string& dir, const ProjectEntry& entry, int width, ProgressSink& sink) {
  BusyPointer busy;
  FileOutcome outcome;
  const std::string name = DisplayName(entry);
  sink.Append("Processing " + name);

  auto path = ProjectEntryPath(dir, entry);
  if (!path) return Skip(std::move(outcome), name, path.error(), sink);
  const std::string& source = path.value();
  outcome.sourcePath = source;
  const std::string temporary = TemporaryName(source);
  const std::string backup = BackupName(source);

  struct stat sourceStat {};
  if (::stat(source.c_str(), &sourceStat) != 0) {
    return Skip(std::move(outcome), name, SystemError("cannot open", source), sink);
  }
  if (!S_ISREG(sourceStat.st_mode)) {
    return Skip(std::move(outcome), name, Error{"cannot open", source, "not a regular file"}, sink);
  }
  if (PathExists(backup)) {
    return Skip(std::move(outcome), name,
                Error{"cannot back up", backup, "backup name " + FileNameOf(backup) + " is already taken"}, sink);
  }
  if (PathExists(temporary)) {
    return Skip(std::move(outcome), name,
                Error{"cannot create", temporary, "temporary name " + FileNameOf(temporary) + " is already taken"},
                sink);
  }

  LineReader reader;
  if (Status opened = reader.Open(source); !opened) return Skip(std::move(outcome), name, opened.error(), sink);
  LineWriter writer;
  if (Status created = writer.Create(temporary); !created) {
    return Skip(std::move(outcome), name, created.error(), sink);
  }

  WritingSink lines(writer, sink);
  const PassOutcome pass = FormatLines(reader, width, lines, &sink);
  reader.Close();
  outcome.nestingErrors = pass.nestingErrors;
  outcome.changed = pass.changed;
  if (!pass.status) {
    writer.Abandon();
    return Skip(std::move(outcome), name, pass.status.error(), sink);
  }
  if (Status committed = writer.Commit(); !committed) {
    writer.Abandon();
    return Skip(std::move(outcome), name, committed.error(), sink);
  }
  // The new text keeps the permissions of the old one.
  ::chmod(temporary.c_str(), sourceStat.st_mode & 07777);

  sink.Append("Renaming " + name);
  if (Status moved = RenameNoReplace(source, backup); !moved) {
    RemoveFile(temporary);
    return Skip(std::move(outcome), name, moved.error(), sink);
  }
  sink.Append("Renaming " + ReplaceTail(name, 3, "@$@"));
  if (Status placed = RenameNoReplace(temporary, source); !placed) {
    // Put the old text back under its own name; the formatted text stays in
    // the temporary file. Should that fail too, the old text is the backup.
    Error error = placed.error();
    if (RenameNoReplace(backup, source)) {
      RemoveFile(temporary);
    } else {
      error.reason += "; the previous text is in " + FileNameOf(backup);
    }
    return Skip(std::move(outcome), name, std::move(error), sink);
  }
  outcome.formatted = true;
  return outcome;
}

FileOutcome PreviewFile(const std::string& dir, const ProjectEntry& entry, int width, FormattedLineSink& sink) {
  FileOutcome outcome;
  auto path = ProjectEntryPath(dir, entry);
  if (!path) {
    outcome.failed = true;
    outcome.error = path.error();
    return outcome;
  }
  outcome.sourcePath = path.value();
  LineReader reader;
  if (Status opened = reader.Open(outcome.sourcePath); !opened) {
    outcome.failed = true;
    outcome.error = opened.error();
    return outcome;
  }
  const PassOutcome pass = FormatLines(reader, width, sink);
  outcome.nestingErrors = pass.nestingErrors;
  outcome.changed = pass.changed;
  if (!pass.status) {
    outcome.failed = true;
    outcome.error = pass.status.error();
  }
  return outcome;
}

RunSummary FormatSelected(const std::string& dir, const std::vector<ProjectEntry>& entries,
                          const std::vector<bool>& selected, int width, ProgressSink& sink,
                          MessageService& messages) {
  RunSummary summary;
  if (entries.empty()) {
    messages.Refuse(NoFilesToFormat);
    return summary;
  }
  bool any = false;
  for (std::size_t i = 0; i < entries.size() && !any; ++i) any = i < selected.size() && selected[i];
  if (!any) {
    messages.Refuse(NothingSelected);
    return summary;
  }

  summary.ran = true;
  sink.Open(FormatProgressCaption);
  if (Status cleaned = DeleteBackups(dir); !cleaned) {
    sink.Append("Cannot delete " + FileNameOf(cleaned.error().path) + ": " + cleaned.error().reason);
    summary.errors.push_back(cleaned.error());
  }

  // Each file once, however often (and under whichever names) the project
  // lists it. The files are told apart before any is replaced, since
  // formatting gives a file a new inode.
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<bool> duplicate(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i >= selected.size() || !selected[i]) continue;
    if (auto path = ProjectEntryPath(dir, entries[i]); path) {
      struct stat st {};
      if (::stat(path.value().c_str(), &st) == 0) duplicate[i] = !seen.insert({st.st_dev, st.st_ino}).second;
    }
  }

  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= selected.size() || !selected[i] || duplicate[i]) continue;
    const FileOutcome outcome = FormatFile(dir, entries[i], width, sink);
    summary.nestingErrors += outcome.nestingErrors;
    if (outcome.failed) {
      ++summary.failed;
      summary.errors.push_back(outcome.error);
    } else if (outcome.formatted) {
      ++summary.formatted;
    }
  }
  sink.Append(CompletedLine);
  sink.Finish();
  return summary;
}

Status DeleteBackups(const std::string& dir) {
  const Status temporaries = DeleteMatching(dir, TemporaryPattern);
  const Status backups = DeleteMatching(dir, BackupPattern);
  return temporaries ? backups : temporaries;
}

}  // namespace lw
