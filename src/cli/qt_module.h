#pragma once

// The Qt module: the desktop window and the print command, in a shared
// library of their own (liblinewright_qt.so; qt_loader.cpp says where) that
// the executable loads when it needs one of them.

#include <ostream>

namespace lw {
struct PrintRequest;
}

inline constexpr const char* QtModuleName = "liblinewright_qt.so";

extern "C" {
int LinewrightRunDesktop(int argc, char** argv);
int LinewrightPrintCommand(const lw::PrintRequest& request, std::ostream& out, std::ostream& err);
}
