#pragma once

// CharacterCells: how many cells of a fixed-pitch listing a character takes,
// as a terminal shows it: two for the wide and full-width characters of East
// Asian scripts (Han, kana, Hangul syllables, full-width forms), none for
// combining marks, format characters and controls, one for the rest. The
// character data is ICU's.

namespace lw {

int CharacterCells(char32_t c);

}  // namespace lw
