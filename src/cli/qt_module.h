#pragma once

// The Qt module: the desktop window and the print command, in a shared
// library of their own (liblinewright_qt.so; qt_loader.cpp says where) that
// the executable loads when it needs one of them.
//
// The module exports its entry points and nothing else (the build hides
// every other symbol), so that nothing in it can bind to a name the
// executable happens to export, and the other way round.

#include <ostream>
#include <string>

#include "cli/print_command.h"
#include "version.h"

// LW_MODULE_ENTRY marks the module's entry points, the only names it
// exports.
#define LW_MODULE_ENTRY __attribute__((visibility("default")))

inline constexpr const char* QtModuleName = "liblinewright_qt.so";

// QtModuleInterface: the number of the entry points' interface; raised when
// what crosses them changes in a way the sizes below may not show.
inline constexpr int QtModuleInterface = 1;

// QtModuleInterfaceText: what the program and its module must agree on for
// the calls between them to be sound: the program's version, the interface
// number and the sizes of what crosses (a PrintRequest, streams, strings).
// Both sides make it from these same headers; "0.1.0 (interface 1, ...)".
inline std::string QtModuleInterfaceText() {
  return std::string(LINEWRIGHT_VERSION) + " (interface " + std::to_string(QtModuleInterface) + ", request " +
         std::to_string(sizeof(lw::PrintRequest)) + " bytes, stream " + std::to_string(sizeof(std::ostream)) +
         ", string " + std::to_string(sizeof(std::string)) + ")";
}

extern "C" {
// LinewrightModuleInterface: the module's QtModuleInterfaceText, which the
// program compares with its own before it calls anything else; the text
// lives as long as the module is loaded.
LW_MODULE_ENTRY const char* LinewrightModuleInterface();
LW_MODULE_ENTRY int LinewrightRunDesktop(int argc, char** argv);
LW_MODULE_ENTRY int LinewrightPrintCommand(const lw::PrintRequest& request, std::ostream& out, std::ostream& err);
}
