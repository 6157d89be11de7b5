#include <unistd.h>

#include <iostream>

#include "cli/cli.h"
#include "cli/console.h"
#include "cli/qt_loader.h"

int main(int argc, char** argv) {
  if (lw::StartsDesktop(argc, argv)) return lw::RunDesktopInModule(argc, argv);
  // Results go out through a buffer that remembers why a write failed, so
  // that a full disk or a closed pipe is reported instead of ending in
  // silence.
  lw::DescriptorOutput output(STDOUT_FILENO);
  std::ostream out(&output);
  const int code = lw::RunCli(argc, argv, out, std::cerr, lw::PrintInModule);
  return lw::FinishOutput(code, out, output, std::cerr);
}
