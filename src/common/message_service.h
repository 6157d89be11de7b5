#pragma once

// MessageService: how the core and the windows talk to the user in a message
// box: a refused command, a failure with its reason, a question, a note.
//
// The desktop program shows message boxes with the application title as
// caption (QtMessageService); the command line prints refusals on stderr; tests
// record what was said and answer questions themselves.

#include <string_view>

namespace lw {

inline constexpr std::string_view ApplicationTitle = "Linewright";

// The answers of a Yes/No/Cancel question; closing the box is Cancel.
enum class Answer { Yes, No, Cancel };

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Refuse: a command cannot go on; text is shown as it stands
  // (exclamation icon, OK).
  virtual void Refuse(std::string_view text) = 0;
  // Fail: something the user asked for went wrong; text says what and why
  // (error icon, OK). Without a box of its own it is a refusal.
  virtual void Fail(std::string_view text) { Refuse(text); }
  // Ask: a question with Yes, No and Cancel (question icon, the given
  // caption); preferred is the default button, the one Enter presses. A
  // question whose Yes loses something prefers No. Without a box of its own
  // nothing is confirmed.
  virtual Answer Ask(std::string_view /*text*/, std::string_view /*caption*/, Answer /*preferred*/) {
    return Answer::Cancel;
  }
  // Inform: a note (information icon, OK); details, when not empty, is a
  // longer text the box shows in an area of its own that scrolls (a list of
  // files).
  virtual void Inform(std::string_view /*text*/, std::string_view /*details*/) {}
  void Inform(std::string_view text) { Inform(text, {}); }
};

}  // namespace lw
