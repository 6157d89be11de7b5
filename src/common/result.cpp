#include "common/result.h"

#include <cerrno>
#include <cstring>

namespace lw {

std::string Error::Message() const {
  std::string text;
  auto add = [&text](const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += ": ";
    text += part;
  };
  add(path);
  add(what);
  add(reason);
  return text;
}

Error SystemError(std::string what, std::string path, int err) {
  // strerror_r: formatting runs may report errors from several threads.
  char buffer[256];
  return Error{std::move(what), std::move(path), ::strerror_r(err, buffer, sizeof buffer)};
}

bool IsAbsent(const Error& error) {
  char buffer[256];
  return error.reason == ::strerror_r(ENOENT, buffer, sizeof buffer);
}

}  // namespace lw
