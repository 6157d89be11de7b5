#pragma once

// The durable steps that make complete temporary files the new texts of
// their sources, in the order that keeps every text on the disk through a
// power cut (format/backup_files.h): the new text synced, the backup
// linked, the backup synced (its folder), the new text renamed over the
// source, the new name synced. A file whose step fails is skipped with its
// reason and left as it was; the others go on.
//
// Each sync waits for the disk. CommitPipeline takes the steps of many
// batches of files one after the other so that each sync serves three of
// them at once: the new texts of the batch just given, the backups of the
// one before and the new names of the one before that. On a file system
// that one sync makes wholly durable (SyncsWholeFileSystem,
// platform/held_folder.h) that is one sync a batch; elsewhere each new text
// and each folder concerned is synced by itself, once a step.

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "format/backup_files.h"
#include "format/format_run.h"
#include "format/progress_sink.h"
#include "platform/line_writer.h"

namespace lw {

// PendingFile: one file on its way to its new text. The formatting writes
// its temporary file, which stays open and locked; the durable steps then
// make the new text the source's, for many such files at once.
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
  bool wholeSync = false;  // its file system is synced as a whole (SyncsWholeFileSystem)
};

// FailPending: the file skipped with its reason, in its log ("Skipped NAME:
// reason"); no step is taken on it any more.
void FailPending(PendingFile& file, Error error);

// CommitPipeline: the durable steps of batches of pending files, given one
// after the other. Every file of a batch stays where it is (its address)
// until the batch is done.
class CommitPipeline {
 public:
  explicit CommitPipeline(CommandBackups& written) : m_written(written) {}

  // Add: the files of batch id are written (pending, or failed already).
  // One sync, then the next step of each batch in the pipeline. Returns the
  // batch whose steps are all taken now, if any: its files may be reported.
  std::optional<std::size_t> Add(std::size_t id, std::vector<PendingFile*> files);
  // Step: the same without a new batch, to finish those in the pipeline.
  std::optional<std::size_t> Step();
  bool Empty() const { return !m_linked && !m_placed; }

 private:
  struct Stage {
    std::size_t id = 0;
    std::vector<PendingFile*> files;
  };
  std::optional<std::size_t> Advance(std::optional<Stage> written);

  CommandBackups& m_written;  // gets the backups made
  std::optional<Stage> m_linked;  // backups linked, to be renamed after the next sync
  std::optional<Stage> m_placed;  // new texts in place, done after the next sync
};

// CommitFiles: every step for one batch, from its new texts to its new names.
void CommitFiles(const std::vector<PendingFile*>& batch, CommandBackups& written);

}  // namespace lw
