#pragma once

// Fitting the three fields of a page header or footer (left, centre, right)
// between the margins so that they never print over each other.
//
// The left field starts at the left margin, the right one ends at the right
// margin, and the centre field is centred on the page; where that would bring
// it within a gap (two blanks of the font) of a side field, it moves midway
// between the two. When the fields do not fit side by side with those gaps,
// they are shortened, each where text was left out marked by an ellipsis
// ("…"), in this order until they fit: the folder part of the left field
// (its first folders, up to its last "\" or "/", so the file name stays:
// "…\src\x.bas (p.vbp)"),
// the right field (its end), the centre field (its end), the rest of the left
// field (its end); a field that shows the page number comes last of all.
// What is left of a field is never less than its ellipsis; should even those
// not fit, fields are left out in the same order.
//
// A header may instead take more lines (FitHeaderLines): two, the left field
// alone on the first, the centre field (at the left margin) and the right
// field on the second; or each field on lines of its own, broken at blanks.
// A line is shortened as above only where it still does not fit.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

struct HeaderField {
  std::string text;  // as printed: shortened where it had to be; empty: nothing to print
  double x = 0;      // left end, twips
  double width = 0;  // measured advance
  int line = 0;      // 0: the first line, 1: the second
};

using HeaderFields = std::array<HeaderField, 3>;

// FitHeaderFields places texts (left, centre, right) between left and right
// (twips). numbered[i]: field i shows the page number. measure gives the
// advance of a text in the header's font.
HeaderFields FitHeaderFields(const std::array<std::string, 3>& texts, const std::array<bool, 3>& numbered,
                             double left, double right, const std::function<double(std::string_view)>& measure);

// HeaderSpread: how many lines a header may take.
enum class HeaderSpread {
  OneLine,
  TwoLines,  // the left field; the centre and right ones
  Stacked,   // each field on lines of its own
};

// HeaderLines: fitted fields (pieces of them, when stacked: each with its
// line) and the lines they take.
struct HeaderLines {
  std::vector<HeaderField> fields;
  int lines = 1;
  bool shortened = false;  // some text was left out
};

// FitHeaderLines: the fields on the fewest lines that need nothing left
// out, spread at most as far as most allows; at most, shortened where even
// that does not fit. Only a header with a left field and another one takes
// more than one line.
HeaderLines FitHeaderLines(const std::array<std::string, 3>& texts, const std::array<bool, 3>& numbered, double left,
                           double right, const std::function<double(std::string_view)>& measure, HeaderSpread most);

}  // namespace lw
