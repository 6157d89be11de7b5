#include "format/format_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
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

// FormatOneFile: FormatFile without the busy pointer, which belongs to the
// window's thread (parallel runs hold it once around the whole run).
FileOutcome FormatOneFile(const std::string& dir, const ProjectEntry& entry, const FormatStyle& style, ProgressSink& sink,
                          FolderNames& names) {
  FileOutcome outcome;
  const std::string name = DisplayName(entry, names);
  sink.Append("Processing " + name);

  auto path = ProjectEntryPath(dir, entry, &names);
  if (!path) return Skip(std::move(outcome), name, path.error(), sink);
  const std::string& source = path.value();
  outcome.sourcePath = source;
  auto target = FinalTarget(source);
  if (!target) return Skip(std::move(outcome), name, target.error(), sink);
  const Replacement files = ReplacementOf(target.value());

  struct stat sourceStat {};
  if (::stat(files.target.c_str(), &sourceStat) != 0) {
    return Skip(std::move(outcome), name, SystemError("cannot open", source), sink);
  }
  if (!S_ISREG(sourceStat.st_mode)) {
    return Skip(std::move(outcome), name, Error{"cannot open", source, "not a regular file"}, sink);
  }
  // Replacing works through the folder, so a file marked read-only would be
  // rewritten all the same: such marks are meant (source control sets them).
  if (IsReadOnly(files.target, sourceStat.st_mode)) {
    return Skip(std::move(outcome), name, Error{"cannot write", source, std::string(ReadOnlyReason)}, sink);
  }
  if (Status cleared = ClearLeftovers(files); !cleared) return Skip(std::move(outcome), name, cleared.error(), sink);

  LineReader reader;
  if (Status opened = reader.Open(files.target); !opened) return Skip(std::move(outcome), name, opened.error(), sink);
  LineWriter writer;
  // Only this user may read the new text until it has the source's rights:
  // a source that others may not read must not show through its temporary file.
  if (Status created = writer.Create(files.temporary, 0600); !created) {
    return Skip(std::move(outcome), name, created.error(), sink);
  }

  WritingSink lines(writer, sink);
  const PassOutcome pass = FormatLines(reader, style, lines, &sink);
  reader.Close();
  outcome.nestingErrors = pass.nestingErrors;
  outcome.changed = pass.changed;
  if (!pass.status) {
    writer.Abandon();
    return Skip(std::move(outcome), name, pass.status.error(), sink);
  }
  if (Status synced = writer.Sync(); !synced) {
    writer.Abandon();
    return Skip(std::move(outcome), name, synced.error(), sink);
  }
  const bool sameOwner = writer.AdoptOwnerAndMode(sourceStat);

  // The log names the temporary file that is really used: beside the file a
  // link points to, that is another folder's.
  const std::string temporaryShown = files.target == source ? TemporaryName(name) : Shown(dir, files.temporary);
  if (Status replaced = ReplaceThroughBackup(files, writer, sink, "Renaming " + name, "Renaming " + temporaryShown);
      !replaced) {
    return Skip(std::move(outcome), name, replaced.error(), sink);
  }
  outcome.formatted = true;
  if (!sameOwner) sink.Append(OwnerChangedLine(name, sourceStat, files.target));
  if (Status synced = SyncDirectory(DirectoryOf(files.target)); !synced) {
    // The file is in place; only the durability of its new name is in doubt.
    sink.Append("Cannot sync the folder of " + name + ": " + synced.error().reason);
    outcome.failed = true;
    outcome.error = synced.error();
  }
  return outcome;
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

// Chains groups the files that must be formatted one after the other: those
// that share a temporary or backup name (mainfrm.frm and mainfrm.bas both use
// mainfrm.@$@), each chain in list order. Files of different chains touch no
// common name.
std::vector<std::vector<std::size_t>> Chains(const std::string& dir, const std::vector<const ProjectEntry*>& work,
                                             FolderNames& names) {
  // Union-find over the files: two files that share a name share a root.
  std::vector<std::size_t> root(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) root[i] = i;
  auto find = [&root](std::size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  std::map<std::string, std::size_t> firstUser;
  for (std::size_t i = 0; i < work.size(); ++i) {
    auto path = ProjectEntryPath(dir, *work[i], &names);
    if (!path) continue;  // fails at once; touches nothing
    auto target = FinalTarget(path.value());
    if (!target) continue;
    const Replacement files = ReplacementOf(target.value());
    for (std::string name : {files.temporary, files.backup}) {
      const auto [place, added] = firstUser.emplace(std::move(name), i);
      if (!added) root[find(i)] = find(place->second);
    }
  }
  std::vector<std::vector<std::size_t>> chains;
  std::map<std::size_t, std::size_t> chainOfRoot;
  for (std::size_t i = 0; i < work.size(); ++i) {
    const auto [place, added] = chainOfRoot.emplace(find(i), chains.size());
    if (added) chains.emplace_back();
    chains[place->second].push_back(i);
  }
  return chains;
}

// FormatInParallel formats the files on up to jobs worker threads, each chain
// of files (see Chains) on one thread in list order. The log reads exactly as
// a run one file after the other: each file's lines are passed on, in list
// order, once that file is done. Files are otherwise independent (the engine
// keeps its state per file), so only the hand-over is shared.
template <typename Add>
void FormatInParallel(const std::string& dir, const std::vector<const ProjectEntry*>& work, const FormatStyle& style,
                      std::size_t jobs, ProgressSink& sink, FolderNames& names, Add add) {
  struct Slot {
    RecordingSink log;
    FileOutcome outcome;
    bool done = false;
  };
  const std::vector<std::vector<std::size_t>> chains = Chains(dir, work, names);
  std::vector<Slot> slots(work.size());
  std::mutex mutex;
  std::condition_variable doneChanged;
  std::atomic<std::size_t> next{0};

  auto worker = [&] {
    for (std::size_t c = next++; c < chains.size(); c = next++) {
      for (std::size_t i : chains[c]) {
        FileOutcome outcome = FormatOneFile(dir, *work[i], style, slots[i].log, names);
        const std::lock_guard lock(mutex);
        slots[i].outcome = std::move(outcome);
        slots[i].done = true;
        doneChanged.notify_all();
      }
    }
  };
  BusyPointer busy;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < std::min(jobs, chains.size()); ++t) threads.emplace_back(worker);
  for (Slot& slot : slots) {
    {
      std::unique_lock lock(mutex);
      doneChanged.wait(lock, [&slot] { return slot.done; });
    }
    slot.log.ReplayInto(sink);
    add(slot.outcome);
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

RunSummary FormatSelected(const std::string& dir, const std::vector<ProjectEntry>& entries,
                          const std::vector<bool>& selected, const FormatStyle& style, ProgressSink& sink,
                          MessageService& messages, int jobs, FolderNames* names) {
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
    if (outcome.failed) {
      ++summary.failed;
      summary.errors.push_back(outcome.error);
    } else if (outcome.formatted) {
      ++summary.formatted;
    }
  };
  if (jobs > 1 && work.size() > 1) {
    FormatInParallel(dir, work, style, static_cast<std::size_t>(jobs), sink, folders, add);
  } else {
    for (const ProjectEntry* entry : work) add(FormatFile(dir, *entry, style, sink, &folders));
  }
  sink.Append(CompletedLine);
  sink.Finish();
  return summary;
}

}  // namespace lw
