#include "format/backup_files.h"

#include <sys/stat.h>

#include <algorithm>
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

// ClearLeftover deletes one stale leftover name of a file, if there is one.
Status ClearLeftover(const std::string& path, const char* kind) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  const std::string name = FileNameOf(path);
  if (!S_ISREG(info.st_mode)) {
    return Error{"cannot use", path, std::string(kind) + " name " + name + " is already taken"};
  }
  if (IsLockedByAnother(path)) {
    return Error{"cannot use", path, std::string(kind) + " name " + name + " is in use by another run"};
  }
  return RemoveFile(path);
}

// RestoreCase: the character c in the letter case of the one before it, so
// that MAINFRM.FR! gives back MAINFRM.FRM and MainFrm.fr! MainFrm.frm.
char RestoreCase(char c, char before) {
  if (before >= 'A' && before <= 'Z') return AsciiUpper(c);
  if (before >= 'a' && before <= 'z') return AsciiLower(c);
  return c;
}

// Leftovers of one missing source, found in its folder.
struct Found {
  std::string backup;     // empty when there is none
  std::string temporary;  // empty when there is none
  bool ambiguous = false; // several names match one of them
};

// FindLeftover: the one name of folder that equals name with letter case
// ignored (the exact one first), as a path in the folder's own spelling;
// empty when there is none.
std::string FindLeftover(const std::string& folder, const std::string& name, FolderNames& names, bool& ambiguous) {
  auto matches = names.Matching(folder, name);
  if (!matches || matches.value().empty()) return PathExists(JoinName(folder, name)) ? JoinName(folder, name) : "";
  const std::vector<std::string>& found = matches.value();
  if (std::find(found.begin(), found.end(), name) != found.end()) return JoinName(folder, name);
  if (found.size() > 1) {
    ambiguous = true;
    return {};
  }
  return JoinName(folder, found.front());
}

// RestoreOne puts back source (shown as shown) from what was found beside
// it; see RestoreMissingSources.
void RestoreOne(const std::string& source, const std::string& shown, const Found& found, ProgressSink& sink,
                std::set<FileId>& keep) {
  const auto keepAll = [&] {
    for (const std::string* path : {&found.backup, &found.temporary}) {
      if (auto id = IdOfName(*path); !path->empty() && id) keep.insert(*id);
    }
  };
  if (found.ambiguous) {
    keepAll();
    sink.Append("Cannot restore " + shown + ": several leftovers match it with letter case ignored");
    return;
  }
  // A run still going is between its two renames: it puts the file in place itself.
  if (!found.temporary.empty() && IsLockedByAnother(found.temporary)) {
    keepAll();
    return;
  }
  if (found.backup.empty()) {
    keepAll();
    sink.Append("Kept " + FileNameOf(found.temporary) + ": " + shown +
                " is missing, and the temporary file may be incomplete");
    return;
  }
  const std::string& from = found.temporary.empty() ? found.backup : found.temporary;
  if (Status restored = RenameNoReplace(from, source); !restored) {
    keepAll();
    sink.Append("Cannot restore " + shown + ": " + restored.error().reason);
    return;
  }
  sink.Append("Restored " + shown + " from " + FileNameOf(from));
}

}  // namespace

std::string TemporaryName(std::string_view path) { return ReplaceTail(path, 4, ".@$@"); }

std::string BackupName(std::string_view path) { return ReplaceTail(path, 1, "!"); }

Replacement ReplacementOf(const std::string& target) {
  return Replacement{target, TemporaryName(target), BackupName(target)};
}

Status ClearLeftovers(const Replacement& names) {
  if (Status cleared = ClearLeftover(names.backup, "backup"); !cleared) return cleared;
  return ClearLeftover(names.temporary, "temporary");
}

namespace {

Error Taken(const Replacement& names, LineWriter& writer) {
  writer.Abandon();
  return Error{"cannot rename", names.temporary,
               "the temporary file " + FileNameOf(names.temporary) + " was replaced by another program"};
}

}  // namespace

