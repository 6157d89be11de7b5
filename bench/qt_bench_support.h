#pragma once

// What the benchmark programs that run Qt share: a failure said on stderr
// under the program's name, and Qt set up to run without a display.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/result.h"

namespace lw::bench {

// Report says a failed status as "PROGRAM: message" on stderr; true when it is ok.
inline bool Report(const char* program, const Status& status) {
  if (!status) std::fprintf(stderr, "%s: %s\n", program, status.error().Message().c_str());
  return status.ok();
}

// UseOffscreenQt: Qt measures and paints on the offscreen platform; a private
// runtime directory keeps it from warning when the session has none. Call
// before the application object is made.
inline void UseOffscreenQt(const std::string& runtimeDir) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
}

}  // namespace lw::bench
