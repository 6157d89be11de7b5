// The entry points of the program's Qt module: the desktop window and the
// print command. The executable loads the module only for them, so that
// list and format start without loading Qt (qt_loader.cpp).

#include "cli/qt_module.h"

#include "cli/print_command.h"
#include "mainfrm/desktop_app.h"

extern "C" {

const char* LinewrightModuleInterface() {
  static const std::string text = QtModuleInterfaceText();
  return text.c_str();
}

int LinewrightRunDesktop(int argc, char** argv) { return lw::RunDesktop(argc, argv); }

int LinewrightPrintCommand(const lw::PrintRequest& request, std::ostream& out, std::ostream& err) {
  return lw::PrintCommand(request, out, err);
}

}  // extern "C"
