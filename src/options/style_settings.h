#pragma once

// Where the formatting style comes from. Four sources, each over the one
// before it: the defaults, the user's options file (section "Options"), the
// project style file (section "Style" of ".linewright.ini" in the project's
// folder or a folder above it, so that a team keeps its style with its code),
// and the command line's flags. Each key is taken from the highest source
// that sets it.
//
// A project style file is a team's shared setting: a value it holds that is
// not valid is an error, never a silent default. The options file keeps its
// lenient reading (options_store.h); a value out of range is reported where a
// command uses it (InvalidStyleKey).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "format/format_style.h"
#include "options/listing_options.h"

namespace lw {

inline constexpr std::string_view ProjectStyleFileName = ".linewright.ini";
inline constexpr std::string_view StyleSection = "Style";

// StyleValues: the values one source sets, by StyleKey (see StyleValue).
using StyleValues = std::array<std::optional<int>, StyleKeyCount>;

inline std::optional<int>& At(StyleValues& values, StyleKey key) { return values[static_cast<std::size_t>(key)]; }
inline const std::optional<int>& At(const StyleValues& values, StyleKey key) {
  return values[static_cast<std::size_t>(key)];
}

// AllValues: every key of style set.
StyleValues AllValues(const FormatStyle& style);

// StyleOf: the style the options hold; SetStyle stores style into them.
FormatStyle StyleOf(const ListingOptions& options);
void SetStyle(ListingOptions& options, const FormatStyle& style);

enum class StyleOrigin { Default, OptionsFile, ProjectFile, CommandLine };

struct StyleInForce {
  FormatStyle style;
  std::array<StyleOrigin, StyleKeyCount> origins{};  // by StyleKey
  std::string projectFile;  // the project style file found, or empty
  std::string optionsFile;  // the options file the user's values came from, or empty
  // What the search and the project style file hold that was not taken (a
  // file passed over, a key not known), each a line for a message.
  std::vector<std::string> notes;

  StyleOrigin OriginOf(StyleKey key) const { return origins[static_cast<std::size_t>(key)]; }
  // FileOf: the file key's value comes from; empty for a default or a flag.
  std::string FileOf(StyleKey key) const;
};

// CombineStyle: each key from flags, else project, else user, else the
// default. projectFile and optionsFile are left empty.
StyleInForce CombineStyle(const StyleValues& flags, const StyleValues& project, const StyleValues& user);

// ProjectStyleSearch: what the search for a folder's project style file found.
struct ProjectStyleSearch {
  std::string path;                // the file in force, or empty when there is none
  std::string text;                // its text, read from the very file that was checked
  std::vector<std::string> notes;  // the files passed over on the way, and why
};

// SearchProjectStyle finds the nearest project style file for a folder: the
// one in the folder itself, else in its parents up to the first folder that
// holds ".git" (the repository root), the user's home folder, or "/". The
// folder need not exist (a file an editor has not saved yet): the search
// starts at its nearest existing ancestor. The path found is absolute,
// without symbolic links in its folders.
//
// A style file is a team's setting, but one a stranger may plant: a file is
// passed over, with a note, when it is a symbolic link (never followed),
// when it or its folder is owned by someone other than the user (the
// effective user) or root, or when it or its folder is writable by others
// (sticky or not, as /tmp is). What is read is the file that was checked.
// A style file that is no regular file, or cannot be read, is an error.
Result<ProjectStyleSearch> SearchProjectStyle(const std::string& folder);

// FindProjectStyleFile: the path SearchProjectStyle finds, empty when there is
// none (or the search failed).
std::string FindProjectStyleFile(const std::string& folder);

// ProjectStyleFromText reads section Style of a project style file's text
// (a UTF-8 byte-order mark at its start is skipped). Indent,
// ContinuationIndent: a whole number in their range; IndentCase,
// DirectivesColumn1: 0 or 1; CommentColumn: 0, -1 or "keep", or a column from
// 20 to 120. A key with an empty value sets nothing. A value that is not
// valid is an error naming path, key and value (at most MaxQuotedBytes of
// it); a key set twice (letter case ignored; also in a second [Style]) is an
// error naming both lines. Keys of other names, other sections, keys outside
// any section and lines of no known form set nothing: each gets a note
// "PATH:LINE: ..." in notes (when given).
Result<StyleValues> ProjectStyleFromText(std::string_view text, const std::string& path,
                                         std::vector<std::string>* notes = nullptr);

// ReadProjectStyle reads the project style file at path, when it may be
// trusted by the rules of SearchProjectStyle (else an error saying why).
Result<StyleValues> ReadProjectStyle(const std::string& path);

// UserStyleValues: the style keys that the text of an options file holds (a
// non-empty value), read by the options file's rules.
StyleValues UserStyleValues(std::string_view text);

// ResolveStyle: the style in force for sources in folder: flags, the project
// style file found from folder (none when folder is empty), and the options
// file at optionsPath (read only when a key is left to it; a missing file
// sets nothing). A project style file or options file that cannot be read,
// or holds a value that is not valid, is an error; values of the options
// file that are out of range are left to InvalidStyleKey. The notes of the
// search and of the style file come with the style.
Result<StyleInForce> ResolveStyle(const std::string& folder, const StyleValues& flags, const std::string& optionsPath);

// StyleValueError: the error for an out-of-range value of key in force,
// naming the file it came from.
Error StyleValueError(const StyleInForce& inForce, StyleKey key);

}  // namespace lw
