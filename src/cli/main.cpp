#include <iostream>

#include "cli/cli.h"
#include "mainfrm/desktop_app.h"

int main(int argc, char** argv) {
  if (lw::StartsDesktop(argc, argv)) return lw::RunDesktop(argc, argv);
  return lw::RunCli(argc, argv, std::cout, std::cerr);
}
