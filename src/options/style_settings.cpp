#include "options/style_settings.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/text.h"
#include "options/options_location.h"
#include "options/options_store.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "platform/profile.h"

namespace lw {

namespace {

// WholeNumber: text as a plain whole number with an optional sign, else
// nothing (a fraction, a unit, an absurd number of digits).
std::optional<int> WholeNumber(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  if (i == text.size() || text.size() - i > 6) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

std::string Wanted(StyleKey key) {
  switch (key) {
    case StyleKey::Indent:
      return "a whole number from 0 to " + std::to_string(MaxIndent);
    case StyleKey::ContinuationIndent:
      return "a whole number from 0 to " + std::to_string(MaxContinuationIndent);
    case StyleKey::IndentCase:
    case StyleKey::DirectivesColumn1:
      return "0 or 1";
    case StyleKey::CommentColumn:
      break;
  }
  return "0, -1 (keep) or a column from " + std::to_string(MinCommentColumn) + " to " + std::to_string(MaxCommentColumn);
}

// RealFolder: folder made absolute with its symbolic links resolved, or its
// nearest ancestor that exists. Empty when not even the working directory
// can be found.
std::string RealFolder(const std::string& folder) {
  std::string path = folder.empty() ? std::string(".") : folder;
  while (true) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string found(real);
      ::free(real);
      return found;
    }
    if (path == "/" || path == ".") return {};
    std::string parent = DirectoryOf(path);
    path = parent.empty() ? std::string(".") : parent;
  }
}

// A project style file is a few lines; anything larger is not one.
constexpr std::size_t MaxStyleFileSize = 1024 * 1024;

std::optional<StyleKey> StyleKeyNamed(std::string_view name) {
  for (StyleKey key : StyleKeys) {
    if (EqualsIgnoreCase(name, StyleKeyName(key))) return key;
  }
  return std::nullopt;
}

// Distrust: why a style file or its folder, with info, may have been put
// there by someone else than the user or root; empty when it may not.
std::string Distrust(const struct stat& info) {
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) return "owned by user " + std::to_string(info.st_uid);
  if ((info.st_mode & S_IWOTH) != 0) return "writable by others";
  return {};
}

// StyleFileIn: the style file named name in folder dir, read into text when
// it may be trusted. Gives false when there is none, or when it was passed
// over (with why in note).
Result<bool> StyleFileIn(const std::string& dir, std::string_view name, std::string& text, std::string& note) {
  const std::string path = JoinPath(dir, name);
  const std::string file(name);
  auto folder = HeldFolder::Open(dir);
  if (!folder) return folder.error();
  struct stat seen {};
  if (!StatAt(*folder.value(), file, seen)) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return SystemError("cannot open", path);
  }
  struct stat folderInfo {};
  if (::fstat(folder.value()->fd(), &folderInfo) != 0) return SystemError("cannot open", dir);
  std::string problem;
  if (S_ISLNK(seen.st_mode)) {
    problem = "a symbolic link, which is never followed";
  } else if (const std::string distrust = Distrust(folderInfo); !distrust.empty()) {
    problem = "its folder is " + distrust;
  } else if (!S_ISREG(seen.st_mode)) {
    return Error{"cannot open", path, "not a regular file"};
  } else if (const std::string own = Distrust(seen); !own.empty()) {
    problem = "it is " + own;
  }
  if (!problem.empty()) {
    note = path + ": not used: " + problem;
    return false;
  }
  // Opened without following a link, and read only when it is the file
  // that was looked at.
  const FileId id = IdOf(seen);
  auto opened = OpenRegularFileAt(*folder.value(), file, &id);
  if (!opened) return opened.error();
  const OwnedFd descriptor(opened.value());
  auto read = ReadWhole(descriptor.get(), path, MaxStyleFileSize, "too large for a project style file");
  if (!read) return read.error();
  text = std::move(read.value());
  return true;
}

