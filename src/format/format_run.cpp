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
#include "format/durable_steps.h"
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
  void KeptLine(std::size_t, std::string_view original, std::string_view originalEnd) override {
    m_writer.Write(original);
    m_writer.Write(originalEnd);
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
                        std::string_view lineEnd, const LineRanges* only) {
  PassOutcome outcome;
  IndentState state;
  BlockTracker blocks;
  KeptLines kept(only);
  std::string formatted;
  std::string_view line;
  const auto report = [&](NestingFault fault) {
    ++outcome.nestingErrors;
    sink.NestingErrorFound(fault);
    outcome.nestingFaults.push_back(std::move(fault));
  };
  while (true) {
    if (pump != nullptr) pump->Pump();
    if (!in.Next(line)) break;
    ++outcome.lines;
    const NestingLevel before = state.level;
    const bool continued = state.engine.continuation.continues;
    if (const auto marked = outcome.lines == 1 ? MarkedFirstLine(line) : std::nullopt; marked) {
      // The mark stays first (blanks before it go, as any indent does); the
      // keyword after it is what counts.
      IndentLine(*marked, style, state, formatted);
      formatted.insert(0, Utf8ByteOrderMark);
    } else {
      IndentLine(line, style, state, formatted);
    }
    const std::string_view end = in.lastLineEnd();
    if (kept.Keep(outcome.lines, state.split)) {
      sink.KeptLine(outcome.lines, line, end);
    } else {
      if (!outcome.changed && (end != lineEnd || formatted != line)) {
        outcome.changed = true;
        outcome.firstChange = outcome.lines;
      }
      sink.Line(outcome.lines, line, end, formatted);
    }
    NestingFault fault;
    if (blocks.Follow(outcome.lines, state.split, continued, before, state.level, fault)) {
      report(std::move(fault));
      state.level = 0;
    }
  }
  outcome.status = in.status();
  if (outcome.status.ok() && state.level != 0) {
    // The file ends with blocks still open: reported at its last line.
    report(blocks.Unclosed(outcome.lines, state.level));
  }
  return outcome;
}

