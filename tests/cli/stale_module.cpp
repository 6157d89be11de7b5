// A Qt module as another build of the program would have left it: it says
// which (with LW_STALE_SAYS_VERSION), or nothing, as a module older than the
// check. Its entry points only say that they ran: a program
// that calls them has let the module in.

#include <iostream>
#include <ostream>

#define LW_STALE_ENTRY extern "C" __attribute__((visibility("default")))

#ifdef LW_STALE_SAYS_VERSION
LW_STALE_ENTRY const char* LinewrightModuleInterface() {
  return "0.0.9 (interface 1, request 280 bytes, stream 272, string 32)";
}
#endif

LW_STALE_ENTRY int LinewrightRunDesktop(int, char**) {
  std::cerr << "the stale module ran\n";
  return 0;
}

LW_STALE_ENTRY int LinewrightPrintCommand(const void*, std::ostream&, std::ostream& err) {
  err << "the stale module ran\n";
  return 0;
}