// EndsSearch: the search for a style file goes no higher than dir.
bool EndsSearch(const std::string& dir, const std::string& home) {
  return dir == "/" || dir == home || PathExists(JoinPath(dir, ".git"));
}

}  // namespace

StyleValues AllValues(const FormatStyle& style) {
  StyleValues values;
  for (StyleKey key : StyleKeys) At(values, key) = StyleValue(style, key);
  return values;
}

FormatStyle StyleOf(const ListingOptions& options) {
  FormatStyle style;
  style.indent = options.indent;
  style.indentCase = options.indentCase;
  style.continuationIndent = options.continuationIndent;
  style.directivesColumn1 = options.directivesColumn1;
  style.commentColumn = options.commentColumn;
  return style;
}

void SetStyle(ListingOptions& options, const FormatStyle& style) {
  options.indent = style.indent;
  options.indentCase = style.indentCase;
  options.continuationIndent = style.continuationIndent;
  options.directivesColumn1 = style.directivesColumn1;
  options.commentColumn = style.commentColumn;
}

std::string StyleInForce::FileOf(StyleKey key) const {
  switch (OriginOf(key)) {
    case StyleOrigin::ProjectFile:
      return projectFile;
    case StyleOrigin::OptionsFile:
      return optionsFile;
    case StyleOrigin::Default:
    case StyleOrigin::CommandLine:
      break;
  }
  return {};
}

StyleInForce CombineStyle(const StyleValues& flags, const StyleValues& project, const StyleValues& user) {
  StyleInForce inForce;
  for (StyleKey key : StyleKeys) {
    const std::pair<const StyleValues*, StyleOrigin> sources[] = {
        {&flags, StyleOrigin::CommandLine}, {&project, StyleOrigin::ProjectFile}, {&user, StyleOrigin::OptionsFile}};
    for (const auto& [values, origin] : sources) {
      if (const std::optional<int>& value = At(*values, key)) {
        SetStyleValue(inForce.style, key, *value);
        inForce.origins[static_cast<std::size_t>(key)] = origin;
        break;
      }
    }
  }
  return inForce;
}

Result<ProjectStyleSearch> SearchProjectStyle(const std::string& folder) {
  ProjectStyleSearch search;
  // The home folder as the real folders of the search name it (a home that
  // does not exist ends nothing).
  std::string home = HomeDirectory();
  if (char* real = home.empty() ? nullptr : ::realpath(home.c_str(), nullptr)) {
    home = real;
    ::free(real);
  }
  for (std::string dir = RealFolder(folder); !dir.empty(); dir = DirectoryOf(dir)) {
    std::string note;
    auto found = StyleFileIn(dir, ProjectStyleFileName, search.text, note);
    if (!found) return found.error();
    if (found.value()) {
      search.path = JoinPath(dir, ProjectStyleFileName);
      return search;
    }
    if (!note.empty()) search.notes.push_back(std::move(note));
    if (EndsSearch(dir, home)) break;
  }
  return search;
}

std::string FindProjectStyleFile(const std::string& folder) {
  auto search = SearchProjectStyle(folder);
  return search ? search.value().path : std::string();
}