namespace {

// WorkItem: one distinct file of the run, as it was found once, and the
// names it is replaced through (none when it was not found); the folder of
// its project and the style it is formatted in; run: which of the runs of
// FormatProjects it belongs to (0 in a run of its own); only: the line
// ranges to format (null: all).
struct WorkItem {
  const SelectedFile* selected = nullptr;
  std::optional<Replacement> names;
  const std::string* dir = nullptr;
  const FormatStyle* style = nullptr;
  std::size_t run = 0;
  const LineRanges* only = nullptr;
};

WorkItem WorkItemOf(const SelectedFile& selected, const std::string& dir, const FormatStyle& style,
                    std::size_t run = 0, const LineRanges* only = nullptr) {
  WorkItem item{&selected, std::nullopt, &dir, &style, run, only};
  if (selected.file) item.names = ReplacementOf(selected.file.value());
  return item;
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
  if (!found) return FailPending(file, found.error());
  const EntryFile& source = found.value();
  file.outcome.sourcePath = source.path;
  file.files = *item.names;
  Replacement& files = file.files;

  if (!S_ISREG(source.info.st_mode)) return FailPending(file, Error{"cannot open", source.path, "not a regular file"});
  // Replacing works through the folder, so a file marked read-only would be
  // rewritten all the same: such marks are meant (source control sets them).
  if (IsReadOnlyAt(*files.folder, files.target, source.info.st_mode)) {
    return FailPending(file, Error{"cannot write", source.path, std::string(ReadOnlyReason)});
  }
  if (Status cleared = ClearLeftovers(files, written); !cleared) return FailPending(file, cleared.error());

  RacePoint("found");
  auto opened = OpenEntryFile(source, &file.sourceStat);
  if (!opened) return FailPending(file, opened.error());
  LineReader reader;
  reader.Adopt(opened.value(), source.Target());
  // Only this user may read the new text until it has the source's rights:
  // a source that others may not read must not show through its temporary file.
  if (Status created = file.writer.Create(files.folder, files.temporary, 0600); !created) {
    return FailPending(file, created.error());
  }

  WritingSink lines(file.writer, sink, file.name);
  const PassOutcome pass = FormatLines(reader, style, lines, &sink, CrLf, item.only);
  reader.Close();
  file.outcome.nestingErrors = pass.nestingErrors;
  file.outcome.nestingFaults = pass.nestingFaults;
  file.outcome.changed = pass.changed;
  file.outcome.firstChange = pass.firstChange;
  if (!pass.status) {
    file.writer.Abandon();
    return FailPending(file, pass.status.error());
  }
  // Where the file system is synced as a whole, its sync writes the batch's
  // files in one sweep; a start of each would send each to the disk alone.
  file.wholeSync = SyncsWholeFileSystem(*files.folder);
  if (Status flushed = file.wholeSync ? file.writer.Finish() : file.writer.StartSync(); !flushed) {
    file.writer.Abandon();
    return FailPending(file, flushed.error());
  }
  // Before the sync, so that the rights are on the disk with the text.
  file.sameOwner = file.writer.AdoptOwnerAndMode(file.sourceStat);
  // The log names the temporary file that is really used: beside the file a
  // link points to, that is another folder's.
  file.temporaryShown = LeftoverShown(dir, file.name, source, true);
  file.pending = true;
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

// BatchesAhead: how many batches the workers may write beyond the one whose
// steps are being taken: two, so that they have work while a sync waits for
// the disk. BatchesOpen: all the batches open at once, these and the two in
// the commit pipeline (format/durable_steps.h).
constexpr std::size_t BatchesAhead = 2;
constexpr std::size_t BatchesOpen = 1 + BatchesAhead + 2;

// WithinOpenFiles: limits, with no more files to a batch than the process
// may hold open: the batches open at once, each file one descriptor, the
// folders held for the run one each, and room for the rest.
BatchLimits WithinOpenFiles(const std::vector<WorkItem>& work, BatchLimits limits) {
  std::set<FileId> folders;
  for (const WorkItem& item : work) {
    if (item.names) folders.insert(item.names->folder->id());
  }
  if (rlimit limit {}; ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const std::size_t reserved = 64 + folders.size();
    const std::size_t room =
        limit.rlim_cur > 2 * reserved ? static_cast<std::size_t>(limit.rlim_cur - reserved) / BatchesOpen : 1;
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
    const std::vector<std::size_t> order = AcrossFolders(b);
    {
      const std::lock_guard lock(m_mutex);
      for (const std::size_t i : order) {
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

  // AcrossFolders: the files of batch b in the order the workers take them:
  // one of each folder in turn. Workers on files of one folder wait for each
  // other, as each new file and each look for a name locks the folder.
  std::vector<std::size_t> AcrossFolders(std::size_t b) const {
    std::map<FileId, std::vector<std::size_t>> byFolder;
    for (std::size_t i = m_batches[b].begin; i < m_batches[b].end; ++i) {
      byFolder[m_work[i].names ? m_work[i].names->folder->id() : FileId{}].push_back(i);
    }
    std::vector<std::size_t> order;
    order.reserve(m_batches[b].end - m_batches[b].begin);
    for (std::size_t round = 0; order.size() < order.capacity(); ++round) {
      for (const auto& [folder, files] : byFolder) {
        if (round < files.size()) order.push_back(files[round]);
      }
    }
    return order;
  }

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
// threads write the temporary files of the next batches while the caller's
// thread takes the durable steps of those before (CommitPipeline) and then
// passes each file of a batch done on to done (index, log, outcome) in list
// order, as a run one file after the other has them. At most BatchesOpen
// batches are open at any moment, which bounds the open files and the
// memory whatever the number of files.
template <typename Done>
void FormatInBatches(const std::vector<WorkItem>& work, std::size_t jobs, BatchLimits limits, CommandBackups& written,
                     Done done) {
  const std::vector<Batch> batches = Batches(work, WithinOpenFiles(work, limits));
  if (batches.empty()) return;
  BusyPointer busy;
  BatchWorkers workers(work, batches, written, jobs);
  CommitPipeline pipeline(written);
  std::size_t finished = 0;  // the batches passed on, in order
  const auto finish = [&](std::optional<std::size_t> b) {
    if (!b) return;
    workers.Finish(*b, done);
    ++finished;
  };
  // Start: the batches before upTo not started yet, as far as each may: one
  // that shares names with the batch before waits until that one is done.
  std::size_t started = 0;
  const auto start = [&](std::size_t upTo) {
    for (; started < std::min(upTo, batches.size()) && (!batches[started].afterPrevious || started <= finished);
         ++started) {
      workers.Start(started);
    }
  };
  for (std::size_t b = 0; b < batches.size(); ++b) {
    start(b + 1 + BatchesAhead);
    if (started <= b) {
      while (!pipeline.Empty()) finish(pipeline.Step());
      start(b + 1 + BatchesAhead);
    }
    finish(pipeline.Add(b, workers.Prepared(b)));
  }
  while (!pipeline.Empty()) finish(pipeline.Step());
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

FileOutcome PreviewFile(const SelectedFile& file, const FormatStyle& style, FormattedLineSink& sink,
                        const LineRanges* only) {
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
  const PassOutcome pass = FormatLines(reader, style, sink, nullptr, CrLf, only);
  outcome.nestingErrors = pass.nestingErrors;
  outcome.nestingFaults = pass.nestingFaults;
  outcome.changed = pass.changed;
  outcome.firstChange = pass.firstChange;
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
  summary.files.push_back(outcome);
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

// ResolveRuns: the files of each run that formatting does not refuse, found
// on up to jobs threads (a group's projects are found apart; names is
// shared and locks itself); null for a refused run.
std::vector<std::unique_ptr<ProjectFiles>> ResolveRuns(const std::vector<ProjectRun>& runs, int jobs,
                                                       FolderNames& names) {
  std::vector<std::unique_ptr<ProjectFiles>> resolved(runs.size());
  std::atomic<std::size_t> next{0};
  const auto resolve = [&] {
    for (std::size_t k = next++; k < runs.size(); k = next++) {
      const ProjectRun& run = runs[k];
      if (!FormatRefusal(*run.entries, *run.selected).empty()) continue;
      auto files = std::make_unique<ProjectFiles>(run.dir, names);
      files->files = SelectedFiles(files->folders, *run.entries, *run.selected);
      resolved[k] = std::move(files);
    }
  };
  const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), runs.size());
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(resolve);
  resolve();
  return resolved;
}

}  // namespace

RunSummary FormatSelected(const std::string& dir, const std::vector<ProjectEntry>& entries,
                          const std::vector<bool>& selected, const FormatStyle& style, ProgressSink& sink,
                          MessageService& messages, int jobs, FolderNames* names, BatchLimits limits,
                          CommandBackups* written, const LineRanges* only) {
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
  for (const SelectedFile& file : files) work.push_back(WorkItemOf(file, dir, style, 0, only));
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
  bool drained = false;  // files have been formatted since ResolveRuns found them
  const auto drain = [&](std::size_t upTo) {
    drained = true;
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

  std::vector<std::unique_ptr<ProjectFiles>> resolved = ResolveRuns(runs, jobs, names);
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
    std::unique_ptr<ProjectFiles> files = std::move(resolved[k]);
    // Found before any formatting: found again once some has been done.
    if (drained) files->files = SelectedFiles(files->folders, *run.entries, *run.selected);
    const bool shares = std::any_of(files->files.begin(), files->files.end(), [&ids](const SelectedFile& file) {
      return file.file && ids.count(file.file.value().Id()) != 0;
    });
    if (shares) drain(k);
    run.summary.ran = true;
    run.sink->Open(FormatProgressCaption);
    CountingSink restored(*run.sink);
    // An entry whose file was found has nothing to restore.
    std::vector<bool> present(run.entries->size(), false);
    for (const SelectedFile& file : files->files) present[file.index] = file.file.ok();
    RestoreMissingSources(files->folders, *run.entries, restored, &present);
    // Found again where the files may have changed since.
    if (shares || restored.events != 0) files->files = SelectedFiles(files->folders, *run.entries, *run.selected);
    for (const SelectedFile& file : files->files) {
      if (file.file) ids.insert(file.file.value().Id());
      work.push_back(WorkItemOf(file, run.dir, run.style, k, run.only));
    }
    remaining[k] = files->files.size();
    found.push_back(std::move(files));
    report(k + 1);
  }
  drain(runs.size());
}

}  // namespace lw
