#pragma once

// TextMeasurer: how wide and how tall text is in a font, in twips.
//
// The layout engine asks only this, so layout is testable with a fake and the
// real measurer (components/qt_text_measurer.h) measures with the same fonts
// the painter draws with: what is measured is what is painted.

#include <string_view>

#include "components/held_page.h"

namespace lw {

struct LineMetrics {
  double ascent = 0;       // baseline below the top of the line
  double lineSpacing = 0;  // distance from one line's top to the next
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Advance: the width of utf8 (no tabs, no line ends) drawn as one run.
  virtual double Advance(const FontSpec& font, std::string_view utf8) = 0;
  virtual LineMetrics Metrics(const FontSpec& font) = 0;
  // Covers: font itself has a glyph for every character of utf8, so that no
  // fallback font draws any of them. The layout asks only about text that is
  // not plain ASCII.
  virtual bool Covers(const FontSpec& /*font*/, std::string_view /*utf8*/) { return true; }
};

}  // namespace lw
