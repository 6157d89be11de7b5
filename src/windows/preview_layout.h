#pragma once

// Where the preview window draws the page, in twips of the window.
//
// At full-page zoom the reduction ("scale") is the paper's height over the
// viewport's height (its width over the viewport's width in landscape) times
// 1.17, rounded to a whole number, halves to the even one; the other zooms
// keep the last full-page scale. The page is drawn PaperWidth / zoom / scale
// wide and as high; the scroll area is 300 twips larger each way; the page
// is centred in the viewport where it is smaller, else placed at 120.

namespace lw {

struct PreviewPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int scrollWidth = 0;
  int scrollHeight = 0;
};

// FullPageScale: the scale for full-page zoom; never below 1.
int FullPageScale(int paperWidth, int paperHeight, bool landscape, int viewportWidth, int viewportHeight);

// PlacePreview: the page's place at zoom (1, 0.5, 0.25 or 0.125) and scale.
PreviewPlacement PlacePreview(int paperWidth, int paperHeight, double zoom, int scale, int viewportWidth,
                              int viewportHeight);

}  // namespace lw
