#pragma once

// LikelyCodePage: which of the code pages sources print in (SourceCodePages)
// some text's bytes most likely are, by ICU's charset detector, for a
// listing printed in the wrong one: Shift-JIS text read as Windows-1252
// prints as accented Latin letters and undefined bytes.

#include <string_view>

namespace lw {

// LikelyCodePage: the number of the code page that bytes (a sample of a
// source: its lines that hold bytes past ASCII) are most likely written in,
// when the detector is confident of it and it is one of SourceCodePages
// other than current; 0 otherwise (text of ASCII only, a guess it is unsure
// of, or the code page the text was read in).
int LikelyCodePage(std::string_view bytes, int current);

}  // namespace lw
