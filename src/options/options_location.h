#pragma once

// Where the options file lives.
//
// In order: the file named by --ini; the file named by the environment
// variable LINEWRIGHT_INI; kavro.ini in the program's directory when that
// directory is writable (a portable install); $XDG_CONFIG_HOME/linewright/
// kavro.ini; ~/.config/linewright/kavro.ini.

#include <string>
#include <string_view>

#include "common/result.h"

namespace lw {

inline constexpr std::string_view OptionsFileName = "kavro.ini";
inline constexpr std::string_view OptionsEnvironmentVariable = "LINEWRIGHT_INI";

// AddBackslash: path with a directory separator ("/" here) appended unless its
// last character already is one ("/" or "\"). An empty path stays empty, so
// that a bare file name is taken relative to the working directory.
std::string AddBackslash(std::string_view path);

// HomeDirectory: $HOME, else the effective user's home from the password
// database; empty when neither is known.
std::string HomeDirectory();

// ProgramDirectory: the directory of the running executable (/proc/self/exe).
Result<std::string> ProgramDirectory();

// The inputs of the choice; an empty text means "not given".
struct OptionsLocationInput {
  std::string explicitIni;  // --ini FILE
  std::string envIni;       // $LINEWRIGHT_INI
  std::string programDir;   // empty when unknown
  bool programDirWritable = false;
  std::string xdgConfigHome;  // ignored unless absolute
  std::string home;           // $HOME (or the user's home from the password database)
};

// ResolveOptionsFilePath makes the choice above; pure. Error when every step
// is missing (no program directory that is writable and no home directory).
Result<std::string> ResolveOptionsFilePath(const OptionsLocationInput& input);

// OptionsFilePath makes the choice with the real environment; explicitIni is
// the --ini argument (empty when not given).
Result<std::string> OptionsFilePath(std::string_view explicitIni);

}  // namespace lw
