#include "format/format_run.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "common/busy_pointer.h"
#include "common/text.h"
#include "format/indent_line.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "platform/line_writer.h"

namespace lw {
namespace {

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
// when it names no usable file, decoded from the code page of names.
std::string DisplayName(const ProjectEntry& entry, const FolderNames& names) {
  auto name = ListedFileName(entry);
  return names.Shown(name ? name.value() : std::string(entry));
}

}  // namespace

std::string DeleteFailureLine(const Error& error) {
  return "Cannot delete " + FileNameOf(error.path) + ": " + error.reason;
}

PassOutcome FormatLines(LineReader& in, const FormatStyle& style, FormattedLineSink& sink, ProgressSink* pump,
                        std::string_view lineEnd) {
  PassOutcome outcome;
  IndentState state;
  std::string formatted;
  std::string_view line;
  while (true) {
    if (pump != nullptr) pump->Pump();
    if (!in.Next(line)) break;
    ++outcome.lines;
    if (outcome.lines == 1 && line.starts_with(Utf8ByteOrderMark)) {
      // The mark stays first; the keyword after it is what counts.
      IndentLine(line.substr(Utf8ByteOrderMark.size()), style, state, formatted);
      formatted.insert(0, Utf8ByteOrderMark);
    } else {
      IndentLine(line, style, state, formatted);
    }
    const std::string_view end = in.lastLineEnd();
    if (!outcome.changed && (end != lineEnd || formatted != line)) outcome.changed = true;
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

namespace {

// Shown: a path as the log shows it, below dir when it is there.
std::string Shown(const std::string& dir, const std::string& path) {
  const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

// OwnerChangedLine: the log line for a new file that could not be given the
// old one's owner and group.
std::string OwnerChangedLine(const std::string& name, const struct stat& old, const std::string& path) {
  struct stat now {};
  std::string line = "Owner of " + name + " changed from " + OwnerName(old.st_uid, old.st_gid);
  if (::stat(path.c_str(), &now) == 0) line += " to " + OwnerName(now.st_uid, now.st_gid);
  if ((old.st_mode & (S_ISUID | S_ISGID)) != 0) line += "; its set-user-ID and set-group-ID bits were not kept";
  return line;
}

// PendingFile: one file on its way to its new text. PrepareFile writes its
// temporary file, which stays open and locked; CommitFiles then takes the
// steps that make the new text durable, for many such files at once.
struct PendingFile {
  ProgressSink* log = nullptr;  // where the file's lines go
  FileOutcome outcome;
  std::string name;            // as the log shows it
  std::string temporaryShown;  // the temporary file as the log shows it
  Replacement files;
  struct stat sourceStat {};
  bool sameOwner = true;
  LineWriter writer;
  BackupStep step = BackupStep::Linked;
  bool pending = false;  // written, and neither failed nor placed yet
};

void Fail(PendingFile& file, Error error) {
  file.pending = false;
  file.outcome = Skip(std::move(file.outcome), file.name, std::move(error), *file.log);
}

// PrepareFile: everything up to a complete temporary file (not yet synced,
// but on its way to the disk), with the source's owner and permissions;
// or the file skipped with its reason.
void PrepareFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, FolderNames& names,
                 PendingFile& file) {
  ProgressSink& sink = *file.log;
  file.name = DisplayName(entry, names);
  sink.Append("Processing " + file.name);

  auto path = ProjectEntryPath(dir, entry, &names);
  if (!path) return Fail(file, path.error());
  const std::string& source = path.value();
  file.outcome.sourcePath = source;
  auto target = FinalTarget(source);
  if (!target) return Fail(file, target.error());
  file.files = ReplacementOf(target.value());
  const Replacement& files = file.files;

  if (::stat(files.target.c_str(), &file.sourceStat) != 0) return Fail(file, SystemError("cannot open", source));
  if (!S_ISREG(file.sourceStat.st_mode)) return Fail(file, Error{"cannot open", source, "not a regular file"});
  // Replacing works through the folder, so a file marked read-only would be
  // rewritten all the same: such marks are meant (source control sets them).
  if (IsReadOnly(files.target, file.sourceStat.st_mode)) {
    return Fail(file, Error{"cannot write", source, std::string(ReadOnlyReason)});
  }
  if (Status cleared = ClearLeftovers(files); !cleared) return Fail(file, cleared.error());

  LineReader reader;
  if (Status opened = reader.Open(files.target); !opened) return Fail(file, opened.error());
  // Only this user may read the new text until it has the source's rights:
  // a source that others may not read must not show through its temporary file.
  if (Status created = file.writer.Create(files.temporary, 0600); !created) return Fail(file, created.error());

  WritingSink lines(file.writer, sink);
  const PassOutcome pass = FormatLines(reader, style, lines, &sink);
  reader.Close();
  file.outcome.nestingErrors = pass.nestingErrors;
  file.outcome.changed = pass.changed;
  if (!pass.status) {
    file.writer.Abandon();
    return Fail(file, pass.status.error());
  }
  if (Status flushed = file.writer.StartSync(); !flushed) {
    file.writer.Abandon();
    return Fail(file, flushed.error());
  }
  // Before the sync, so that the rights are on the disk with the text.
  file.sameOwner = file.writer.AdoptOwnerAndMode(file.sourceStat);
  // The log names the temporary file that is really used: beside the file a
  // link points to, that is another folder's.
  file.temporaryShown = files.target == source ? TemporaryName(file.name) : Shown(dir, files.temporary);
  file.pending = true;
}

// CommitFiles makes the prepared temporary files the new texts of their
// sources, in the order that keeps every text on the disk through a power
// cut (format/backup_files.h): every file synced, every backup linked, each
// folder synced, every temporary file renamed over its source, each folder
// synced. A file whose step fails is skipped with its reason and left as it
// was; the others go on. The files are synced on up to jobs threads.
void CommitFiles(const std::vector<PendingFile*>& batch, std::size_t jobs) {
  // On jobs threads: syncs that run together share the file system's
  // journal commits, where one after the other each would wait for its own.
  std::atomic<std::size_t> next{0};
  const auto syncFiles = [&] {
    for (std::size_t i = next++; i < batch.size(); i = next++) {
      PendingFile& file = *batch[i];
      if (!file.pending) continue;
      if (Status synced = file.writer.Sync(); !synced) {
        file.writer.Abandon();
        Fail(file, synced.error());
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < std::min(jobs, batch.size()); ++t) helpers.emplace_back(syncFiles);
    syncFiles();
  }
  for (PendingFile* file : batch) {
    if (!file->pending) continue;
    if (Status kept = LinkBackup(file->files, file->writer, *file->log, "Renaming " + file->name, file->step); !kept) {
      Fail(*file, kept.error());
    }
  }
  // syncFolders: each folder of the files that pass test synced once; a
  // failure goes to every such file of that folder.
  const auto syncFolders = [&batch](auto test, auto failed) {
    std::map<std::string, Status> folders;
    for (PendingFile* file : batch) {
      if (test(*file)) folders.emplace(DirectoryOf(file->files.target), Status());
    }
    for (auto& [folder, status] : folders) status = SyncDirectory(folder);
    for (PendingFile* file : batch) {
      if (!test(*file)) continue;
      if (const Status& status = folders[DirectoryOf(file->files.target)]; !status) failed(*file, status.error());
    }
  };
  // The backups on the disk before any rename that needs them.
  syncFolders([](const PendingFile& file) { return file.pending && file.step == BackupStep::Linked; },
              [](PendingFile& file, const Error& error) {
                RemoveFile(file.files.backup);
                file.writer.Abandon();
                Fail(file, error);
              });
  std::vector<bool> placed(batch.size(), false);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    PendingFile& file = *batch[i];
    if (!file.pending) continue;
    if (Status done = PlaceNewText(file.files, file.writer, *file.log, "Renaming " + file.temporaryShown, file.step);
        !done) {
      Fail(file, done.error());
      continue;
    }
    file.pending = false;
    placed[i] = true;
    file.outcome.formatted = true;
    if (!file.sameOwner) file.log->Append(OwnerChangedLine(file.name, file.sourceStat, file.files.target));
  }
  syncFolders([&](const PendingFile& file) { return file.outcome.formatted && !file.outcome.failed; },
              [](PendingFile& file, const Error& error) {
                // The file is in place; only the durability of its new name is in doubt.
                file.log->Append("Cannot sync the folder of " + file.name + ": " + error.reason);
                file.outcome.failed = true;
                file.outcome.error = error;
              });
}

// FormatOneFile: FormatFile without the busy pointer, which belongs to the
// window's thread. One file, all its steps, its lines straight to sink.
FileOutcome FormatOneFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, ProgressSink& sink,
                          FolderNames& names) {
  PendingFile file;
  file.log = &sink;
  PrepareFile(dir, entry, style, names, file);
  CommitFiles({&file}, 1);
  return std::move(file.outcome);
}

// RecordingSink keeps the log of one file formatted on a worker thread, to be
// replayed in list order on the caller's thread.
class RecordingSink : public ProgressSink {
 public:
  void Open(std::string_view) override {}
  void Append(std::string_view line) override { m_events.emplace_back(line); }
  void Finish() override {}
  void Beep() override { m_events.emplace_back(); }  // an empty event is a beep

  void ReplayInto(ProgressSink& sink) const {
    for (const std::string& event : m_events) {
      if (event.empty()) {
        sink.Beep();
      } else {
        sink.Append(event);
      }
    }
  }

 private:
  std::vector<std::string> m_events;
};

// Batch: a run of consecutive files of the list whose durable steps are
// taken together. afterPrevious: one of its files shares a temporary or
// backup name with a file of the batch before, so none of it may start
// before that batch is done.
struct Batch {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool afterPrevious = false;
};

// Batches cuts the files into batches of at most limits.files files and,
// but for a single larger file, limits.bytes bytes of source; a file that
// shares a temporary or backup name with one of the batch (mainfrm.frm and
// mainfrm.bas both use mainfrm.@$@) starts the next batch.
std::vector<Batch> Batches(const std::string& dir, const std::vector<const ProjectEntry*>& work, BatchLimits limits,
                           FolderNames& names) {
  std::vector<Batch> batches;
  std::set<std::string> current;   // temporary and backup names of the last batch
  std::set<std::string> previous;  // and of the one before it
  std::uintmax_t bytes = 0;
  for (std::size_t i = 0; i < work.size(); ++i) {
    std::vector<std::string> used;  // none: the file fails at once and touches nothing
    std::uintmax_t size = 0;
    if (auto path = ProjectEntryPath(dir, *work[i], &names)) {
      if (auto target = FinalTarget(path.value())) {
        const Replacement files = ReplacementOf(target.value());
        used = {files.temporary, files.backup};
        struct stat info {};
        if (::stat(files.target.c_str(), &info) == 0) size = static_cast<std::uintmax_t>(info.st_size);
      }
    }
    const auto usedIn = [&used](const std::set<std::string>& batch) {
      return std::any_of(used.begin(), used.end(),
                         [&batch](const std::string& name) { return batch.count(name) != 0; });
    };
    const bool full = !batches.empty() && (batches.back().end - batches.back().begin >= limits.files ||
                                           (bytes > 0 && bytes + size > limits.bytes));
    if (batches.empty() || full || usedIn(current)) {
      batches.push_back(Batch{i, i, false});
      previous = std::move(current);
      current.clear();
      bytes = 0;
    }
    if (usedIn(previous)) batches.back().afterPrevious = true;
    batches.back().end = i + 1;
    bytes += size;
    current.insert(used.begin(), used.end());
  }
  return batches;
}

// FormatInBatches formats the files batch by batch: up to jobs worker
// threads write the temporary files of one batch while the caller's thread
// takes the durable steps of the batch before (CommitFiles) and then passes
// its log on, each file's lines in list order, as a run one file after the
// other reads. At most two batches are open at any moment, which bounds the
// open files and the memory whatever the number of files.
template <typename Add>
void FormatInBatches(const std::string& dir, const std::vector<const ProjectEntry*>& work, const FormatStyle& style,
                     std::size_t jobs, BatchLimits limits, ProgressSink& sink, FolderNames& names, Add add) {
  struct Slot {
    RecordingSink log;
    PendingFile file;
  };
  // Two batches open, each file one descriptor, and room for the rest.
  if (rlimit open {}; ::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY) {
    const std::size_t room = open.rlim_cur > 2 * 64 ? static_cast<std::size_t>(open.rlim_cur - 64) / 2 : 1;
    limits.files = std::min(limits.files, room);
  }
  limits.files = std::max<std::size_t>(limits.files, 1);
  const std::vector<Batch> batches = Batches(dir, work, limits, names);
  std::vector<std::unique_ptr<Slot>> slots(work.size());
  std::vector<std::size_t> unprepared(batches.size());
  std::vector<std::size_t> batchOf(work.size());
  std::deque<std::size_t> queue;
  bool stopping = false;
  std::mutex mutex;
  std::condition_variable changed;

  auto worker = [&] {
    while (true) {
      std::size_t i = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopping || !queue.empty(); });
        if (queue.empty()) return;
        i = queue.front();
        queue.pop_front();
      }
      PrepareFile(dir, *work[i], style, names, slots[i]->file);
      const std::lock_guard lock(mutex);
      --unprepared[batchOf[i]];
      changed.notify_all();
    }
  };
  auto start = [&](std::size_t b) {
    const std::lock_guard lock(mutex);
    for (std::size_t i = batches[b].begin; i < batches[b].end; ++i) {
      slots[i] = std::make_unique<Slot>();
      slots[i]->file.log = &slots[i]->log;
      batchOf[i] = b;
      queue.push_back(i);
    }
    unprepared[b] = batches[b].end - batches[b].begin;
    changed.notify_all();
  };

