#pragma once

// The executable's way into its Qt module (qt_module.h): each call loads the
// module when it is not loaded yet and calls the matching entry point. They
// have names of their own, never those of the module's code, so that no
// call can land back here from inside the module.
//
// When the module cannot be loaded (missing, refused as one others could
// have replaced, or built for another version of the program) the reason
// goes to err (std::cerr for the window) and they return ExitFailure.

#include <ostream>

namespace lw {

struct PrintRequest;

// RunDesktopInModule: RunDesktop (mainfrm/desktop_app.h), in the module.
int RunDesktopInModule(int argc, char** argv);

// PrintInModule: PrintCommand (cli/print_command.h), in the module.
int PrintInModule(const PrintRequest& request, std::ostream& out, std::ostream& err);

}  // namespace lw
