#pragma once

// CenterForm: where a secondary window goes over the main window.
//
// All values are twips. The child keeps its size; the left edge is the parent's
// left / 0.85 plus half the width difference (the old placement rule that users
// know), the top centres the child vertically; then the top and afterwards the
// left are held within the screen.

namespace lw {

struct TwipsRect {
  long left = 0;
  long top = 0;
  long width = 0;
  long height = 0;
};

struct TwipsPoint {
  long left = 0;
  long top = 0;
};

// CenterForm returns the top-left corner for child over parent on a screen of
// screenWidth x screenHeight twips.
TwipsPoint CenterForm(const TwipsRect& child, const TwipsRect& parent, long screenWidth, long screenHeight);

}  // namespace lw
