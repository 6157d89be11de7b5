/*
 * Pure arithmetic for sizing the preview: PlacePreview divides the paper by the scale
 * FullPageScale returns, so both need the same viewport and margin.
 */
#include "windows/preview_layout.h"

#include <algorithm>

namespace lw {
namespace {

constexpr double ScreenShare = 0.9;

}  // namespace

double PreviewScale(int availableHeight, int layoutHeight, int pageAreaHeight) {
  if (pageAreaHeight <= 0) return 1;
  // Height outside the page area stays fixed: 1000 available, layout 500 and page area 300 give
  // (900 - 200) / 300, about 2.33.
  const double bands = std::max(0, layoutHeight - pageAreaHeight);
  return std::max(1.0, (availableHeight * ScreenShare - bands) / pageAreaHeight);
}

double FullPageScale(int paperWidth, int paperHeight, int viewportWidth, int viewportHeight, int margin) {
  if (paperWidth <= 0 || paperHeight <= 0) return 1;
  const int width = std::max(1, viewportWidth - 2 * margin);
  const int height = std::max(1, viewportHeight - 2 * margin);
  // The larger ratio wins; the smaller would push the other dimension past the viewport.
  return std::max(static_cast<double>(paperWidth) / width, static_cast<double>(paperHeight) / height);
}

PreviewPlacement PlacePreview(int paperWidth, int paperHeight, double zoom, double scale, int viewportWidth,
                              int viewportHeight, int margin) {
  PreviewPlacement p;
  // A smaller zoom enlarges the page: 12240 twips at scale 20 and zoom 0.5 make 1224 pixels. The
  // floors prevent division by zero.
  const double divisor = std::max(zoom, 0.001) * std::max(scale, 0.001);
  p.width = std::max(1, static_cast<int>(paperWidth / divisor));
  p.height = std::max(1, static_cast<int>(paperHeight / divisor));
  p.scrollWidth = std::max(viewportWidth, p.width + 2 * margin);
  p.scrollHeight = std::max(viewportHeight, p.height + 2 * margin);
  // Each axis is decided separately, so a page may be centred across yet start at the margin down.
  p.left = p.width + 2 * margin <= viewportWidth ? (viewportWidth - p.width) / 2 : margin;
  p.top = p.height + 2 * margin <= viewportHeight ? (viewportHeight - p.height) / 2 : margin;
  return p;
}

}  // namespace lw
