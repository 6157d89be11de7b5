#include "format/format_run.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "common/busy_pointer.h"
#include "common/text.h"
#include "format/indent_line.h"
#include "platform/fault_point.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "platform/line_reader.h"
#include "platform/line_writer.h"

namespace lw {
namespace {

// WritingSink writes every formatted line to the temporary file and reports
// nesting errors to the progress log.
class WritingSink : public FormattedLineSink {
 public:
  WritingSink(LineWriter& writer, ProgressSink& progress, std::string_view name)
      : m_writer(writer), m_progress(progress), m_name(name) {}

  void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
    m_writer.WriteLine(formatted);
  }
  void NestingError(std::size_t number) override {
    m_progress.Beep();
    m_progress.Append(NestingErrorText(m_name, number));
  }

 private:
  LineWriter& m_writer;
  ProgressSink& m_progress;
  std::string_view m_name;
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

}  // namespace

std::string NestingErrorText(std::string_view name, std::size_t line) {
  std::string text(NestingErrorLine);
  text += " (";
  text += name;
  text += ':';
  text += std::to_string(line);
  text += ')';
  return text;
}

std::optional<std::string_view> MarkedFirstLine(std::string_view line) {
  const std::size_t text = line.find_first_not_of(" \t");
  if (text == std::string_view::npos || !line.substr(text).starts_with(Utf8ByteOrderMark)) return std::nullopt;
  return line.substr(text + Utf8ByteOrderMark.size());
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
    if (const auto marked = outcome.lines == 1 ? MarkedFirstLine(line) : std::nullopt; marked) {
      // The mark stays first (blanks before it go, as any indent does); the
      // keyword after it is what counts.
      IndentLine(*marked, style, state, formatted);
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

// OwnerChangedLine: the log line for a new file that could not be given the
// old one's owner and group.
std::string OwnerChangedLine(const std::string& name, const struct stat& old, const Replacement& files) {
  struct stat now {};
  std::string line = "Owner of " + name + " changed from " + OwnerName(old.st_uid, old.st_gid);
  if (StatAt(*files.folder, files.target, now)) line += " to " + OwnerName(now.st_uid, now.st_gid);
  if ((old.st_mode & (S_ISUID | S_ISGID)) != 0) line += "; its set-user-ID and set-group-ID bits were not kept";
  return line;
}

// WorkItem: one distinct file of the run, as it was found once, and the
// names it is replaced through (none when it was not found); the folder of
// its project and the style it is formatted in; run: which of the runs of
// FormatProjects it belongs to (0 in a run of its own).
struct WorkItem {
  const SelectedFile* selected = nullptr;
  std::optional<Replacement> names;
  const std::string* dir = nullptr;
  const FormatStyle* style = nullptr;
  std::size_t run = 0;
};

WorkItem WorkItemOf(const SelectedFile& selected, const std::string& dir, const FormatStyle& style,
                    std::size_t run = 0) {
  WorkItem item{&selected, std::nullopt, &dir, &style, run};
  if (selected.file) item.names = ReplacementOf(selected.file.value());
  return item;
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
// or the file skipped with its reason. Every step on the file is taken in
// the held folder where the run found it.
void PrepareFile(const WorkItem& item, const CommandBackups* written, PendingFile& file) {
  const std::string& dir = *item.dir;
  const FormatStyle& style = *item.style;
  ProgressSink& sink = *file.log;
  file.name = item.selected->shown;
  sink.Append("Processing " + file.name);

  const Result<EntryFile>& found = item.selected->file;
  if (!found) return Fail(file, found.error());
  const EntryFile& source = found.value();
  file.outcome.sourcePath = source.path;
  file.files = *item.names;
  Replacement& files = file.files;

  if (!S_ISREG(source.info.st_mode)) return Fail(file, Error{"cannot open", source.path, "not a regular file"});
  // Replacing works through the folder, so a file marked read-only would be
  // rewritten all the same: such marks are meant (source control sets them).
  if (IsReadOnlyAt(*files.folder, files.target, source.info.st_mode)) {
    return Fail(file, Error{"cannot write", source.path, std::string(ReadOnlyReason)});
  }
  if (Status cleared = ClearLeftovers(files, written); !cleared) return Fail(file, cleared.error());

  RacePoint("found");
  auto opened = OpenEntryFile(source, &file.sourceStat);
  if (!opened) return Fail(file, opened.error());
  LineReader reader;
  reader.Adopt(opened.value(), source.Target());
  // Only this user may read the new text until it has the source's rights:
  // a source that others may not read must not show through its temporary file.
  if (Status created = file.writer.Create(files.folder, files.temporary, 0600); !created) {
    return Fail(file, created.error());
  }

  WritingSink lines(file.writer, sink, file.name);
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
  file.temporaryShown = LeftoverShown(dir, file.name, source, true);
  file.pending = true;
}

// SyncTexts makes the new text of every file of the batch durable, on
// threads of their own whatever the jobs: syncs that run together share the
// file system's journal commits, where one after the other each would wait
// for its own, and they wait for the disk, not the processor.
void SyncTexts(const std::vector<PendingFile*>& batch) {
  constexpr std::size_t SyncThreads = 16;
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
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < std::min(SyncThreads, batch.size()); ++t) helpers.emplace_back(syncFiles);
  syncFiles();
}

// LinkBackups makes the old text of every file of the batch its backup.
void LinkBackups(const std::vector<PendingFile*>& batch) {
  for (PendingFile* file : batch) {
    if (!file->pending) continue;
    RacePoint("written");
    if (Status kept = LinkBackup(file->files, file->writer, *file->log, "Renaming " + file->name, file->step); !kept) {
      Fail(*file, kept.error());
    }
  }
}

// SyncFoldersOf syncs each folder of the files of the batch that pass test
// once; a failure goes to every such file of that folder (failed).
template <typename Test, typename Failed>
void SyncFoldersOf(const std::vector<PendingFile*>& batch, Test test, Failed failed) {
  std::map<FileId, std::pair<HeldFolderPtr, Status>> folders;
  for (PendingFile* file : batch) {
    if (test(*file)) folders.emplace(file->files.folder->id(), std::pair(file->files.folder, Status()));
  }
  for (auto& [id, folder] : folders) folder.second = SyncFolder(*folder.first);
  for (PendingFile* file : batch) {
    if (!test(*file)) continue;
    if (const Status& status = folders[file->files.folder->id()].second; !status) failed(*file, status.error());
  }
}

// PlaceTexts renames every new text of the batch over its source; written
// gets the backups made.
void PlaceTexts(const std::vector<PendingFile*>& batch, CommandBackups& written) {
  for (PendingFile* file : batch) {
    if (!file->pending) continue;
    RacePoint("linked");
    if (Status done = PlaceNewText(file->files, file->writer, *file->log, "Renaming " + file->temporaryShown, file->step);
        !done) {
      Fail(*file, done.error());
      continue;
    }
    file->pending = false;
    file->outcome.formatted = true;
    // The backup made is the file that was read, linked or renamed.
    if (file->step != BackupStep::Kept) written.Add(file->files.source);
    if (!file->sameOwner) file->log->Append(OwnerChangedLine(file->name, file->sourceStat, file->files));
  }
}

// CommitFiles makes the prepared temporary files the new texts of their
// sources, in the order that keeps every text on the disk through a power
// cut (format/backup_files.h): every file synced, every backup linked, each
// folder synced, every temporary file renamed over its source, each folder
// synced. A file whose step fails is skipped with its reason and left as it
// was; the others go on.
void CommitFiles(const std::vector<PendingFile*>& batch, CommandBackups& written) {
  SyncTexts(batch);
  LinkBackups(batch);
  // The backups on the disk before any rename that needs them.
  SyncFoldersOf(
      batch, [](const PendingFile& file) { return file.pending && file.step == BackupStep::Linked; },
      [](PendingFile& file, const Error& error) {
        RemoveAt(*file.files.folder, file.files.backup);
        file.writer.Abandon();
        Fail(file, error);
      });
  PlaceTexts(batch, written);
  SyncFoldersOf(
      batch, [](const PendingFile& file) { return file.outcome.formatted && !file.outcome.failed; },
      [](PendingFile& file, const Error& error) {
        // The file is in place; only the durability of its new name is in doubt.
        file.log->Append("Cannot sync the folder of " + file.name + ": " + error.reason);
        file.outcome.failed = true;
        file.outcome.error = error;
      });
}

// FormatOneFile: FormatFile without the busy pointer, which belongs to the
// window's thread. One file, all its steps, its lines straight to sink.
FileOutcome FormatOneFile(const WorkItem& item, ProgressSink& sink, CommandBackups& written) {
  PendingFile file;
  file.log = &sink;
  PrepareFile(item, &written, file);
  CommitFiles({&file}, written);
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

// NamesUsed: the temporary and backup names of the item, as names of its
// folder whichever path reached it; none for a file that fails at once and
// touches nothing.
std::vector<std::string> NamesUsed(const WorkItem& item) {
  if (!item.names) return {};
  const Replacement& names = *item.names;
  const std::string folder =
      std::to_string(names.folder->id().device) + ':' + std::to_string(names.folder->id().inode) + '/';
  return {folder + names.temporary, folder + names.backup};
}

// Batches cuts the files into batches of at most limits.files files and,
// but for a single larger file, limits.bytes bytes of source; a file that
// shares a temporary or backup name with one of the batch (mainfrm.frm and
// mainfrm.bas both use mainfrm.@$@) starts the next batch.
std::vector<Batch> Batches(const std::vector<WorkItem>& work, BatchLimits limits) {
  std::vector<Batch> batches;
  std::set<std::string> current;   // temporary and backup names of the last batch
  std::set<std::string> previous;  // and of the one before it
  std::uintmax_t bytes = 0;
  for (std::size_t i = 0; i < work.size(); ++i) {
    const std::vector<std::string> used = NamesUsed(work[i]);
    const std::uintmax_t size =
        work[i].names ? static_cast<std::uintmax_t>(work[i].selected->file.value().info.st_size) : 0;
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

// WithinOpenFiles: limits, with no more files to a batch than the process
// may hold open: two batches open, each file one descriptor, the folders
// held for the run one each, and room for the rest.
BatchLimits WithinOpenFiles(const std::vector<WorkItem>& work, BatchLimits limits) {
  std::set<FileId> folders;
  for (const WorkItem& item : work) {
    if (item.names) folders.insert(item.names->folder->id());
  }
  if (rlimit open {}; ::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY) {
    const std::size_t reserved = 64 + folders.size();
    const std::size_t room = open.rlim_cur > 2 * reserved ? static_cast<std::size_t>(open.rlim_cur - reserved) / 2 : 1;
    limits.files = std::min(limits.files, room);
  }
  limits.files = std::max<std::size_t>(limits.files, 1);
  return limits;
}

// BatchWorkers: the worker threads that write the temporary files of the
// batches the caller's thread starts, and the files they write. The caller
// starts a batch, waits for all its files (Prepared), takes their durable
// steps and then passes them on (Finish), which frees them.
class BatchWorkers {
 public:
  BatchWorkers(const std::vector<WorkItem>& work, const std::vector<Batch>& batches, const CommandBackups& written,
               std::size_t jobs)
      : m_work(work), m_batches(batches), m_written(written),
        m_slots(work.size()), m_unprepared(batches.size()) {
    for (std::size_t t = 0; t < std::min(jobs, work.size()); ++t) m_threads.emplace_back([this] { Work(); });
  }
  BatchWorkers(const BatchWorkers&) = delete;
  BatchWorkers& operator=(const BatchWorkers&) = delete;

  ~BatchWorkers() {
    {
      const std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads) thread.join();
  }

  // Start queues the files of batch b for the workers.
  void Start(std::size_t b) {
    {
      const std::lock_guard lock(m_mutex);
      for (std::size_t i = m_batches[b].begin; i < m_batches[b].end; ++i) {
        m_slots[i] = std::make_unique<Slot>();
        m_slots[i]->file.log = &m_slots[i]->log;
        m_slots[i]->batch = b;
        m_queue.push_back(i);
      }
      m_unprepared[b] = m_batches[b].end - m_batches[b].begin;
    }
    m_queued.notify_all();
  }

  // Prepared waits until every file of batch b is written or skipped.
  std::vector<PendingFile*> Prepared(std::size_t b) {
    std::unique_lock lock(m_mutex);
    m_prepared.wait(lock, [&] { return m_unprepared[b] == 0; });
    std::vector<PendingFile*> files;
    for (std::size_t i = m_batches[b].begin; i < m_batches[b].end; ++i) files.push_back(&m_slots[i]->file);
    return files;
  }

  // Finish passes on every file of batch b, in list order, to done (its
  // index, log and outcome), and frees the files.
  template <typename Done>
  void Finish(std::size_t b, Done& done) {
    for (std::size_t i = m_batches[b].begin; i < m_batches[b].end; ++i) {
      done(i, m_slots[i]->log, m_slots[i]->file.outcome);
      m_slots[i].reset();
    }
  }

 private:
  struct Slot {
    RecordingSink log;
    PendingFile file;
    std::size_t batch = 0;
  };

  // Work: a worker's loop, one queued file after the other until stopped.
  void Work() {
    while (true) {
      std::size_t i = 0;
      Slot* slot = nullptr;
      {
        std::unique_lock lock(m_mutex);
        m_queued.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) return;
        i = m_queue.front();
        m_queue.pop_front();
        slot = m_slots[i].get();
      }
      PrepareFile(m_work[i], &m_written, slot->file);
      bool batchDone = false;
      {
        const std::lock_guard lock(m_mutex);
        batchDone = --m_unprepared[slot->batch] == 0;
      }
      if (batchDone) m_prepared.notify_one();
    }
  }

  const std::vector<WorkItem>& m_work;
  const std::vector<Batch>& m_batches;
  const CommandBackups& m_written;
  std::vector<std::unique_ptr<Slot>> m_slots;
  std::vector<std::size_t> m_unprepared;  // of each batch started, the files not yet prepared
  std::deque<std::size_t> m_queue;
  bool m_stopping = false;
  std::mutex m_mutex;
  std::condition_variable m_queued;    // for the workers: a file queued, or stopping
  std::condition_variable m_prepared;  // for the caller: a batch prepared
  std::vector<std::thread> m_threads;
};

// FormatInBatches formats the files batch by batch: up to jobs worker
// threads write the temporary files of one batch while the caller's thread
// takes the durable steps of the batch before (CommitFiles) and then passes
// each of its files on to done (index, log, outcome) in list order, as a run
// one file after the other has them. At most two batches are open at any
// moment, which bounds the open files and the memory whatever the number of
// files.
template <typename Done>
void FormatInBatches(const std::vector<WorkItem>& work, std::size_t jobs, BatchLimits limits, CommandBackups& written,
                     Done done) {
  const std::vector<Batch> batches = Batches(work, WithinOpenFiles(work, limits));
  if (batches.empty()) return;
  BusyPointer busy;
  BatchWorkers workers(work, batches, written, jobs);
  workers.Start(0);
  for (std::size_t b = 0; b < batches.size(); ++b) {
    const std::vector<PendingFile*> files = workers.Prepared(b);
    const bool next = b + 1 < batches.size();
    if (next && !batches[b + 1].afterPrevious) workers.Start(b + 1);
    CommitFiles(files, written);
    if (next && batches[b + 1].afterPrevious) workers.Start(b + 1);
    workers.Finish(b, done);
  }
}

// UnfoundKey: what tells the files of entries apart that cannot be found:
// the listed name's bytes, letter case ignored, not its decoding.
std::string UnfoundKey(const ProjectEntry& entry, int codePage) {
  auto listed = ListedFileName(entry);
  return ToLowerAsciiIn(EntryRelativePath(listed ? listed.value() : entry, codePage), codePage);
}

}  // namespace

namespace {

// SelectedOne: the SelectedFile of a run of entry alone.
SelectedFile SelectedOne(ProjectFolders& folders, const ProjectEntry& entry) {
  Result<EntryFile> file = FindEntryFile(folders, entry);
  std::string shown = ShownListed(entry, file, folders.names());
  return SelectedFile{0, std::move(shown), std::move(file)};
}

}  // namespace

std::vector<SelectedFile> SelectedFiles(ProjectFolders& folders, const std::vector<ProjectEntry>& entries,
                                        const std::vector<bool>& selected) {
  FolderNames& names = folders.names();
  std::vector<SelectedFile> files;
  std::set<FileId> found;
  std::set<std::string> unfound;
  for (std::size_t i = 0; i < entries.size() && i < selected.size(); ++i) {
    if (!selected[i]) continue;
    Result<EntryFile> file = FindEntryFile(folders, entries[i]);
    const bool distinct = file ? found.insert(file.value().Id()).second
                               : unfound.insert(UnfoundKey(entries[i], names.codePage())).second;
    if (distinct) files.push_back(SelectedFile{i, ShownListed(entries[i], file, names), std::move(file)});
  }
  return files;
}

FileOutcome FormatFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, ProgressSink& sink,
                       FolderNames* names, CommandBackups* written) {
  BusyPointer busy;
  FolderNames once;
  FolderNames& folderNames = names != nullptr ? *names : once;
  ProjectFolders folders(dir, folderNames);
  CommandBackups ownBackups;
  const SelectedFile selected = SelectedOne(folders, entry);
  return FormatOneFile(WorkItemOf(selected, dir, style), sink, written != nullptr ? *written : ownBackups);
}

FileOutcome PreviewFile(const SelectedFile& file, const FormatStyle& style, FormattedLineSink& sink) {
  FileOutcome outcome;
  const auto fail = [&outcome](Error error) {
    outcome.failed = true;
    outcome.error = std::move(error);
    return outcome;
  };
  if (!file.file) return fail(file.file.error());
  const EntryFile& found = file.file.value();
  outcome.sourcePath = found.path;
  auto opened = OpenEntryFile(found);
  if (!opened) return fail(opened.error());
  LineReader reader;
  reader.Adopt(opened.value(), found.Target());
  const PassOutcome pass = FormatLines(reader, style, sink);
  outcome.nestingErrors = pass.nestingErrors;
  outcome.changed = pass.changed;
  if (!pass.status) return fail(pass.status.error());
  return outcome;
}

FileOutcome PreviewFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, FormattedLineSink& sink,
                        FolderNames* names) {
  FolderNames once;
  FolderNames& folderNames = names != nullptr ? *names : once;
  ProjectFolders folders(dir, folderNames);
  return PreviewFile(SelectedOne(folders, entry), style, sink);
}

std::vector<bool> DistinctSelection(const std::string& dir, const std::vector<ProjectEntry>& entries,
                                    const std::vector<bool>& selected, FolderNames* names) {
  FolderNames once;
  ProjectFolders folders(dir, names != nullptr ? *names : once);
  std::vector<bool> distinct(entries.size(), false);
  for (const SelectedFile& file : SelectedFiles(folders, entries, selected)) distinct[file.index] = true;
  return distinct;
}

int DefaultJobs() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

namespace {

// AddOutcome counts the outcome of one file into summary.
void AddOutcome(RunSummary& summary, const FileOutcome& outcome) {
  summary.nestingErrors += outcome.nestingErrors;
  if (outcome.nestingErrors > 0) ++summary.filesWithNestingErrors;
  if (outcome.failed) {
    ++summary.failed;
    summary.errors.push_back(outcome.error);
  } else if (outcome.formatted) {
    ++summary.formatted;
  }
}

// CountingSink passes every event on to sink and counts them.
class CountingSink : public ProgressSink {
 public:
  explicit CountingSink(ProgressSink& sink) : m_sink(sink) {}
  void Open(std::string_view caption) override { m_sink.Open(caption); }
  void Append(std::string_view line) override {
    ++events;
    m_sink.Append(line);
  }
  void Finish() override { m_sink.Finish(); }
  void Beep() override {
    ++events;
    m_sink.Beep();
  }
  std::size_t events = 0;

 private:
  ProgressSink& m_sink;
};

// ProjectFiles: the files of one run of FormatProjects as found, kept while
// their work items point to them.
struct ProjectFiles {
  ProjectFiles(const std::string& dir, FolderNames& names) : folders(dir, names) {}
  ProjectFolders folders;
  std::vector<SelectedFile> files;
};

}  // namespace

RunSummary FormatSelected(const std::string& dir, const std::vector<ProjectEntry>& entries,
                          const std::vector<bool>& selected, const FormatStyle& style, ProgressSink& sink,
                          MessageService& messages, int jobs, FolderNames* names, BatchLimits limits,
                          CommandBackups* written) {
  RunSummary summary;
  if (const std::string_view refusal = FormatRefusal(entries, selected); !refusal.empty()) {
    messages.Refuse(refusal);
    return summary;
  }

  summary.ran = true;
  sink.Open(FormatProgressCaption);
  FolderNames once;
  ProjectFolders folders(dir, names != nullptr ? *names : once);
  CommandBackups ownBackups;
  CommandBackups& backups = written != nullptr ? *written : ownBackups;
  RestoreMissingSources(folders, entries, sink);

  // Each file found once, and told apart before any file is replaced, since
  // formatting gives a file a new inode.
  const std::vector<SelectedFile> files = SelectedFiles(folders, entries, selected);
  std::vector<WorkItem> work;
  work.reserve(files.size());
  for (const SelectedFile& file : files) work.push_back(WorkItemOf(file, dir, style));
  if (jobs > 1 && work.size() > 1) {
    FormatInBatches(work, static_cast<std::size_t>(jobs), limits, backups,
                    [&](std::size_t, const RecordingSink& log, const FileOutcome& outcome) {
                      log.ReplayInto(sink);
                      AddOutcome(summary, outcome);
                    });
  } else {
    for (const WorkItem& item : work) {
      BusyPointer busy;
      AddOutcome(summary, FormatOneFile(item, sink, backups));
    }
  }
  sink.Append(CompletedLine);
  sink.Finish();
  return summary;
}

void FormatProjects(std::vector<ProjectRun>& runs, int jobs, FolderNames& names, CommandBackups& written,
                    const std::function<void(std::size_t)>& done, BatchLimits limits) {
  // The files of the runs on their way, their work items in run order, and
  // the files by identity.
  std::vector<std::unique_ptr<ProjectFiles>> found;
  std::vector<WorkItem> work;
  std::set<FileId> ids;
  std::vector<std::size_t> remaining(runs.size(), 0);  // of each run, the files not yet done
  std::size_t reported = 0;                            // the runs passed to done

  // Report: each run from the first not yet reported that is complete (all
  // files done, or refused) is finished and passed to done, in order.
  const auto report = [&](std::size_t upTo) {
    for (; reported < upTo && remaining[reported] == 0; ++reported) {
      ProjectRun& run = runs[reported];
      if (run.summary.ran) {
        run.sink->Append(CompletedLine);
        run.sink->Finish();
      }
      if (done) done(reported);
    }
  };
  // Drain: the open runs formatted together, through one pipeline of batches.
  const auto drain = [&](std::size_t upTo) {
    FormatInBatches(work, static_cast<std::size_t>(std::max(jobs, 1)), limits, written,
                    [&](std::size_t i, const RecordingSink& log, const FileOutcome& outcome) {
                      ProjectRun& run = runs[work[i].run];
                      log.ReplayInto(*run.sink);
                      AddOutcome(run.summary, outcome);
                      --remaining[work[i].run];
                      report(upTo);
                    });
    report(upTo);
    found.clear();
    work.clear();
    ids.clear();
  };

  for (std::size_t k = 0; k < runs.size(); ++k) {
    ProjectRun& run = runs[k];
    run.summary = RunSummary{};
    if (const std::string_view refusal = FormatRefusal(*run.entries, *run.selected); !refusal.empty()) {
      run.messages->Refuse(refusal);
      report(k + 1);
      continue;
    }
    // A run that shares a file with an open one (the same file on disk, as a
    // group's projects share modules) starts after they are done, as it would
    // one after the other: it finds that file as their formatting left it and
    // keeps the backup they made.
    auto files = std::make_unique<ProjectFiles>(run.dir, names);
    files->files = SelectedFiles(files->folders, *run.entries, *run.selected);
    const bool shares = std::any_of(files->files.begin(), files->files.end(), [&ids](const SelectedFile& file) {
      return file.file && ids.count(file.file.value().Id()) != 0;
    });
    if (shares) drain(k);
    run.summary.ran = true;
    run.sink->Open(FormatProgressCaption);
    CountingSink restored(*run.sink);
    RestoreMissingSources(files->folders, *run.entries, restored);
    // Found again where the files may have changed since.
    if (shares || restored.events != 0) files->files = SelectedFiles(files->folders, *run.entries, *run.selected);
    for (const SelectedFile& file : files->files) {
      if (file.file) ids.insert(file.file.value().Id());
      work.push_back(WorkItemOf(file, run.dir, run.style, k));
    }
    remaining[k] = files->files.size();
    found.push_back(std::move(files));
    report(k + 1);
  }
  drain(runs.size());
}

}  // namespace lw