  BusyPointer busy;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < std::min(jobs, work.size()); ++t) threads.emplace_back(worker);
  if (!batches.empty()) start(0);
  for (std::size_t b = 0; b < batches.size(); ++b) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return unprepared[b] == 0; });
    }
    const bool next = b + 1 < batches.size();
    if (next && !batches[b + 1].afterPrevious) start(b + 1);
    std::vector<PendingFile*> files;
    for (std::size_t i = batches[b].begin; i < batches[b].end; ++i) files.push_back(&slots[i]->file);
    CommitFiles(files, jobs);
    if (next && batches[b + 1].afterPrevious) start(b + 1);
    for (std::size_t i = batches[b].begin; i < batches[b].end; ++i) {
      slots[i]->log.ReplayInto(sink);
      add(slots[i]->file.outcome);
      slots[i].reset();
    }
  }
  {
    const std::lock_guard lock(mutex);
    stopping = true;
    changed.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

FileOutcome FormatFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, ProgressSink& sink,
                       FolderNames* names) {
  BusyPointer busy;
  FolderNames once;
  return FormatOneFile(dir, entry, style, sink, names != nullptr ? *names : once);
}

FileOutcome PreviewFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, FormattedLineSink& sink,
                        FolderNames* names) {
  FileOutcome outcome;
  auto path = ProjectEntryPath(dir, entry, names);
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
  const PassOutcome pass = FormatLines(reader, style, sink);
  outcome.nestingErrors = pass.nestingErrors;
  outcome.changed = pass.changed;
  if (!pass.status) {
    outcome.failed = true;
    outcome.error = pass.status.error();
  }
  return outcome;
}

