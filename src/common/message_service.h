#pragma once

// MessageService: how the core tells the user that a command is refused.
//
// The desktop program shows a message box (exclamation icon, OK, the
// application title as caption); the command line prints the text on stderr.

#include <string_view>

namespace lw {

inline constexpr std::string_view ApplicationTitle = "Linewright";

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Refuse: a command cannot go on; text is shown as it stands.
  virtual void Refuse(std::string_view text) = 0;
};

}  // namespace lw
