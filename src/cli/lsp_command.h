#pragma once

// The lsp command: the language server (src/lsp) on standard input and
// output, with the style `format --stdin --assume-filename` finds.

#include <ostream>
#include <string>

namespace lw {

// LspUsage: the help of `linewright lsp`: how to start it and what it offers.
const char* LspUsage();

// LspCommand serves a client on inFd and out until it exits; ini is the
// options file (empty: the usual place). Returns 0 after shutdown, else 1.
int LspCommand(const std::string& ini, int inFd, std::ostream& out, std::ostream& err);

}  // namespace lw
