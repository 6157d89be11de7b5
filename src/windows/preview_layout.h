#pragma once

// Where the preview window draws the page, and how large the window opens.
//
// Units: paper sizes are twips; everything else is pixels of the screen.
//
// At full-page zoom the page is reduced ("scale", paper twips per pixel) so
// that the whole page fits the viewport with a margin all round; the other
// zooms (0.5, 0.25, 0.125) draw it 2, 4 and 8 times as large as that, so
// the page follows the viewport's size at every zoom. The page is centred
// in the viewport where it is smaller, else placed at the margin, with the
// margin again beyond it.

namespace lw {

struct PreviewPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int scrollWidth = 0;
  int scrollHeight = 0;
};

// PreviewScale: how many times its twips size the page area of the preview
// opens on a screen whose available height is availableHeight. The window
// is layoutHeight tall at its twips size, pageAreaHeight of it the page
// area; only the page area grows, until the window takes nine tenths of the
// available height (the rest leaves room for the title bar). Never below 1:
// on a screen too small for that the window opens at its twips size.
double PreviewScale(int availableHeight, int layoutHeight, int pageAreaHeight);

// FullPageScale: the scale at which the whole page fits a viewport of that
// size with margin on every side; paper or viewport sizes of 0 or less
// give 1.
double FullPageScale(int paperWidth, int paperHeight, int viewportWidth, int viewportHeight, int margin);

// PlacePreview: the page's place at zoom (1, 0.5, 0.25 or 0.125) and scale
// (from FullPageScale); the page is at least 1 pixel each way.
PreviewPlacement PlacePreview(int paperWidth, int paperHeight, double zoom, double scale, int viewportWidth,
                              int viewportHeight, int margin);

}  // namespace lw
