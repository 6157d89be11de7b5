// A Qt module as another build of the program would have left it: one of
// the same version built from other headers (with LW_STALE_SAYS_VERSION;
// its PrintRequest has another size), or one older than the check, which
// says nothing. Its entry points only say that they ran: a program
// that calls them has let the module in.

#include <iostream>
#include <ostream>

#include "version.h"

#define LW_STALE_ENTRY extern "C" __attribute__((visibility("default")))

#ifdef LW_STALE_SAYS_VERSION
LW_STALE_ENTRY const char* LinewrightModuleInterface() {
  return LINEWRIGHT_VERSION " (interface 1, request 8 bytes, stream 272, string 32)";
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
