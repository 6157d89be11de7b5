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

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace lw {

struct HeaderField {
  std::string text;  // as printed: shortened where it had to be; empty: nothing to print
  double x = 0;      // left end, twips
  double width = 0;  // measured advance
};

using HeaderFields = std::array<HeaderField, 3>;

// FitHeaderFields places texts (left, centre, right) between left and right
// (twips). numbered[i]: field i shows the page number. measure gives the
// advance of a text in the header's font.
HeaderFields FitHeaderFields(const std::array<std::string, 3>& texts, const std::array<bool, 3>& numbered,
                             double left, double right, const std::function<double(std::string_view)>& measure);

}  // namespace lw
