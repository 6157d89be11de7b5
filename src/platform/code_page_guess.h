#pragma once

// Guesses of which code page of SourceCodePages a text's bytes are written
// in, by ICU's charset detector: LikelyCodePage for a listing printed in the
// wrong one (Shift-JIS text read as Windows-1252 prints as accented Latin
// letters and undefined bytes), DetectedCodePage for the choice "auto".
//
// The detector is given a sample: the lines of a text that hold bytes past
// ASCII (AddSampleLine), at most CodePageSampleSize bytes of them. Plain
// ASCII lines tell it nothing and would only dilute what it counts.

#include <cstddef>
#include <string>
#include <string_view>

namespace lw {

// CodePageSampleSize: how many bytes of a text's lines past ASCII a guess
// of its code page reads; enough for the detector to be sure, and the guess
// takes a bounded time on any file.
inline constexpr std::size_t CodePageSampleSize = 64 * 1024;

// AddSampleLine appends line and a "\n" to sample when the line holds a byte
// past ASCII and sample is not yet CodePageSampleSize bytes long (the line
// cut to fit).
void AddSampleLine(std::string& sample, std::string_view line);

// LikelyCodePage: the number of the code page that bytes (a sample) are most
// likely written in, when the detector is confident of it and it is one of
// SourceCodePages other than current; 0 otherwise (text of ASCII only, a
// guess it is unsure of, or the code page the text was read in).
int LikelyCodePage(std::string_view bytes, int current);

// DetectedCodePage: the code page of SourceCodePages the detector ranks
// first for bytes (a sample), among the matches it finds more likely than
// merely possible, a single-byte one other than Windows-1252 (1250, 1251)
// only when it is confident of it; DefaultCodePage for text of ASCII only
// (every code page reads it alike); 0 when it cannot tell: too few
// characters past ASCII, only code pages that are not among SourceCodePages
// match, or Windows-1252 is ranked first while a two-byte code page
// (Shift-JIS, GBK, Big5, UHC) reads the text as well and the detector is
// not confident of Windows-1252 or the text holds a byte Windows-1252 leaves
// undefined.
int DetectedCodePage(std::string_view bytes);

}  // namespace lw
