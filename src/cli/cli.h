#pragma once

// RunCli: the command-line front end of Linewright.
//
//   linewright [PROJECT | DIRECTORY]   (the desktop window; see StartsDesktop)
//   linewright list PROJECT
//   linewright format [--indent N] [--check | --diff] [--ini FILE] PROJECT [FILE...]
//   linewright format --stdin [--indent N] [--eol lf|crlf|keep] [--check] [--ini FILE]
//   linewright --help | --version
//
// Results go to out, messages ("linewright: PATH: reason") to err. Returns the
// exit code: 0 done, 1 --check/--diff found changes, 2 usage error,
// unreadable project or a file that failed. Never throws for bad input.

#include <ostream>

namespace lw {

struct PrintRequest;

// PrintRunner: what runs the print command once its arguments are read:
// PrintCommand itself (cli/print_command.h, on Qt), or the executable's call
// into its Qt module (PrintInModule, cli/qt_loader.h), which keeps Qt's
// libraries out of every other command.
using PrintRunner = int (*)(const PrintRequest& request, std::ostream& out, std::ostream& err);

// print runs the print command; inFd is where format --stdin reads its
// input (standard input by default).
int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err, PrintRunner print, int inFd = 0);

// UsageText: the --help text.
const char* UsageText();

// StartsDesktop: the arguments ask for the desktop window: none, or one path
// (one that exists, holds a "/", or ends in .vbp or .mak) that is neither a
// command nor an option. A lone unknown word is left to RunCli, which
// reports it as an unknown command.
bool StartsDesktop(int argc, char** argv);

}  // namespace lw
