// fuzz_project_reader: the project file and group readers over any bytes.
//
// The input's first byte chooses the code page of names (one of the source
// code pages) and the size of the reader's buffer, the rest is the bytes of
// a .mak, .vbp or .vbg file. They are read as ReadProject and ReadGroup read
// a file: ReadProjectLines and ReadGroupLines over a LineReader of a file
// (an anonymous one in memory), and once more over the text
// (ParseProjectText, ParseGroupText). Aborts when
//  - the file and the text read differently, or a read fails other than
//    with "not a text file" for bytes that hold a NUL;
//  - an entry is not a line naming a member, holds a line end, or has an
//    ASCII capital outside a two-byte character of the code page, or the
//    entries are out of byte order;
//  - ListedFileName hands back a name that is empty, absolute or not the
//    entry's tail;
//  - an entry rebased to a group's folder (and not kept as it was) lists
//    another name than the prefix and its own, or a rebased entry of the
//    group's own folder changes;
//  - EntryRelativePath changes the length of a name or leaves a "\" that is
//    no second byte of a two-byte character;
//  - a group's project path is empty or listed twice;
//  - ProjectEntryPath or GroupProjectPath finds a path below a directory that
//    does not exist;
//  - a spelling kept of an entry is not the entry but for letter case, or
//    the name shown of a missing file is empty or not as its project spells it.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "project/entry_file.h"
#include "project/project_group.h"
#include "project/project_reader.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view entry) {
  std::fprintf(stderr, "fuzz_project_reader: %s\n  entry: [%.*s]\n", what, static_cast<int>(entry.size()),
               entry.data());
  std::abort();
}

constexpr std::string_view kMissingDir = "/nonexistent-linewright-fuzz-dir";

// CapitalOutsideCharacters: an ASCII capital that is no second byte of a
// two-byte character of the code page.
bool CapitalOutsideCharacters(std::string_view text, int codePage) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (lw::IsLeadByte(codePage, byte)) {
      ++i;
    } else if (byte >= 'A' && byte <= 'Z') {
      return true;
    }
  }
  return false;
}

void CheckRelativePath(std::string_view listed, int codePage) {
  const std::string relative = lw::EntryRelativePath(listed, codePage);
  if (relative.size() != listed.size()) Fail("relative path of another length", listed);
  for (std::size_t i = 0; i < relative.size(); ++i) {
    if (lw::IsLeadByte(codePage, static_cast<unsigned char>(relative[i]))) {
      ++i;
    } else if (relative[i] == '\\') {
      Fail("a separator left in the relative path", listed);
    }
  }
}

// InMemoryFile: a file holding bytes, its offset at its start; -1 when none
// can be made.
int InMemoryFile(std::string_view bytes) {
  const int fd = ::memfd_create("fuzz.vbp", MFD_CLOEXEC);
  if (fd < 0) return -1;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// ReadAsAFile: read the bytes as the file readers read a file, with a buffer
// of bufferSize bytes, through read (ReadProjectLines or ReadGroupLines).
template <typename Read>
auto ReadAsAFile(std::string_view bytes, std::size_t bufferSize, Read read) {
  const int fd = InMemoryFile(bytes);
  if (fd < 0) std::abort();  // the machine, not the reader: no memory file
  lw::LineReader reader(bufferSize);
  reader.Adopt(fd, "fuzz.vbp");
  return read(reader);
}

// CheckSameRead: the file and the text read alike; the only failure is a NUL.
template <typename T>
void CheckSameRead(const lw::Result<T>& file, const lw::Result<T>& text, std::string_view bytes) {
  const bool nul = bytes.find('\0') != std::string_view::npos;
  for (const lw::Result<T>* read : {&file, &text}) {
    if (read->ok() == nul) Fail(nul ? "bytes with a NUL read" : "a read failed", read->ok() ? "" : read->error().Message());
    if (!read->ok() && read->error().reason != "not a text file") Fail("another failure than a NUL", read->error().Message());
  }
  if (file.ok() && file.value() != text.value()) Fail("the file and the text read differently", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto pages = lw::SourceCodePages();
  const int codePage = pages[data[0] % pages.size()].number;
  // Buffers of 1 to 16 bytes split lines and CR LF pairs across fills; 64 KiB
  // is the reader's own, as ReadProject uses it.
  const std::size_t choice = data[0] / pages.size() % 17;
  const std::size_t bufferSize = choice == 16 ? 64 * 1024 : choice + 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  lw::FolderNames names(codePage);

  const auto read = ReadAsAFile(text, bufferSize, [&](lw::LineReader& reader) {
    return lw::ReadProjectLines(reader, codePage, &names);
  });
  CheckSameRead(read, lw::ParseProjectText(text, codePage), text);
  const auto group = ReadAsAFile(text, bufferSize, [](lw::LineReader& reader) { return lw::ReadGroupLines(reader); });
  CheckSameRead(group, lw::ParseGroupText(text), text);
  if (!read.ok()) return 0;

  const std::vector<lw::ProjectEntry>& entries = read.value();
  if (!std::is_sorted(entries.begin(), entries.end())) Fail("entries out of order", entries.front());
  for (const lw::ProjectEntry& entry : entries) {
    if (!lw::IsProjectEntryLine(entry)) Fail("entry names no member", entry);
    if (entry.find_first_of("\r\n") != std::string::npos) Fail("entry holds a line end", entry);
    if (CapitalOutsideCharacters(entry, codePage)) Fail("entry not lower case", entry);

    const lw::Result<std::string> name = lw::ListedFileName(entry);
    if (name) {
      if (name.value().empty()) Fail("empty file name", entry);
      if (lw::IsAbsoluteEntryName(name.value())) Fail("absolute file name accepted", entry);
      if (!std::string_view(entry).ends_with(name.value())) Fail("file name not the entry's tail", entry);
      CheckRelativePath(name.value(), codePage);

      if (lw::RebasedEntry(entry, "") != entry) Fail("rebasing to the same folder changed the entry", entry);
      const lw::ProjectEntry rebased = lw::RebasedEntry(entry, "sub\\");
      const lw::Result<std::string> moved = lw::ListedFileName(rebased);
      if (rebased != entry && (!moved || moved.value() != "sub\\" + name.value())) {
        Fail("rebased entry lists another name", entry);
      }
    } else if (name.error().Message().empty()) {
      Fail("error without a message", entry);
    }
    if (lw::ProjectEntryPath(kMissingDir, entry, &names)) Fail("path found below a missing directory", entry);
    const std::string spelled = names.Spelled(entry);
    if (lw::ToLowerAsciiIn(spelled, codePage) != entry) Fail("spelling of another entry", entry);
    lw::ProjectFolders folders{std::string(kMissingDir), names};
    const std::string listed = lw::SpelledListed(entry, names);
    if (lw::ShownListed(folders, entry) != listed || listed.empty()) Fail("a missing file shown otherwise", entry);
  }

  std::set<std::string> seen;
  for (const std::string& project : group.value()) {
    if (project.empty()) Fail("empty project path", project);
    if (!seen.insert(lw::ToLowerAscii(project)).second) Fail("project listed twice", project);
    CheckRelativePath(project, codePage);
    if (lw::GroupProjectPath(kMissingDir, project, &names)) Fail("project found below a missing directory", project);
  }
  return 0;
}
