#pragma once

// FoldedName: a file name as it compares when letter case does not count in
// any script: canonically decomposed, case-folded (full folding, so that
// "STRASSE" and "straße" compare equal) and composed again (NFC), so that a
// name written with a composed "é" equals one written with "e" and a combining
// accent. The work is ICU's; nothing here knows a character.

#include <optional>
#include <string>
#include <string_view>

namespace lw {

// FoldedName: utf8 folded as above, in UTF-8; none when utf8 is not valid
// UTF-8 (such a name compares only by its bytes).
std::optional<std::string> FoldedName(std::string_view utf8);

}  // namespace lw
