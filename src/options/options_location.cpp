#include "options/options_location.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_system.h"

namespace lw {

namespace {

std::string Environment(const char* name) {
  const char* value = ::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out.push_back('/');
  return out;
}

std::string HomeDirectory() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

Result<std::string> ProgramDirectory() {
  std::vector<char> buffer(4096);
  while (true) {
    const ssize_t got = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (got < 0) return SystemError("cannot find the program's directory", "/proc/self/exe");
    if (static_cast<std::size_t>(got) < buffer.size()) {
      return DirectoryOf(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    buffer.resize(buffer.size() * 2);
  }
}

Result<std::string> ResolveOptionsFilePath(const OptionsLocationInput& input) {
  const std::string fileName(OptionsFileName);
  if (!input.explicitIni.empty()) return input.explicitIni;
  if (!input.envIni.empty()) return input.envIni;
  if (!input.programDir.empty() && input.programDirWritable) return AddBackslash(input.programDir) + fileName;
  // Relative XDG paths are invalid and ignored, as the base directory rules say.
  if (!input.xdgConfigHome.empty() && input.xdgConfigHome.front() == '/') {
    return JoinPath(JoinPath(input.xdgConfigHome, "linewright"), fileName);
  }
  if (!input.home.empty()) return JoinPath(JoinPath(input.home, ".config/linewright"), fileName);
  return Error{"cannot locate the options file", "", "no writable program directory and no home directory"};
}

Result<std::string> OptionsFilePath(std::string_view explicitIni) {
  OptionsLocationInput input;
  input.explicitIni = std::string(explicitIni);
  input.envIni = Environment(std::string(OptionsEnvironmentVariable).c_str());
  if (input.explicitIni.empty() && input.envIni.empty()) {
    if (auto dir = ProgramDirectory()) {
      input.programDir = dir.value();
      input.programDirWritable = ::access(input.programDir.c_str(), W_OK) == 0;
    }
    input.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    input.home = HomeDirectory();
  }
  return ResolveOptionsFilePath(input);
}

}  // namespace lw
