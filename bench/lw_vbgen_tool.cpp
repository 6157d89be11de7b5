// lw_vbgen DIR FILES LINES [SEED [MAXLINES]]: writes a generated Visual
// Basic project (bench.vbp and FILES source files of LINES lines each, or of
// LINES to MAXLINES lines) into DIR.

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
  unsigned long long maxLines = 0;
  if (argc < 4 || argc > 6 || !ParseCount(argv[2], 100000, files) || !ParseCount(argv[3], 1000000000, lines) ||
      (argc >= 5 && !ParseCount(argv[4], 0xFFFFFFFFull, seed)) ||
      (argc == 6 && (!ParseCount(argv[5], 1000000000, maxLines) || maxLines < lines))) {
    std::cerr << "usage: lw_vbgen DIR FILES LINES [SEED [MAXLINES]]\n"
                 "  writes DIR/" << lw::GeneratedProjectName
              << " and FILES generated source files of LINES lines each (of LINES to MAXLINES lines)\n";
    return 2;
  }
  const std::string dir = argv[1];
  if (lw::Status status = lw::WriteProject(dir, files, lines, static_cast<std::uint32_t>(seed), lw::Dialect::Vb4,
                                           maxLines);
      !status) {
    std::cerr << "lw_vbgen: " << status.error().Message() << "\n";
    return 2;
  }
  std::cout << dir << "/" << lw::GeneratedProjectName << ": " << files << " files\n";
  return 0;
}