Result<StyleValues> ProjectStyleFromText(std::string_view text, const std::string& path,
                                         std::vector<std::string>* notes) {
  enum class Section { None, Style, Other };
  Section section = Section::None;
  StyleValues values;
  std::array<std::size_t, StyleKeyCount> setOn{};  // the line (from 1) that set each key, 0 for none
  const auto note = [&](std::size_t line, const std::string& what) {
    if (notes != nullptr) notes->push_back(path + ":" + std::to_string(line) + ": " + what + " (ignored)");
  };
  const std::vector<TextLine> lines = SplitTextLines(WithoutByteOrderMark(text));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t number = i + 1;
    const std::string_view content = lines[i].content;
    const std::string_view rest = Trim(content);
    if (rest.empty() || rest.front() == ';') continue;
    if (const std::optional<std::string_view> name = ProfileSectionName(content)) {
      section = EqualsIgnoreCase(*name, StyleSection) ? Section::Style : Section::Other;
      if (section == Section::Other) note(number, "unknown section [" + Excerpt(*name) + "]");
      continue;
    }
    const std::optional<ProfileKeyLine> parsed = ParseProfileKeyLine(content);
    if (!parsed) {
      note(number, "a line that is neither a [section] nor a key=value");
      continue;
    }
    const std::string_view name = parsed->key;
    if (section == Section::Other) continue;  // the section has its note
    if (section == Section::None) {
      note(number, "key " + Excerpt(name) + " before any section");
      continue;
    }
    const std::optional<StyleKey> key = StyleKeyNamed(name);
    if (!key) {
      note(number, "unknown key " + Excerpt(name) + " in [Style]");
      continue;
    }
    std::size_t& first = setOn[static_cast<std::size_t>(*key)];
    if (first != 0) {
      return Error{std::string(StyleKeyName(*key)) + " is set twice, on line " + std::to_string(first) + " and on line " +
                       std::to_string(number),
                   path, ""};
    }
    first = number;
    const std::string_view stored = parsed->Value(content);
    if (stored.empty()) continue;
    std::optional<int> value = WholeNumber(stored);
    if (key == StyleKey::CommentColumn && EqualsIgnoreCase(stored, "keep")) value = KeepCommentColumn;
    if (!value || !StyleValueProblem(*key, *value).empty()) {
      return Error{std::string(StyleKeyName(*key)) + "=" + Excerpt(stored) + " is not " + Wanted(*key), path, ""};
    }
    At(values, *key) = *value;
  }
  return values;
}

Result<StyleValues> ReadProjectStyle(const std::string& path) {
  std::string text;
  std::string note;
  auto found = StyleFileIn(DirectoryOf(path), FileNameOf(path), text, note);
  if (!found) return found.error();
  if (!found.value()) {
    if (note.empty()) return SystemError("cannot open", path, ENOENT);
    return Error{"", note, ""};
  }
  return ProjectStyleFromText(text, path);
}

StyleValues UserStyleValues(std::string_view text) {
  const FormatStyle stored = StyleOf(LoadOptionsFromText(text));
  StyleValues values;
  for (StyleKey key : StyleKeys) {
    const std::optional<std::string> value = ProfileLookup(text, OptionsSection, StyleKeyName(key));
    if (value && !value->empty()) At(values, key) = StyleValue(stored, key);
  }
  return values;
}

Result<StyleInForce> ResolveStyle(const std::string& folder, const StyleValues& flags, const std::string& optionsPath) {
  ProjectStyleSearch search;
  StyleValues project;
  if (!folder.empty()) {
    auto found = SearchProjectStyle(folder);
    if (!found) return found.error();
    search = std::move(found.value());
  }
  if (!search.path.empty()) {
    auto read = ProjectStyleFromText(search.text, search.path, &search.notes);
    if (!read) return read.error();
    project = read.value();
  }
  bool leftToUser = false;
  for (StyleKey key : StyleKeys) leftToUser = leftToUser || (!At(flags, key) && !At(project, key));
  StyleValues user;
  if (leftToUser && !optionsPath.empty()) {
    auto text = ReadProfileFile(optionsPath);
    if (!text) return text.error();
    user = UserStyleValues(text.value());
  }
  StyleInForce inForce = CombineStyle(flags, project, user);
  inForce.projectFile = search.path;
  inForce.notes = std::move(search.notes);
  if (leftToUser) inForce.optionsFile = optionsPath;
  return inForce;
}

Error StyleValueError(const StyleInForce& inForce, StyleKey key) {
  return Error{StyleValueProblem(key, StyleValue(inForce.style, key)), inForce.FileOf(key), ""};
}

}  // namespace lw
