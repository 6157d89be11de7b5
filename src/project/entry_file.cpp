#include "project/entry_file.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/text.h"
#include "platform/code_page.h"
#include "project/project_reader.h"

namespace lw {
namespace {

constexpr const char* CannotLocate = "cannot locate source file";
constexpr int MaxLinks = 40;  // as the kernel allows

Error NotASource(std::string path) { return Error{"refused", std::move(path), std::string(NotASourceReason)}; }

// Located: an error of a step on the way, said of the file looked for.
Error Located(const Error& step, const std::string& wanted) {
  return Error{CannotLocate, wanted, step.path.empty() || step.path == wanted ? step.reason : step.path + ": " + step.reason};
}

}  // namespace

Result<HeldFolderPtr> ProjectFolders::FolderOf(std::string_view relative, const std::string& wanted) {
  // One key per folder however the entry spells its separators ("a//b", "a/").
  std::string key;
  for (std::size_t start = 0; start <= relative.size();) {
    std::size_t stop = relative.find('/', start);
    if (stop == std::string_view::npos) stop = relative.size();
    if (stop > start) {
      if (!key.empty()) key += '/';
      key.append(relative.substr(start, stop - start));
    }
    start = stop + 1;
  }
  const std::lock_guard lock(m_mutex);
  return FolderOfLocked(key, wanted);
}

Result<HeldFolderPtr> ProjectFolders::FolderOfLocked(const std::string& key, const std::string& wanted) {
  if (const auto held = m_held.find(key); held != m_held.end()) return held->second;
  HeldFolderPtr folder;
  if (key.empty()) {
    auto opened = HeldFolder::Open(m_dir, CannotLocate);
    if (!opened) return Located(opened.error(), wanted);
    folder = opened.value();
  } else {
    const std::size_t slash = key.rfind('/');
    const std::string parentKey = slash == std::string::npos ? std::string() : key.substr(0, slash);
    const std::string component = slash == std::string::npos ? key : key.substr(slash + 1);
    auto parent = FolderOfLocked(parentKey, wanted);
    if (!parent) return parent;
    std::string spelling = component;
    if (component != "." && component != "..") {
      auto found = FindName(*parent.value(), component, m_names, wanted);
      if (!found) return found.error();
      if (found.value().empty()) return SystemError(CannotLocate, wanted, ENOENT);
      spelling = found.value();
    }
    auto child = parent.value()->Child(spelling, CannotLocate);
    if (!child) return Located(child.error(), wanted);
    folder = child.value();
  }
  m_held.emplace(key, folder);
  return folder;
}

Result<std::string> FindName(const HeldFolder& folder, const std::string& name, FolderNames& names,
                             const std::string& wanted) {
  // The folder's own spelling wins even where the exact name opens too (a
  // file system without letter case): a file rewritten under the entry's
  // spelling would change its name on disk.
  auto matches = names.Matching(folder, name);
  if (!matches || matches.value().empty()) {
    // A folder that may be searched but not listed, or a name the listing
    // spells otherwise than its lookup does: the exact name, if it is there.
    if (struct stat info {}; StatAt(folder, name, info)) return name;
    if (!matches) {
      Error error = matches.error();
      error.path = wanted;
      return error;
    }
    return std::string();
  }
  const std::vector<std::string>& found = matches.value();
  if (std::find(found.begin(), found.end(), name) != found.end()) return name;
  if (found.size() == 1) return found.front();
  std::vector<std::string> sorted = found;
  std::sort(sorted.begin(), sorted.end());
  std::string both;
  for (const std::string& spelling : sorted) both += (both.empty() ? "" : ", ") + spelling;
  return Error{CannotLocate, wanted, "several files match with letter case ignored: " + both};
}

Result<LinkEnd> FollowLink(const HeldFolderPtr& folder, const std::string& name) {
  LinkEnd end{folder, name};
  for (int hop = 0; hop <= MaxLinks; ++hop) {
    if (!StatAt(*end.folder, end.name, end.info)) {
      if (errno != ENOENT) return SystemError(CannotLocate, end.folder->PathOf(end.name));
      end.found = false;
      return end;
    }
    if (!S_ISLNK(end.info.st_mode)) {
      end.found = true;
      return end;
    }
    if (hop == MaxLinks) break;
    auto text = ReadLinkAt(*end.folder, end.name);
    if (!text) return text.error();
    // Not JoinPath: in the text of a link a backslash is an ordinary character.
    const std::string folderPart = DirectoryOf(text.value());
    const std::string last = FileNameOf(text.value());
    if (last.empty() || last == "." || last == "..") {
      return SystemError(CannotLocate, folder->PathOf(name), EISDIR);
    }
    if (!folderPart.empty()) {
      auto beyond = end.folder->Beyond(folderPart, CannotLocate);
      if (!beyond) return Located(beyond.error(), folder->PathOf(name));
      end.folder = beyond.value();
    }
    end.name = last;
  }
  return SystemError(CannotLocate, folder->PathOf(name), ELOOP);
}

Result<EntryFile> FindEntryFile(ProjectFolders& folders, std::string_view entry) {
  FolderNames& names = folders.names();
  const int codePage = names.codePage();
  // Errors name the file as its project spells it.
  auto listed = ListedFileName(entry);
  auto listedSpelled = ListedFileName(names.Spelled(entry));
  if (!listed || !listedSpelled) {
    Error error = listedSpelled ? listed.error() : listedSpelled.error();
    error.path = DecodedText(error.path, codePage);
    return error;
  }
  const std::string relative = EntryRelativePath(listed.value(), codePage);
  const std::string wanted = JoinName(folders.dir(), DecodedText(EntryRelativePath(listedSpelled.value(), codePage), codePage));
  if (!IsVisualBasicSource(relative)) return NotASource(wanted);

  auto folder = folders.FolderOf(DirectoryOf(relative), wanted);
  if (!folder) return folder.error();
  auto spelled = FindName(*folder.value(), FileNameOf(relative), names, wanted);
  if (!spelled) return spelled.error();
  if (spelled.value().empty()) return SystemError(CannotLocate, wanted, ENOENT);

  EntryFile file{folder.value(), spelled.value(), folder.value()->PathOf(spelled.value())};
  if (!StatAt(*file.folder, file.name, file.info)) return SystemError(CannotLocate, wanted);
  if (!S_ISLNK(file.info.st_mode)) return file;

  // A symbolic link is read and rewritten through: what it leads to must be
  // a source too, or a project could reach any file by a link of a good name.
  auto end = FollowLink(file.folder, file.name);
  if (!end) return end.error();
  if (!IsVisualBasicSource(end.value().name)) return NotASource(file.path);
  if (!end.value().found) return SystemError("cannot open", file.path, ENOENT);
  file.folder = end.value().folder;
  file.name = end.value().name;
  file.info = end.value().info;
  return file;
}

std::size_t FileNameStart(std::string_view entry, int codePage) {
  // The listed name ends the entry; its file name follows its last
  // separator (the relative path has the listed name's length).
  auto listed = ListedFileName(entry);
  if (!listed) return std::string_view::npos;
  const std::size_t slash = EntryRelativePath(listed.value(), codePage).find_last_of('/');
  return entry.size() - listed.value().size() + (slash == std::string::npos ? 0 : slash + 1);
}

std::string ShownAsOnDisk(std::string_view entry, const EntryFile& file, int codePage, bool listedOnly) {
  const std::size_t name = FileNameStart(entry, codePage);
  if (name == std::string_view::npos) return DecodedText(entry, codePage);
  const std::size_t from = listedOnly ? entry.size() - ListedFileName(entry).value().size() : 0;
  const std::string spelled = FileNameOf(file.path);
  return DecodedText(entry.substr(from, name - from), codePage) +
         (IsValidUtf8(spelled) ? spelled : DecodedText(spelled, codePage));
}

std::string ShownListed(std::string_view entry, const Result<EntryFile>& file, FolderNames& names) {
  if (!file) return SpelledListed(entry, names);
  return ShownAsOnDisk(names.Spelled(entry), file.value(), names.codePage(), true);
}

std::string SpelledListed(std::string_view entry, FolderNames& names) {
  const std::string spelled = names.Spelled(entry);
  auto listed = ListedFileName(spelled);
  return names.Shown(listed ? std::string_view(listed.value()) : std::string_view(spelled));
}

std::string ShownListed(ProjectFolders& folders, std::string_view entry) {
  return ShownListed(entry, FindEntryFile(folders, entry), folders.names());
}

Result<int> OpenEntryFile(const EntryFile& file, struct stat* opened) {
  const FileId id = file.Id();
  return OpenRegularFileAt(*file.folder, file.name, &id, opened);
}

}  // namespace lw
