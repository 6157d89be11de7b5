#pragma once

// INI access for the options: one value of one section of a profile file,
// with the profile semantics of platform/profile.h.

#include <string>
#include <string_view>

#include "common/result.h"

namespace lw {

inline constexpr std::string_view OptionsSection = "Options";
inline constexpr std::string_view OptionsFileName = "kavro.ini";

// ReadIni: the value of key in section of file, blanks around it removed, or
// fallback when the file, the section or the key is missing or the file cannot
// be read. Values are not cut to any length.
std::string ReadIni(std::string_view section, std::string_view key, std::string_view fallback, const std::string& file);

// WriteIni sets key in section of file (created when missing), replacing the
// file atomically. The value is cut at its first CR or LF. A file that exists
// but cannot be read is left alone and reported.
Status WriteIni(std::string_view section, std::string_view key, std::string_view value, const std::string& file);

// AddBackslash: path with a directory separator ("/" here) appended unless its
// last character already is one ("/" or "\"). An empty path stays empty, so
// that a bare file name is taken relative to the working directory.
std::string AddBackslash(std::string_view path);

}  // namespace lw