std::vector<bool> DistinctSelection(const std::string& dir, const std::vector<ProjectEntry>& entries,
                                    const std::vector<bool>& selected, FolderNames* names) {
  std::vector<bool> distinct(entries.size(), false);
  std::set<std::pair<dev_t, ino_t>> files;
  std::set<std::string> unfound;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i >= selected.size() || !selected[i]) continue;
    struct stat st {};
    if (auto path = ProjectEntryPath(dir, entries[i], names); path && ::stat(path.value().c_str(), &st) == 0) {
      distinct[i] = files.insert({st.st_dev, st.st_ino}).second;
    } else {
      // Told apart by the listed name (its bytes, not its decoding).
      const int codePage = names != nullptr ? names->codePage() : DefaultCodePage;
      auto listed = ListedFileName(entries[i]);
      const std::string name = EntryRelativePath(listed ? listed.value() : entries[i], codePage);
      distinct[i] = unfound.insert(ToLowerAsciiIn(name, codePage)).second;
    }
  }
  return distinct;
}

int DefaultJobs() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

RunSummary FormatSelected(const std::string& dir, const std::vector<ProjectEntry>& entries,
                          const std::vector<bool>& selected, const FormatStyle& style, ProgressSink& sink,
                          MessageService& messages, int jobs, FolderNames* names, BatchLimits limits) {
  RunSummary summary;
  if (const std::string_view refusal = FormatRefusal(entries, selected); !refusal.empty()) {
    messages.Refuse(refusal);
    return summary;
  }

  summary.ran = true;
  sink.Open(FormatProgressCaption);
  FolderNames once;
  FolderNames& folders = names != nullptr ? *names : once;
  if (Status cleaned = CleanUpLeftovers(dir, entries, folders, sink); !cleaned) {
    sink.Append(DeleteFailureLine(cleaned.error()));
    summary.errors.push_back(cleaned.error());
  }

  // Told apart before any file is replaced, since formatting gives a file a
  // new inode.
  const std::vector<bool> distinct = DistinctSelection(dir, entries, selected, &folders);
  std::vector<const ProjectEntry*> work;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (distinct[i]) work.push_back(&entries[i]);
  }
  auto add = [&summary](const FileOutcome& outcome) {
    summary.nestingErrors += outcome.nestingErrors;
    if (outcome.nestingErrors > 0) ++summary.filesWithNestingErrors;
    if (outcome.failed) {
      ++summary.failed;
      summary.errors.push_back(outcome.error);
    } else if (outcome.formatted) {
      ++summary.formatted;
    }
  };
  if (jobs > 1 && work.size() > 1) {
    FormatInBatches(dir, work, style, static_cast<std::size_t>(jobs), limits, sink, folders, add);
  } else {
    for (const ProjectEntry* entry : work) add(FormatFile(dir, *entry, style, sink, &folders));
  }
  sink.Append(CompletedLine);
  sink.Finish();
  return summary;
}

}  // namespace lw
