#include "format/backup_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "common/text.h"
#include "format/progress_sink.h"
#include "platform/file_system.h"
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

constexpr std::string_view ReplacedReason = "the file was replaced while it was being formatted";

// Leftover: what holds one leftover name of a file. A folder there, or a
// file another run holds locked, is an error: that name cannot be used.
Result<std::optional<struct stat>> Leftover(const Replacement& names, const std::string& name, const char* kind) {
  struct stat info {};
  if (!StatAt(*names.folder, name, info)) return std::optional<struct stat>();
  if (S_ISDIR(info.st_mode)) {
    return Error{"cannot use", names.PathOf(name), std::string(kind) + " name " + name + " is already taken"};
  }
  if (S_ISREG(info.st_mode) && IsLockedByAnotherAt(*names.folder, name)) {
    return Error{"cannot use", names.PathOf(name), std::string(kind) + " name " + name + " is in use by another run"};
  }
  return std::optional<struct stat>(info);
}

// StillSource: name in the folder holds the file that was checked and read.
bool StillSource(const Replacement& names, const std::string& name) {
  struct stat info {};
  return StatAt(*names.folder, name, info) && SameFile(info, names.source);
}

Error Replaced(const Replacement& names, LineWriter& writer) {
  writer.Abandon();
  return Error{"cannot rename", names.PathOf(names.target), std::string(ReplacedReason)};
}

// RestoreCase: the character c in the letter case of the one before it, so
// that MAINFRM.FR! gives back MAINFRM.FRM and MainFrm.fr! MainFrm.frm.
char RestoreCase(char c, char before) {
  if (before >= 'A' && before <= 'Z') return AsciiUpper(c);
  if (before >= 'a' && before <= 'z') return AsciiLower(c);
  return c;
}

// Leftovers of one missing source, found in its folder (names there).
struct Found {
  std::string backup;     // empty when there is none
  std::string temporary;  // empty when there is none
  bool ambiguous = false; // several names match one of them
};

// FindLeftover: the one name of folder that equals name with letter case
// ignored (the exact one first), in the folder's own spelling; empty when
// there is none.
std::string FindLeftover(const HeldFolder& folder, const std::string& name, FolderNames& names, bool& ambiguous) {
  struct stat info {};
  auto matches = names.Matching(folder, name);
  if (!matches || matches.value().empty()) return StatAt(folder, name, info) ? name : "";
  const std::vector<std::string>& found = matches.value();
  if (std::find(found.begin(), found.end(), name) != found.end()) return name;
  if (found.size() > 1) {
    ambiguous = true;
    return {};
  }
  return found.front();
}

// RestoreOne puts back source in folder (shown as shown) from what was found
// beside it; see RestoreMissingSources.
void RestoreOne(const HeldFolder& folder, const std::string& source, const std::string& shown, const Found& found,
                ProgressSink& sink, std::set<FileId>& keep) {
  const auto keepAll = [&] {
    for (const std::string* name : {&found.backup, &found.temporary}) {
      if (struct stat info {}; !name->empty() && StatAt(folder, *name, info)) keep.insert(IdOf(info));
    }
  };
  if (found.ambiguous) {
    keepAll();
    sink.Append("Cannot restore " + shown + ": several leftovers match it with letter case ignored");
    return;
  }
  // A run still going is between its two renames: it puts the file in place itself.
  if (!found.temporary.empty() && IsLockedByAnotherAt(folder, found.temporary)) {
    keepAll();
    return;
  }
  if (found.backup.empty()) {
    keepAll();
    sink.Append("Kept " + found.temporary + ": " + shown + " is missing, and the temporary file may be incomplete");
    return;
  }
  const std::string& from = found.temporary.empty() ? found.backup : found.temporary;
  if (Status restored = RenameNoReplaceAt(folder, from, source); !restored) {
    keepAll();
    sink.Append("Cannot restore " + shown + ": " + restored.error().reason);
    return;
  }
  sink.Append("Restored " + shown + " from " + from);
}

}  // namespace

void CommandBackups::Add(const FileId& backup) {
  const std::lock_guard lock(m_mutex);
  m_backups.insert(backup);
}

bool CommandBackups::Has(const FileId& backup) const {
  const std::lock_guard lock(m_mutex);
  return m_backups.count(backup) != 0;
}

std::string TemporaryName(std::string_view path) { return ReplaceTail(path, 4, ".@$@"); }

std::string BackupName(std::string_view path) { return ReplaceTail(path, 1, "!"); }

Replacement ReplacementOf(const EntryFile& file) {
  return Replacement{file.folder, file.name, TemporaryName(file.name), BackupName(file.name), file.Id()};
}

Status ClearLeftovers(Replacement& names, const CommandBackups* written) {
  // Both names are looked at before either is deleted: a run still going
  // (its temporary file locked) keeps its backup too.
  auto temporary = Leftover(names, names.temporary, "temporary");
  if (!temporary) return temporary.error();
  auto backup = Leftover(names, names.backup, "backup");
  if (!backup) return backup.error();
  if (const auto& found = backup.value()) {
    if (S_ISREG(found->st_mode) && written != nullptr && written->Has(IdOf(*found))) {
      names.backupKept = true;
    } else if (Status removed = RemoveAt(*names.folder, names.backup); !removed) {
      return removed;
    }
  }
  if (temporary.value()) return RemoveAt(*names.folder, names.temporary);
  return {};
}

