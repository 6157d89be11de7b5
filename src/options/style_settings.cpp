#include "options/style_settings.h"

#include <limits.h>
#include <stdlib.h>

#include "common/text.h"
#include "options/ini_file.h"
#include "options/options_store.h"
#include "platform/file_system.h"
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

std::string FindProjectStyleFile(const std::string& folder) {
  std::string dir = RealFolder(folder);
  while (!dir.empty()) {
    const std::string candidate = JoinPath(dir, ProjectStyleFileName);
    if (PathExists(candidate)) return candidate;
    if (dir == "/" || PathExists(JoinPath(dir, ".git"))) break;
    dir = DirectoryOf(dir);
  }
  return {};
}

Result<StyleValues> ProjectStyleFromText(std::string_view text, const std::string& path) {
  StyleValues values;
  for (StyleKey key : StyleKeys) {
    const std::optional<std::string> stored = ProfileLookup(text, StyleSection, StyleKeyName(key));
    if (!stored || stored->empty()) continue;
    std::optional<int> value = WholeNumber(*stored);
    if (key == StyleKey::CommentColumn && EqualsIgnoreCase(*stored, "keep")) value = KeepCommentColumn;
    if (!value || !StyleValueProblem(key, *value).empty()) {
      return Error{std::string(StyleKeyName(key)) + "=" + *stored + " is not " + Wanted(key), path, ""};
    }
    At(values, key) = *value;
  }
  return values;
}

Result<StyleValues> ReadProjectStyle(const std::string& path) {
  auto text = ReadProfileFile(path);
  if (!text) return text.error();
  return ProjectStyleFromText(text.value(), path);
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
  std::string projectFile;
  StyleValues project;
  if (!folder.empty()) projectFile = FindProjectStyleFile(folder);
  if (!projectFile.empty()) {
    auto read = ReadProjectStyle(projectFile);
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
  inForce.projectFile = projectFile;
  if (leftToUser) inForce.optionsFile = optionsPath;
  return inForce;
}

Error StyleValueError(const StyleInForce& inForce, StyleKey key) {
  return Error{StyleValueProblem(key, StyleValue(inForce.style, key)), inForce.FileOf(key), ""};
}

}  // namespace lw
