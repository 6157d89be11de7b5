#include "platform/profile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "platform/file_system.h"

namespace lw {

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view DefaultLineEnd = "\r\n";
// A profile is a small text; anything larger is not one of ours.
constexpr std::size_t MaxProfileSize = 16 * 1024 * 1024;

using Line = TextLine;

// Where a key lives in a text: its section's lines and the key's own line.
struct Place {
  std::optional<std::size_t> header;      // line index of the section header
  std::optional<std::size_t> lastFilled;  // last non-blank line of the section
  std::optional<std::size_t> keyLine;     // the key's line
  ProfileKeyLine key;
};

// FindPlace looks in the first section named section (letter case ignored)
// for the first line with key; later sections of the same name are not read.
Place FindPlace(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = ProfileSectionName(lines[i].content);
    if (!place.header) {
      if (name && EqualsIgnoreCase(*name, section)) {
        place.header = i;
        place.lastFilled = i;
      }
      continue;
    }
    if (name) break;  // the next section begins
    if (!Trim(lines[i].content, Blanks).empty()) place.lastFilled = i;
    if (place.keyLine) continue;
    if (const auto parsed = ParseProfileKeyLine(lines[i].content); parsed && EqualsIgnoreCase(parsed->key, key)) {
      place.keyLine = i;
      place.key = *parsed;
    }
  }
  return place;
}

std::string_view CutAtLineEnd(std::string_view value) { return value.substr(0, value.find_first_of("\r\n")); }

// A section or key name that can be written so that it reads back as itself.
bool IsWritableName(std::string_view name, bool isSection) {
  if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos) return false;
  if (isSection) return name.find(']') == std::string_view::npos;
  return name.find('=') == std::string_view::npos && name.front() != ';' && name.front() != '[';
}

// FirstLineEnd: the line end of the first line from index on that has one.
std::string_view FirstLineEnd(const std::vector<Line>& lines, std::size_t from) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (!lines[i].lineEnd.empty()) return lines[i].lineEnd;
  }
  return {};
}

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  if (const int err = WriteFully(fd, bytes); err != 0) return SystemError("cannot write", path, err);
  return {};
}

// CreateTemporary creates a new file beside target that no one else has, with
// the given mode (the umask applies, as for any new file).
Result<std::string> CreateTemporary(const std::string& target, mode_t mode, int& fd) {
  static std::atomic<unsigned> counter{0};
  const std::string dir = DirectoryOf(target);
  const std::string base = FileNameOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "." << base << ".tmp-" << ::getpid() << "-" << counter.fetch_add(1);
    const std::string path = JoinPath(dir, name.str());
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return path;
    if (errno != EEXIST) return SystemError("cannot create a temporary file for", target);
  }
  return SystemError("cannot create a temporary file for", target, EEXIST);
}

// WriteTarget: the file a write to path replaces. A symbolic link keeps being
// one: the file it points to is written instead.
std::string WriteTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  ::free(resolved);
  return target;
}

}  // namespace

std::optional<std::string_view> ProfileSectionName(std::string_view content) {
  const std::string_view rest = StripLeading(content, Blanks);
  if (rest.empty() || rest.front() != '[') return std::nullopt;
  const std::size_t close = rest.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(rest.substr(1, close - 1), Blanks);
}

std::optional<ProfileKeyLine> ParseProfileKeyLine(std::string_view content) {
  const std::string_view rest = StripLeading(content, Blanks);
  if (rest.empty() || rest.front() == ';' || rest.front() == '[') return std::nullopt;
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(content.substr(0, equals), Blanks);
  if (key.empty()) return std::nullopt;
  std::size_t valueBegin = content.find_first_not_of(Blanks, equals + 1);
  if (valueBegin == std::string_view::npos) valueBegin = content.size();
  std::size_t valueEnd = content.find_last_not_of(Blanks);
  valueEnd = (valueEnd == std::string_view::npos || valueEnd < valueBegin) ? valueBegin : valueEnd + 1;
  return ProfileKeyLine{key, valueBegin, valueEnd};
}


std::optional<std::string> ProfileLookup(std::string_view text, std::string_view section, std::string_view key) {
  const std::vector<Line> lines = SplitTextLines(text);
  const Place place = FindPlace(lines, Trim(section, Blanks), Trim(key, Blanks));
  if (!place.keyLine) return std::nullopt;
  const std::string_view content = lines[*place.keyLine].content;
  return std::string(content.substr(place.key.valueBegin, place.key.valueEnd - place.key.valueBegin));
}

