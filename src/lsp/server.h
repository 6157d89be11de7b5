#pragma once

// RunServer: the language server over a pair of streams (standard input and
// output). One thread reads and frames the messages and takes back a
// $/cancelRequest's request while it is still queued; the caller's thread
// answers the messages in order (Session); a third runs the diagnostics of
// changed documents, a short while after a change (so that a burst of typing
// makes one analysis), one document at a time. Standard output carries
// messages only; the log goes to err.

#include <chrono>
#include <cstddef>
#include <ostream>

#include "lsp/document.h"
#include "lsp/session.h"

namespace lw::lsp {

struct ServerOptions {
  StyleSource styles;
  DocumentLimits limits;
  // The largest message read; a larger one is skipped with an error.
  std::size_t maxMessage = (std::size_t{256} << 20) + (std::size_t{64} << 20);
  // How long after the first change not yet analysed a document's analysis starts.
  std::chrono::milliseconds delay{15};
};

// RunServer serves the client on inFd and out until exit, or the end of the
// input. Returns the exit status: 0 after shutdown, else 1.
int RunServer(int inFd, std::ostream& out, std::ostream& err, const ServerOptions& options);

}  // namespace lw::lsp
