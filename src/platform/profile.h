#pragma once

// The profile (INI) service: Windows-style private profile files.
//
// Semantics that stored files rely on:
//  - sections "[name]" and keys "key=value" are found with letter case ignored;
//  - blanks around a key and around a value are not part of them;
//  - setting a key replaces its value where it stands, or appends the key at
//    the end of its section; a missing section is appended at the end of the
//    file, a missing file is created;
//  - every other line (comments, other sections and keys, odd lines) is kept
//    byte for byte, line ends included;
//  - a value is cut at its first CR or LF, so a value can never add a key.
// The text functions are pure (and fuzzed); the file functions write through a
// temporary file in the same directory and a rename, so a reader never sees a
// half-written file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lw {

// ProfileSectionName: the name of a "[name]" line of an INI text (blanks
// inside the brackets are not part of it), or nullopt for any other line.
std::optional<std::string_view> ProfileSectionName(std::string_view content);

// ProfileKeyLine: a "key=value" line, its key and where its value lies in
// the line's content, blanks around it excluded.
struct ProfileKeyLine {
  std::string_view key;
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;

  std::string_view Value(std::string_view content) const { return content.substr(valueBegin, valueEnd - valueBegin); }
};

// ParseProfileKeyLine: the key line content is, or nullopt for a comment
// (";"), a section, a line without "=" or one with an empty key.
std::optional<ProfileKeyLine> ParseProfileKeyLine(std::string_view content);

// ProfileLookup finds key in section of an INI text; nullopt when missing.
std::optional<std::string> ProfileLookup(std::string_view text, std::string_view section, std::string_view key);

// ProfileAssign returns text with key of section set to value (see above).
std::string ProfileAssign(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value);

// ReadProfileFile reads a whole INI file; a missing file gives an empty text.
Result<std::string> ReadProfileFile(const std::string& path);

// WriteProfileFile replaces the file with text atomically (temporary + rename).
Status WriteProfileFile(const std::string& path, std::string_view text);

// GetPrivateProfileString: the value, or fallback when file, section or key is
// missing or the file cannot be read.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                    const std::string& file);

// WritePrivateProfileString sets one key in the file.
Status WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                                 const std::string& file);

}  // namespace lw
