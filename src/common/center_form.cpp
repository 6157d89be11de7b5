#include "common/center_form.h"

#include <cmath>

namespace lw {

namespace {

// Keeps [pos, pos + size) on [0, limit): below 0 becomes 0, past the far edge
// moves back to end there.
long HoldWithin(long pos, long size, long limit) {
  if (pos < 0) return 0;
  if (pos + size > limit) return limit - size < 0 ? 0 : limit - size;
  return pos;
}

}  // namespace

TwipsPoint CenterForm(const TwipsRect& child, const TwipsRect& parent, long screenWidth, long screenHeight) {
  const double left = parent.left / 0.85 + (parent.width - child.width) / 2.0;
  const double top = parent.top + (parent.height - child.height) / 2.0;
  TwipsPoint at{static_cast<long>(std::lround(left)), static_cast<long>(std::lround(top))};
  at.top = HoldWithin(at.top, child.height, screenHeight);
  at.left = HoldWithin(at.left, child.width, screenWidth);
  return at;
}

}  // namespace lw
