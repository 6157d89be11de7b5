#pragma once

// Exit codes of the command line, and the name it prefixes its messages with.

#include <string_view>

namespace lw {

inline constexpr std::string_view ProgramName = "linewright";

// ExitOk: done; nesting errors are reported as progress lines and leave it so.
inline constexpr int ExitOk = 0;
// ExitChanges: --check or --diff found files that formatting would change.
inline constexpr int ExitChanges = 1;
// ExitNotDeleted: clean left some backup or temporary file it could not delete.
inline constexpr int ExitNotDeleted = 1;
// ExitFailure: a usage error, an unreadable project, or a file that failed.
inline constexpr int ExitFailure = 2;

}  // namespace lw
