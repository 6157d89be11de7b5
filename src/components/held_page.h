#pragma once

// Held pages: what the print engine lays out, as plain data.
//
// All positions and lengths are twips (1/1440 inch) from the top-left corner
// of the paper, y growing downwards. A page is a list of text runs and
// polylines; a text run is one piece of text in one font, drawn with its
// baseline at (x, baseline). Painting (components/page_painter.h) draws these
// items and nothing else, so a held page shows exactly what was laid out.

#include <cstdint>
#include <string>
#include <vector>

namespace lw {

// TwipsPerInch: the unit of every position and length of a page.
inline constexpr int TwipsPerInch = 1440;

// FontSpec: a font as the listing asks for it. The family is the name asked
// for ("Courier New"); which installed font draws it is the painter's matter.
struct FontSpec {
  std::string family;
  double pointSize = 10;
  bool bold = false;
  bool italic = false;
  // codePage: the Windows code page the text was written in (932, 936, 949,
  // 950: Japanese, Simplified and Traditional Chinese, Korean), which chooses
  // the font that draws characters the family lacks; 0: the system's choice.
  int codePage = 0;

  bool operator==(const FontSpec&) const = default;
};

// FontIndex: a position in the document's font table (HeldDocument::fonts).
using FontIndex = std::uint16_t;

struct TextRun {
  int x = 0;         // left end of the run
  int top = 0;       // top of the line the run sits on
  int baseline = 0;  // baseline of that line
  int width = 0;     // measured advance of the whole run
  FontIndex font = 0;
  std::string text;  // UTF-8; never holds a tab or a line end
};

struct PolylineItem {
  std::vector<int> points;  // x, y, x, y, ...
};

// LinkArea: a part of the page that leads to another page of its document
// (an index line to the page it names), for outputs that can link.
struct LinkArea {
  int x = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int targetPage = 0;  // from 1 within the document
  int targetTop = 0;   // the position on that page it leads to (0: the top)
};

struct HeldPage {
  int number = 0;  // from 1 within its document
  std::vector<TextRun> runs;
  std::vector<PolylineItem> polylines;
  std::vector<LinkArea> links;
};

// PaperSize in twips, as oriented (landscape: width > height).
struct PaperSize {
  int width = 0;
  int height = 0;
};

}  // namespace lw
