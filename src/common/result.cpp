#include "common/result.h"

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
  return Error{std::move(what), std::move(path), std::strerror(err)};
}

}  // namespace lw
