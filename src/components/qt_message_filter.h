#pragma once

// InstallQtMessageFilter: Qt's own messages go on to stderr as before, less
// the warning that XDG_RUNTIME_DIR is unset (as under sudo and in CI): Qt
// does without it, and it says nothing to the user.
//
// With fatalWhat given, a fatal message of Qt (a display that cannot be
// opened) is printed as "linewright: FATALWHAT: MESSAGE", then hint, and the
// program ends with status 2 instead of aborting; without it (nullptr), fatal
// messages go on as Qt's. Both texts must live as long as the program
// (string literals).

namespace lw {

void InstallQtMessageFilter(const char* fatalWhat = nullptr, const char* hint = "");

}  // namespace lw
