// fuzz_project_reader: the project file reader over any bytes.
//
// The input is the text of a .mak or .vbp file. Aborts when an entry is not
// a lower-case line naming a form or module, when the entries are out of
// byte order, or when ListedFileName hands back a name that is empty,
// absolute or not part of its entry. ProjectEntryPath below a directory that
// does not exist must fail for every entry.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "project/project_reader.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view entry) {
  std::fprintf(stderr, "fuzz_project_reader: %s\n  entry: [%.*s]\n", what, static_cast<int>(entry.size()),
               entry.data());
  std::abort();
}

constexpr std::string_view kMissingDir = "/nonexistent-linewright-fuzz-dir";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<lw::ProjectEntry> entries = lw::ParseProjectText(text);
  if (!std::is_sorted(entries.begin(), entries.end())) Fail("entries out of order", entries.front());

  for (const lw::ProjectEntry& entry : entries) {
    if (!lw::IsProjectEntryLine(entry)) Fail("entry names no form or module", entry);
    if (entry.find_first_of("\r\n") != std::string::npos) Fail("entry holds a line end", entry);
    if (std::any_of(entry.begin(), entry.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      Fail("entry not lower case", entry);
    }

    const lw::Result<std::string> name = lw::ListedFileName(entry);
    if (name) {
      if (name.value().empty()) Fail("empty file name", entry);
      if (lw::IsAbsoluteEntryName(name.value())) Fail("absolute file name accepted", entry);
      if (entry.find(name.value()) == std::string::npos) Fail("file name not taken from the entry", entry);
    } else if (name.error().Message().empty()) {
      Fail("error without a message", entry);
    }

    if (lw::ProjectEntryPath(kMissingDir, entry)) Fail("path found below a missing directory", entry);
  }

  return 0;
}