Status LinkBackup(const Replacement& names, LineWriter& writer, ProgressSink& sink, std::string_view firstLine,
                  BackupStep& step) {
  sink.Append(firstLine);
  if (!StillSource(names, names.target)) return Replaced(names, writer);
  if (names.backupKept) {
    step = BackupStep::Kept;
    return {};
  }
  LinkOutcome linked = LinkFileAt(*names.folder, names.target, names.backup);
  if (linked.status) {
    // The name may have been swapped between the look and the link: the
    // backup must be the file that was read, or it is no backup.
    if (!StillSource(names, names.backup)) {
      RemoveAt(*names.folder, names.backup);
      return Replaced(names, writer);
    }
    step = BackupStep::Linked;
    return {};
  }
  if (linked.unsupported) {
    step = BackupStep::ByRename;
    return {};
  }
  writer.Abandon();
  return linked.status;
}

Status PlaceNewText(const Replacement& names, LineWriter& writer, ProgressSink& sink, std::string_view secondLine,
                    BackupStep step) {
  const HeldFolder& folder = *names.folder;
  if (step != BackupStep::ByRename) {
    sink.Append(secondLine);
    // The backup made for this file, and only that, goes with a failure: it
    // is a second name of the untouched source. A kept backup stays.
    const auto dropBackup = [&] {
      if (step == BackupStep::Linked) RemoveAt(folder, names.backup);
    };
    // Another program may have put its own file under the temporary name
    // meanwhile: only this writer's file may take the source's place, and
    // only the source's (an edit saved meanwhile is not overwritten).
    if (!writer.IsStillThere()) {
      dropBackup();
      writer.Abandon();
      return Error{"cannot rename", names.PathOf(names.temporary),
                   "the temporary file " + names.temporary + " was replaced by another program"};
    }
    if (!StillSource(names, names.target)) {
      dropBackup();
      return Replaced(names, writer);
    }
    if (Status placed = ReplaceFileAt(folder, names.temporary, names.target); !placed) {
      dropBackup();
      writer.Abandon();
      return placed;
    }
    writer.Release();
    return {};
  }

  // No hard links here: two renames, between which only the backup name
  // holds the old text (see RestoreMissingSources).
  if (!StillSource(names, names.target)) return Replaced(names, writer);
  if (Status moved = RenameNoReplaceAt(folder, names.target, names.backup); !moved) {
    writer.Abandon();
    return moved;
  }
  if (!StillSource(names, names.backup)) {
    // Swapped in between the look and the rename: it goes back where it was.
    RenameNoReplaceAt(folder, names.backup, names.target);
    return Replaced(names, writer);
  }
  sink.Append(secondLine);
  Status placed = writer.IsStillThere()
                      ? RenameNoReplaceAt(folder, names.temporary, names.target)
                      : Status(Error{"cannot rename", names.PathOf(names.temporary),
                                     "the temporary file " + names.temporary + " was replaced by another program"});
  if (!placed) {
    // Put the old text back under its own name; should that fail too, the
    // old text is the backup, which the next run puts back.
    Error error = placed.error();
    if (!RenameNoReplaceAt(folder, names.backup, names.target)) {
      error.reason += "; the previous text is in " + names.backup;
    }
    writer.Abandon();
    return error;
  }
  writer.Release();
  return {};
}

std::set<FileId> RestoreMissingSources(ProjectFolders& folders, const std::vector<ProjectEntry>& entries,
                                       ProgressSink& sink, const std::vector<bool>* found) {
  FolderNames& names = folders.names();
  std::set<FileId> keep;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (found != nullptr && i < found->size() && (*found)[i]) continue;
    const ProjectEntry& entry = entries[i];
    auto listed = ListedFileName(entry);
    if (!listed) continue;
    const std::string relative = EntryRelativePath(listed.value(), names.codePage());
    if (!IsVisualBasicSource(relative) || !seen.insert(ToLowerAsciiIn(relative, names.codePage())).second) continue;
    const std::string name = FileNameOf(relative);
    auto folder = folders.FolderOf(DirectoryOf(relative), JoinName(folders.dir(), relative));
    if (!folder) continue;
    auto present = names.Matching(*folder.value(), name);
    if (!present || present.value().size() > 1) continue;

    Found found;
    HeldFolderPtr where = folder.value();
    std::string source;
    if (present.value().size() == 1) {
      // There, unless it is a symbolic link whose file is gone: that file is
      // where the leftovers are.
      struct stat info {};
      const std::string& spelled = present.value().front();
      if (!StatAt(*where, spelled, info) || !S_ISLNK(info.st_mode)) continue;
      auto end = FollowLink(where, spelled);
      if (!end || end.value().found || !IsVisualBasicSource(end.value().name)) continue;
      where = end.value().folder;
      source = end.value().name;
      if (StatAt(*where, BackupName(source), info)) found.backup = BackupName(source);
      if (StatAt(*where, TemporaryName(source), info)) found.temporary = TemporaryName(source);
    } else {
      found.backup = FindLeftover(*where, BackupName(name), names, found.ambiguous);
      found.temporary = FindLeftover(*where, TemporaryName(name), names, found.ambiguous);
      // The source's own spelling lives on in its backup's, but for the
      // last character.
      const std::string spelling = found.backup.empty() ? name : found.backup;
      const std::string prefix = spelling.substr(0, spelling.size() - 1);
      source = prefix + RestoreCase(name.back(), prefix.empty() ? 'a' : prefix.back());
    }
    if (found.backup.empty() && found.temporary.empty() && !found.ambiguous) continue;
    RestoreOne(*where, source, SpelledListed(entry, names), found, sink, keep);
    names.Forget(*where);
  }
  return keep;
}