Status LinkBackup(const Replacement& names, LineWriter& writer, ProgressSink& sink, std::string_view firstLine,
                  BackupStep& step) {
  sink.Append(firstLine);
  LinkOutcome linked = LinkFile(names.target, names.backup);
  if (linked.status) {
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
  if (step == BackupStep::Linked) {
    sink.Append(secondLine);
    // Another program may have put its own file under the temporary name
    // meanwhile: only this writer's file may take the source's place.
    if (!writer.IsStillAt(names.temporary)) {
      RemoveFile(names.backup);
      return Taken(names, writer);
    }
    if (Status placed = ReplaceFile(names.temporary, names.target); !placed) {
      RemoveFile(names.backup);  // a second name of the untouched source
      writer.Abandon();
      return placed;
    }
    writer.Release();
    return {};
  }

  // No hard links here: two renames, between which only the backup name
  // holds the old text (see RestoreMissingSources).
  if (Status moved = RenameNoReplace(names.target, names.backup); !moved) {
    writer.Abandon();
    return moved;
  }
  sink.Append(secondLine);
  Status placed = writer.IsStillAt(names.temporary) ? RenameNoReplace(names.temporary, names.target)
                                                    : Status(Taken(names, writer));
  if (!placed) {
    // Put the old text back under its own name; should that fail too, the
    // old text is the backup, which the next run puts back.
    Error error = placed.error();
    if (!RenameNoReplace(names.backup, names.target)) {
      error.reason += "; the previous text is in " + FileNameOf(names.backup);
    }
    writer.Abandon();
    return error;
  }
  writer.Release();
  return {};
}

std::set<FileId> RestoreMissingSources(const std::string& dir, const std::vector<ProjectEntry>& entries,
                                       FolderNames& names, ProgressSink& sink) {
  std::set<FileId> keep;
  std::set<std::string> seen;
  for (const ProjectEntry& entry : entries) {
    auto listed = ListedFileName(entry);
    if (!listed) continue;
    const std::string relative = EntryRelativePath(listed.value(), names.codePage());
    if (!IsVisualBasicSource(relative) || !seen.insert(ToLowerAsciiIn(relative, names.codePage())).second) continue;
    const std::string name = FileNameOf(relative);
    const std::string folderPart = DirectoryOf(relative);
    auto folder = folderPart.empty() ? Result<std::string>(dir) : ResolveCaseInsensitive(dir, folderPart, &names);
    if (!folder) continue;
    auto present = names.Matching(folder.value(), name);
    if (!present || present.value().size() > 1) continue;

    Found found;
    std::string source;
    if (present.value().size() == 1) {
      // There, unless it is a symbolic link whose file is gone: that file is
      // where the leftovers are.
      const std::string path = JoinName(folder.value(), present.value().front());
      auto target = FinalTarget(path);
      if (!target || target.value() == path || PathExists(target.value()) ||
          !IsVisualBasicSource(FileNameOf(target.value()))) {
        continue;
      }
      source = target.value();
      const Replacement around = ReplacementOf(source);
      if (PathExists(around.backup)) found.backup = around.backup;
      if (PathExists(around.temporary)) found.temporary = around.temporary;
    } else {
      found.backup = FindLeftover(folder.value(), BackupName(name), names, found.ambiguous);
      found.temporary = FindLeftover(folder.value(), TemporaryName(name), names, found.ambiguous);
      // The source's own spelling lives on in its backup's, but for the
      // last character.
      const std::string spelling = found.backup.empty() ? name : FileNameOf(found.backup);
      const std::string prefix = spelling.substr(0, spelling.size() - 1);
      source = JoinName(folder.value(), prefix + RestoreCase(name.back(), prefix.empty() ? 'a' : prefix.back()));
    }
    if (found.backup.empty() && found.temporary.empty() && !found.ambiguous) continue;
    RestoreOne(source, names.Shown(listed.value()), found, sink, keep);
    names.Forget(DirectoryOf(source));
  }
  return keep;
}

Status DeleteBackups(const std::string& dir, const std::set<FileId>& keep) {
  Status first;
  for (std::string_view pattern : {TemporaryPattern, BackupPattern}) {
    auto found = FindMatching(dir, pattern);
    if (!found) {
      if (first) first = found.error();
      continue;
    }
    for (const std::string& name : found.value()) {
      const std::string path = JoinPath(dir, name);
      const auto id = IdOfName(path);
      if ((id && keep.count(*id) != 0) || (pattern == TemporaryPattern && IsLockedByAnother(path))) continue;
      Status removed = RemoveFile(path);
      if (!removed && first) first = std::move(removed);
    }
  }
  return first;
}

Status CleanUpLeftovers(const std::string& dir, const std::vector<ProjectEntry>& entries, FolderNames& names,
                        ProgressSink& sink) {
  const std::set<FileId> keep = RestoreMissingSources(dir, entries, names, sink);
  return DeleteBackups(dir, keep);
}

}  // namespace lw
