// The executable's calls into its Qt module (qt_loader.h): they load the
// module and call its entry points. Qt's libraries take most of the time a
// short command runs; list and format never load them.
//
// The module is code the program runs with its user's rights, so it is
// taken from one place only: beside the program in the build tree (the
// folder the build wrote the program to, known when it was compiled), and
// from LIBDIR/linewright beside bin/ for any other copy of the program (an
// installed one). A module, or a folder above it, that someone other than
// root or the program's owner could have put there is refused.

#include "cli/qt_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/qt_module.h"
#include "common/result.h"
#include "common/text.h"
#include "options/options_location.h"
#include "platform/file_system.h"

namespace lw {
namespace {

// LexicallyNormal: an absolute path with its "." and ".." folded away. The
// program's own path comes from /proc/self/exe, which holds no links, so
// "bin/../lib" is "lib".
std::string LexicallyNormal(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string normal;
  for (const std::string& part : parts) normal += "/" + part;
  return normal.empty() ? "/" : normal;
}

bool SameFolder(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Distrust: why a module file (or a folder holding one) with info may have
// been put there by someone else, or empty. Only root and owner are trusted;
// a folder writable by others is trusted only when it is sticky (others
// cannot then replace what it holds).
std::string Distrust(const struct stat& info, uid_t owner, bool folder) {
  if (info.st_uid != 0 && info.st_uid != owner) {
    return "owned by user " + std::to_string(info.st_uid) + ", neither root nor the program's owner";
  }
  if ((info.st_mode & S_IWOTH) != 0 && !(folder && (info.st_mode & S_ISVTX) != 0)) return "writable by others";
  return {};
}

// ModulePath: where this copy of the program takes its module from; owner
// is set to the program file's owner.
Result<std::string> ModulePath(uid_t& owner) {
  auto dir = ProgramDirectory();
  struct stat program {};
  if (!dir) return dir.error();
  if (::stat("/proc/self/exe", &program) != 0) return SystemError("cannot find the program's own folder", "/proc/self/exe");
  owner = program.st_uid;
  if (SameFolder(dir.value(), LW_BUILD_PROGRAM_DIR)) return JoinPath(dir.value(), QtModuleName);
  return JoinPath(LexicallyNormal(JoinPath(dir.value(), LW_INSTALLED_MODULE_DIR)), QtModuleName);
}

// TrustedModule: the real path of the module file at path, once it and every
// folder above it have been checked; else why it cannot be loaded.
Result<std::string> TrustedModule(const std::string& path, uid_t owner) {
  char* resolved = ::realpath(DirectoryOf(path).c_str(), nullptr);
  if (resolved == nullptr) return SystemError("", "");
  const std::string folder = resolved;
  ::free(resolved);
  for (std::string dir = folder;; dir = DirectoryOf(dir)) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) return SystemError("", "");
    if (const std::string problem = Distrust(info, owner, true); !problem.empty()) {
      return Error{"", "", "refused: its folder " + dir + " is " + problem};
    }
    if (dir == "/") break;
  }
  const std::string file = JoinPath(folder, FileNameOf(path));
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return Error{"", "", "refused: it is a symbolic link"};
    return SystemError("", "");
  }
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  const int err = errno;
  ::close(fd);
  if (!known) return SystemError("", "", err);
  if (!S_ISREG(info.st_mode)) return Error{"", "", "refused: not a regular file"};
  if (const std::string problem = Distrust(info, owner, false); !problem.empty()) {
    return Error{"", "", "refused: it is " + problem};
  }
  return file;
}

// OtherBuild: why the module loaded from path cannot be called, having been
// built for another version of the program (what crosses its entry points
// would not be what it expects), or empty. A module that does not say what
// it was built for is one of an older build.
std::string OtherBuild(void* module, const std::string& path) {
  using Interface = decltype(&LinewrightModuleInterface);
  auto* interface = reinterpret_cast<Interface>(::dlsym(module, "LinewrightModuleInterface"));
  const char* said = interface != nullptr ? interface() : nullptr;
  const std::string theirs = said != nullptr ? Excerpt(said) : "of an unknown version";
  const std::string ours = QtModuleInterfaceText();
  if (theirs == ours) return {};
  return path + ": built for another version of linewright (module " + theirs + "; program " + ours + "); reinstall it";
}

// LoadModule: the module, loaded once checked; else null after saying on err
// why it cannot be had.
void* LoadModule(std::ostream& err) {
  uid_t owner = 0;
  const auto path = ModulePath(owner);
  if (!path) {
    PrintError(err, path.error());
    return nullptr;
  }
  const auto trusted = TrustedModule(path.value(), owner);
  if (!trusted) {
    PrintNote(err, "cannot load " + path.value() + ": " + trusted.error().reason);
    return nullptr;
  }
  // Every folder up to the root is one that only root or the owner can
  // change, so the path still names the file checked.
  void* module = ::dlopen(trusted.value().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = ::dlerror();
    PrintNote(err, "cannot load " + path.value() + ": " + (reason != nullptr ? reason : "unknown reason"));
    return nullptr;
  }
  if (const std::string problem = OtherBuild(module, path.value()); !problem.empty()) {
    PrintNote(err, problem);
    ::dlclose(module);
    return nullptr;
  }
  return module;
}

// ModuleEntry: the named entry point of the module, or null after saying on
// err why it cannot be had.
void* ModuleEntry(const char* entry, std::ostream& err) {
  static void* module = nullptr;
  if (module == nullptr) module = LoadModule(err);
  if (module == nullptr) return nullptr;
  void* found = ::dlsym(module, entry);
  if (found == nullptr) PrintNote(err, std::string(QtModuleName) + " has no " + entry);
  return found;
}

}  // namespace

int RunDesktopInModule(int argc, char** argv) {
  auto* run = reinterpret_cast<decltype(&LinewrightRunDesktop)>(ModuleEntry("LinewrightRunDesktop", std::cerr));
  return run != nullptr ? run(argc, argv) : ExitFailure;
}

int PrintInModule(const PrintRequest& request, std::ostream& out, std::ostream& err) {
  auto* print = reinterpret_cast<decltype(&LinewrightPrintCommand)>(ModuleEntry("LinewrightPrintCommand", err));
  return print != nullptr ? print(request, out, err) : ExitFailure;
}

}  // namespace lw
