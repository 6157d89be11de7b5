#pragma once

// RunDesktop: the desktop program. Makes the application, its services (the
// print engine on the one printer, the message boxes, the busy pointer, the
// help window and help key, the tips) and the main window, opens the project
// file or directory given as the one argument, and runs until the main
// window closes. Returns the exit code.

namespace lw {

int RunDesktop(int argc, char** argv);

}  // namespace lw
