// lw_vbgen DIR FILES LINES [SEED]: writes a generated Visual Basic project
// (bench.vbp and FILES source files of LINES lines each) into DIR.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "vbgen.h"

namespace {

bool ParseCount(const char* text, unsigned long long max, unsigned long long& out) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0' && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long files = 0;
  unsigned long long lines = 0;
  unsigned long long seed = 1;
  if (argc < 4 || argc > 5 || !ParseCount(argv[2], 100000, files) || !ParseCount(argv[3], 1000000000, lines) ||
      (argc == 5 && !ParseCount(argv[4], 0xFFFFFFFFull, seed))) {
    std::cerr << "usage: lw_vbgen DIR FILES LINES [SEED]\n"
                 "  writes DIR/" << lw::GeneratedProjectName
              << " and FILES generated source files of LINES lines each\n";
    return 2;
  }
  const std::string dir = argv[1];
  if (lw::Status status = lw::WriteProject(dir, files, lines, static_cast<std::uint32_t>(seed)); !status) {
    std::cerr << "lw_vbgen: " << status.error().Message() << "\n";
    return 2;
  }
  std::cout << dir << "/" << lw::GeneratedProjectName << ": " << files << " files, " << files * lines
            << " lines\n";
  return 0;
}
