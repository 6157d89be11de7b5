#pragma once

// Running commands through the shell in tests: quoting, exit status and the
// two output streams.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace lw::testing {

// ShellQuoted: text in single quotes for sh, with quotes inside it kept.
inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

struct CommandOutcome {
  int code = -1;  // exit status; -1 when the command did not end normally
  std::string out;
  std::string err;
};

// RunCommand runs command through sh; its stdout and stderr are caught in
// files of scratchDir, removed afterwards.
inline CommandOutcome RunCommand(const std::string& command, const std::filesystem::path& scratchDir) {
  const std::filesystem::path out = scratchDir / "stdout.txt";
  const std::filesystem::path err = scratchDir / "stderr.txt";
  const std::string full = command + " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
  const int status = std::system(full.c_str());
  CommandOutcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadBytes(out);
  o.err = ReadBytes(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return o;
}

// CaptureOutput runs command through sh and returns its standard output.
inline std::string CaptureOutput(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  ::pclose(pipe);
  return text;
}

}  // namespace lw::testing