std::string ProfileAssign(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value) {
  section = Trim(section, Blanks);
  key = Trim(key, Blanks);
  if (!IsWritableName(section, true) || !IsWritableName(key, false)) return std::string(text);
  // Blanks around a value are not part of it: writing them would only make a
  // second assignment of the same value change the text.
  value = Trim(CutAtLineEnd(value), Blanks);

  const std::vector<Line> lines = SplitTextLines(text);
  const Place place = FindPlace(lines, section, key);
  std::string out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

  if (place.keyLine) {
    // Replace the value where it stands; the rest of the line stays as it was.
    const Line& line = lines[*place.keyLine];
    out.append(text.substr(0, line.begin + place.key.valueBegin));
    out.append(value);
    out.append(text.substr(line.begin + place.key.valueEnd));
    return out;
  }

  if (place.header) {
    // Add the key after the section's last non-blank line, in the line-end
    // style of the section (or of the file).
    std::string_view lineEnd = FirstLineEnd(lines, *place.header);
    if (lineEnd.empty()) lineEnd = DefaultLineEnd;
    const Line& after = lines[*place.lastFilled];
    out.append(text.substr(0, after.next));
    if (after.lineEnd.empty()) out.append(lineEnd);
    out.append(key).append("=").append(value).append(lineEnd);
    out.append(text.substr(after.next));
    return out;
  }

  // A new section at the end of the text.
  std::string_view lineEnd = FirstLineEnd(lines, 0);
  if (lineEnd.empty()) lineEnd = DefaultLineEnd;
  out.append(text);
  if (!lines.empty() && lines.back().lineEnd.empty()) out.append(lineEnd);
  out.append("[").append(section).append("]").append(lineEnd);
  out.append(key).append("=").append(value).append(lineEnd);
  return out;
}

Result<std::string> ReadProfileFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return std::string();
  auto opened = OpenRegularFile(path);
  if (!opened) return opened.error();
  const OwnedFd file(opened.value());
  return ReadWhole(file.get(), path, MaxProfileSize, "file too large for an options file");
}

Status WriteProfileFile(const std::string& path, std::string_view text) {
  const std::string target = WriteTarget(path);
  // An existing file keeps its permission bits; a new one gets the usual
  // 0666 less the umask.
  mode_t mode = 0666;
  struct stat info {};
  const bool existed = ::stat(target.c_str(), &info) == 0;
  if (existed) {
    if (S_ISDIR(info.st_mode)) return SystemError("cannot write", target, EISDIR);
    mode = info.st_mode & 07777;
  }

  int fd = -1;
  auto temporary = CreateTemporary(target, mode, fd);
  if (!temporary) return temporary.error();
  const std::string& temp = temporary.value();
  auto fail = [&](Status status) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return status;
  };

  if (existed) {
    // The umask may have cleared bits of the old mode; the owner stays too
    // where we may set it (as root).
    if (::fchmod(fd, mode) != 0) return fail(SystemError("cannot write", target));
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Not the owner's privilege: the file becomes ours, as any rewrite would.
    }
  }
  if (Status wrote = WriteAll(fd, text, target); !wrote) return fail(wrote);
  if (::fsync(fd) != 0) return fail(SystemError("cannot write", target));
  const int closing = fd;
  fd = -1;
  if (::close(closing) != 0) return fail(SystemError("cannot write", target));
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(SystemError("cannot replace", target));

  // Make the rename itself durable; a failure here loses nothing.
  const std::string dir = DirectoryOf(target);
  const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                    const std::string& file) {
  auto text = ReadProfileFile(file);
  if (!text) return std::string(fallback);
  auto value = ProfileLookup(text.value(), section, key);
  return value ? *value : std::string(fallback);
}

Status WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                                 const std::string& file) {
  if (!IsWritableName(Trim(section, Blanks), true) || !IsWritableName(Trim(key, Blanks), false)) {
    return Error{"cannot write", file, "invalid section or key name"};
  }
  // A file that cannot be read is never replaced: its contents would be lost.
  auto text = ReadProfileFile(file);
  if (!text) return text.error();
  return WriteProfileFile(file, ProfileAssign(text.value(), section, key, value));
}

}  // namespace lw
