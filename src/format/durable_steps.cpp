#include "format/durable_steps.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <thread>
#include <utility>

#include "platform/fault_point.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"

namespace lw {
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

// AwaitingSync: the files of up to three batches that wait for one sync,
// each for its own step: texts, the new texts (before their backups are
// linked); backups, the backups linked (before the new texts are renamed
// over their sources); names, the new texts in place (before they are
// reported done).
struct AwaitingSync {
  std::vector<PendingFile*> texts;
  std::vector<PendingFile*> backups;
  std::vector<PendingFile*> names;
};

template <typename Test>
std::vector<PendingFile*> Those(const std::vector<PendingFile*>& files, Test test) {
  std::vector<PendingFile*> those;
  std::copy_if(files.begin(), files.end(), std::back_inserter(those), [&test](PendingFile* file) { return test(*file); });
  return those;
}

// SyncWholeFileSystems syncs once, as a step of kind step, each file system
// of files that one sync makes wholly durable (wholeSync) and that synced
// does not hold yet; synced gets the outcome by device.
void SyncWholeFileSystems(const std::vector<PendingFile*>& files, const char* step, std::map<dev_t, Status>& synced) {
  for (PendingFile* file : files) {
    const HeldFolder& folder = *file->files.folder;
    if (file->wholeSync && !synced.contains(folder.id().device)) {
      synced.emplace(folder.id().device, SyncFileSystemOf(folder, step));
    }
  }
}

// SyncTextsByThemselves syncs each file on threads of their own whatever the
// jobs: syncs that run together share the file system's commits, where one
// after the other each would wait for its own, and they wait for the disk,
// not the processor. A file that fails is given up.
void SyncTextsByThemselves(const std::vector<PendingFile*>& files) {
  constexpr std::size_t SyncThreads = 16;
  std::atomic<std::size_t> next{0};
  const auto syncFiles = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      if (Status synced = files[i]->writer.Sync(); !synced) {
        files[i]->writer.Abandon();
        FailPending(*files[i], synced.error());
      }
    }
  };
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < std::min(SyncThreads, files.size()); ++t) helpers.emplace_back(syncFiles);
  syncFiles();
}

// SyncAwaiting takes that one sync: each file system that one sync makes
// wholly durable once (a step of kind "sync file" where it holds new texts,
// else "sync folder"); elsewhere each new text by itself and each folder of
// a backup or a new name once. A failure goes to each file it concerns: a
// new text or a backup is given up (the source stays as it was), a new
// name stays in place, its folder's sync failed.
void SyncAwaiting(const AwaitingSync& awaiting) {
  const std::vector<PendingFile*> texts = Those(awaiting.texts, [](const PendingFile& f) { return f.pending; });
  const std::vector<PendingFile*> backups =
      Those(awaiting.backups, [](const PendingFile& f) { return f.pending && f.step == BackupStep::Linked; });
  const std::vector<PendingFile*> names =
      Those(awaiting.names, [](const PendingFile& f) { return f.outcome.formatted && !f.outcome.failed; });

  std::map<dev_t, Status> whole;
  SyncWholeFileSystems(texts, FaultStep::SyncFile, whole);
  SyncWholeFileSystems(backups, FaultStep::SyncFolder, whole);
  SyncWholeFileSystems(names, FaultStep::SyncFolder, whole);
  const auto wholly = [&whole](const PendingFile& file) -> const Status* {
    const auto synced = whole.find(file.files.folder->id().device);
    return synced == whole.end() ? nullptr : &synced->second;
  };

  std::vector<PendingFile*> oneByOne;
  for (PendingFile* file : texts) {
    const Status* synced = wholly(*file);
    if (synced == nullptr) {
      oneByOne.push_back(file);
    } else if (Status status = file->writer.SyncedWith(*synced); !status) {
      file->writer.Abandon();
      FailPending(*file, status.error());
    }
  }
  SyncTextsByThemselves(oneByOne);

  // Each folder once, for its backups and its new names alike.
  std::map<FileId, Status> folders;
  const auto folderOf = [&](const PendingFile& file) -> const Status& {
    if (const Status* synced = wholly(file)) return *synced;
    const HeldFolder& folder = *file.files.folder;
    auto found = folders.find(folder.id());
    if (found == folders.end()) found = folders.emplace(folder.id(), SyncFolder(folder)).first;
    return found->second;
  };
  for (PendingFile* file : backups) {
    if (const Status& status = folderOf(*file); !status) {
      RemoveAt(*file->files.folder, file->files.backup);
      file->writer.Abandon();
      FailPending(*file, status.error());
    }
  }
  for (PendingFile* file : names) {
    if (const Status& status = folderOf(*file); !status) {
      // The file is in place; only the durability of its new name is in doubt.
      file->log->Append("Cannot sync the folder of " + file->name + ": " + status.error().reason);
      file->outcome.failed = true;
      file->outcome.error = status.error();
    }
  }
}

