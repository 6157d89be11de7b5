// RunDesktop and PrintCommand of the executable: they load the Qt module
// beside it and call its entry points. Qt's libraries take most of the time
// a short command runs; list and format never load them.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>

#include "cli/exit_codes.h"
#include "cli/print_command.h"
#include "cli/qt_module.h"
#include "common/text.h"
#include "mainfrm/desktop_app.h"
#include "platform/file_system.h"

namespace lw {
namespace {

// ModuleEntry: the named entry point of the module beside the executable,
// or null after saying on err why it cannot be had.
void* ModuleEntry(const char* entry, std::ostream& err) {
  static void* module = nullptr;
  if (module == nullptr) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
      err << ProgramName << ": cannot find the program's own folder\n";
      return nullptr;
    }
    self[length] = '\0';
    // Beside the program in the build tree; in LIBDIR/linewright installed.
    const std::string dir = DirectoryOf(self);
    std::string path = JoinPath(dir, QtModuleName);
    const std::string installed = JoinPath(JoinPath(dir, LW_INSTALLED_MODULE_DIR), QtModuleName);
    if (::access(path.c_str(), F_OK) != 0 && ::access(installed.c_str(), F_OK) == 0) path = installed;
    module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* reason = ::dlerror();
      err << ProgramName << ": cannot load " << path << ": " << (reason != nullptr ? reason : "unknown reason") << '\n';
      return nullptr;
    }
  }
  void* found = ::dlsym(module, entry);
  if (found == nullptr) err << ProgramName << ": " << QtModuleName << " has no " << entry << '\n';
  return found;
}

}  // namespace

int RunDesktop(int argc, char** argv) {
  auto* run = reinterpret_cast<decltype(&LinewrightRunDesktop)>(ModuleEntry("LinewrightRunDesktop", std::cerr));
  return run != nullptr ? run(argc, argv) : ExitFailure;
}

int PrintCommand(const PrintRequest& request, std::ostream& out, std::ostream& err) {
  auto* print = reinterpret_cast<decltype(&LinewrightPrintCommand)>(ModuleEntry("LinewrightPrintCommand", err));
  return print != nullptr ? print(request, out, err) : ExitFailure;
}

}  // namespace lw
