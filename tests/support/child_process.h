#pragma once

// InChildProcess runs a piece of a test in a forked process, for what must
// not touch the test program itself (resource limits, dropped rights).

#include <cstdio>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace lw::testing {

// The user and group a child drops to when the tests run as root.
inline constexpr uid_t UnprivilegedId = 65534;

// Runs body in a child process and returns its exit code (body's result), or
// -1 when the child could not start or ended abnormally. With unprivileged
// set and the tests running as root, the child first becomes UnprivilegedId,
// so that file permissions bind it as they bind any other user; it exits
// with 3 when that fails.
template <typename Body>
int InChildProcess(Body body, bool unprivileged) {
  std::fflush(nullptr);  // buffered output must not be written twice
  const pid_t child = ::fork();
  if (child == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgid(UnprivilegedId) != 0 || ::setuid(UnprivilegedId) != 0)) {
      ::_exit(3);
    }
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// GiveToChild hands path to the user an unprivileged child runs as, when the
// tests run as root; otherwise the path already belongs to the user the child
// runs as. Either way the child then owns the path, as a user owns the files
// it works on. Returns false when the change of owner fails.
inline bool GiveToChild(const std::string& path) {
  return ::geteuid() != 0 || ::chown(path.c_str(), UnprivilegedId, UnprivilegedId) == 0;
}

}  // namespace lw::testing
