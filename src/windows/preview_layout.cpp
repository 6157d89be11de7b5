#include "windows/preview_layout.h"

#include <algorithm>
#include <cmath>

namespace lw {
namespace {

constexpr double ScaleMargin = 1.17;
constexpr int ScrollMargin = 300;
constexpr int Inset = 120;

}  // namespace

int FullPageScale(int paperWidth, int paperHeight, bool landscape, int viewportWidth, int viewportHeight) {
  const double ratio = landscape ? static_cast<double>(paperWidth) / std::max(1, viewportWidth)
                                 : static_cast<double>(paperHeight) / std::max(1, viewportHeight);
  // nearbyint rounds halves to the even neighbour.
  return std::max(1, static_cast<int>(std::nearbyint(ratio * ScaleMargin)));
}

PreviewPlacement PlacePreview(int paperWidth, int paperHeight, double zoom, int scale, int viewportWidth,
                              int viewportHeight) {
  PreviewPlacement p;
  const double divisor = zoom * std::max(1, scale);
  p.width = static_cast<int>(paperWidth / divisor);
  p.height = static_cast<int>(paperHeight / divisor);
  p.scrollWidth = p.width + ScrollMargin;
  p.scrollHeight = p.height + ScrollMargin;
  p.left = p.width < viewportWidth ? (viewportWidth - p.width) / 2 : Inset;
  p.top = p.height < viewportHeight ? (viewportHeight - p.height) / 2 : Inset;
  return p;
}

}  // namespace lw