std::string LeftoverShown(const std::string& dir, std::string_view shown, const EntryFile& file, bool temporary) {
  if (!file.ThroughLink()) return temporary ? TemporaryName(shown) : BackupName(shown);
  const std::string path = file.folder->PathOf(temporary ? TemporaryName(file.name) : BackupName(file.name));
  const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

namespace {

// Deletion: the state of one DeleteLeftovers.
struct Deletion {
  ProgressSink& sink;
  const std::set<FileId>& keep;
  LeftoversDeleted done;
  std::set<std::pair<FileId, std::string>> leftovers;  // by folder and name: each once, whichever members share it

  void Fail(const std::string& shown, const std::string& path, const std::string& reason) {
    sink.Append(std::string(CannotDeleteLine) + shown + ": " + reason);
    ++done.failed;
    done.errors.push_back(Error{"cannot delete", path, reason});
  }
};

// DeleteLeftoversOf deletes the leftovers of one member's file (see
// DeleteLeftovers); shown: the member as the log shows it.
void DeleteLeftoversOf(const std::string& dir, const std::string& shown, const EntryFile& file, Deletion& run) {
  const Replacement names = ReplacementOf(file);
  const HeldFolder& folder = *names.folder;
  struct Look {
    const std::string* name;
    bool temporary;
    struct stat info {};
    bool there = false;
  };
  std::array<Look, 2> looks{Look{&names.temporary, true}, Look{&names.backup, false}};
  for (Look& look : looks) {
    look.there = run.leftovers.emplace(folder.id(), *look.name).second && StatAt(folder, *look.name, look.info) &&
                 run.keep.count(IdOf(look.info)) == 0;
  }
  // A run still going (its temporary file locked) links its backup and
  // renames: neither of its names may go from under it.
  const bool running = looks[0].there && S_ISREG(looks[0].info.st_mode) && IsLockedByAnotherAt(folder, names.temporary);
  for (const Look& look : looks) {
    if (!look.there) continue;
    const std::string leftoverShown = LeftoverShown(dir, shown, file, look.temporary);
    const std::string path = folder.PathOf(*look.name);
    if (S_ISDIR(look.info.st_mode)) {
      run.Fail(leftoverShown, path, std::strerror(EISDIR));
    } else if (running) {
      run.Fail(leftoverShown, path, "in use by a run still going");
    } else if (Status removed = RemoveAt(folder, *look.name); !removed) {
      run.Fail(leftoverShown, path, removed.error().reason);
    } else {
      ++run.done.deleted;
    }
  }
}

}  // namespace

LeftoversDeleted DeleteLeftovers(const std::string& dir, const std::vector<ProjectEntry>& entries, FolderNames& names,
                                 ProgressSink& sink, const std::vector<bool>& selected) {
  std::vector<ProjectEntry> wanted;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (selected.empty() || (i < selected.size() && selected[i])) wanted.push_back(entries[i]);
  }
  ProjectFolders folders(dir, names);
  const std::set<FileId> keep = RestoreMissingSources(folders, wanted, sink);
  Deletion run{sink, keep, {}, {}};
  for (const ProjectEntry& entry : wanted) {
    auto listed = ListedFileName(entry);
    // Entries that name no source never had leftovers of a run.
    if (!listed || !IsVisualBasicSource(EntryRelativePath(listed.value(), names.codePage()))) continue;
    auto found = FindEntryFile(folders, entry);
    const std::string shown = ShownListed(entry, found, names);
    if (found) {
      DeleteLeftoversOf(dir, shown, found.value(), run);
    } else if (found.error().what != "refused" && !IsAbsent(found.error())) {
      run.Fail("the backups of " + shown, found.error().path, found.error().reason);
    }
  }
  sink.Append(std::string(BackupsDeletedLine) + std::to_string(run.done.deleted));
  if (run.done.failed > 0) sink.Append(std::string(BackupsNotDeletedLine) + std::to_string(run.done.failed));
  return std::move(run.done);
}

}  // namespace lw
