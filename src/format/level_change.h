#pragma once

// LevelChange: the keyword rules that say how a line changes the block depth.
//
// Given a line's code text and first keyword (from SplitCodeLine) it returns
//   Opens   +1  the line stands at the current level, the level rises by one
//   Plain    0  the line stands at the current level
//   Closes  -1  the line stands one level out, the level falls by one
//   Divides -2  the line stands one level out, the level stays (Else, Case)
// Keywords are compared on upper-cased text; words are split at blanks only.
// EngineState carries what the rules need from earlier lines of the same file
// and is created afresh for every file.

#include <string_view>

namespace lw {

enum class ChangeCode : int { Divides = -2, Closes = -1, Plain = 0, Opens = 1 };

struct EngineState {
  // Set by a BEGIN line, cleared when a closing line brings the level back to
  // 0: while set, a lone END closes a form-definition block.
  bool formBlockOpen = false;
};

ChangeCode LevelChange(std::string_view code, std::string_view keyword, EngineState& state);

}  // namespace lw