// LinkOne makes the old text of a file its backup.
void LinkOne(PendingFile& file) {
  if (!file.pending) return;
  RacePoint("written");
  if (Status kept = LinkBackup(file.files, file.writer, *file.log, "Renaming " + file.name, file.step); !kept) {
    FailPending(file, kept.error());
  }
}

// PlaceOne renames a file's new text over its source; written gets the
// backup made.
void PlaceOne(PendingFile& file, CommandBackups& written) {
  if (!file.pending) return;
  RacePoint("linked");
  if (Status done = PlaceNewText(file.files, file.writer, *file.log, "Renaming " + file.temporaryShown, file.step);
      !done) {
    FailPending(file, done.error());
    return;
  }
  file.pending = false;
  file.outcome.formatted = true;
  // The backup made is the file that was read, linked or renamed.
  if (file.step != BackupStep::Kept) written.Add(file.files.source);
  if (!file.sameOwner) file.log->Append(OwnerChangedLine(file.name, file.sourceStat, file.files));
}

// FolderSteps: the steps between two syncs, the renames of one batch and
// the links of the next, taken folder by folder on threads of their own.
// Each step locks its folder, so that steps in one folder wait for each
// other; those in other folders need not. Each file's steps stay in order.
void FolderSteps(const std::vector<PendingFile*>& placed, const std::vector<PendingFile*>& linked,
                 CommandBackups& written) {
  struct Steps {
    std::vector<PendingFile*> place;
    std::vector<PendingFile*> link;
  };
  std::map<FileId, Steps> folders;
  for (PendingFile* file : placed) {
    if (file->pending) folders[file->files.folder->id()].place.push_back(file);
  }
  for (PendingFile* file : linked) {
    if (file->pending) folders[file->files.folder->id()].link.push_back(file);
  }
  std::vector<Steps*> work;
  for (auto& [id, steps] : folders) work.push_back(&steps);
  std::atomic<std::size_t> next{0};
  const auto take = [&] {
    for (std::size_t i = next++; i < work.size(); i = next++) {
      for (PendingFile* file : work[i]->place) PlaceOne(*file, written);
      for (PendingFile* file : work[i]->link) LinkOne(*file);
    }
  };
  constexpr std::size_t StepThreads = 8;
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < std::min(StepThreads, work.size()); ++t) helpers.emplace_back(take);
  take();
}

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

void FailPending(PendingFile& file, Error error) {
  file.pending = false;
  file.outcome = Skip(std::move(file.outcome), file.name, std::move(error), *file.log);
}

std::optional<std::size_t> CommitPipeline::Add(std::size_t id, std::vector<PendingFile*> files) {
  return Advance(Stage{id, std::move(files)});
}

std::optional<std::size_t> CommitPipeline::Step() { return Advance(std::nullopt); }

std::optional<std::size_t> CommitPipeline::Advance(std::optional<Stage> written) {
  const std::vector<PendingFile*> none;
  SyncAwaiting(AwaitingSync{written ? written->files : none, m_linked ? m_linked->files : none,
                            m_placed ? m_placed->files : none});
  const std::optional<std::size_t> done = m_placed ? std::optional(m_placed->id) : std::nullopt;
  // The backups are on the disk before any rename that needs them, the new
  // texts before any backup is linked.
  m_placed = std::move(m_linked);
  m_linked = std::move(written);
  FolderSteps(m_placed ? m_placed->files : none, m_linked ? m_linked->files : none, m_written);
  return done;
}

void CommitFiles(const std::vector<PendingFile*>& batch, CommandBackups& written) {
  CommitPipeline pipeline(written);
  pipeline.Add(0, batch);
  while (!pipeline.Empty()) pipeline.Step();
}

}  // namespace lw
