#pragma once

// PrintEngine: the print engine that listings and the preview are built on.
//
// A document is started (StartDoc), filled with paragraphs, and ended
// (EndDoc). The engine wraps each paragraph at the right margin, starts a
// new page when a printed line does not fit above the bottom margin, and puts
// the header and footer on every page. In preview mode it holds the pages
// (read them with HeldPages, print them with PrintPages); otherwise every
// page goes to the output as soon as it is complete.
//
// Units: lengths and positions are twips (1440 per inch) from the top-left
// corner of the paper; font sizes are points. Text is UTF-8.
//
// Layout rules:
//  - A paragraph's lines start at MarginLeft + IndentLeft, its first line at
//    that plus IndentFirst (which may be negative); they end at the right
//    margin. Lines break after blanks; a word longer than a whole line breaks
//    between characters. Blanks at a break are dropped. The start of a piece
//    given with keepTogether moves to the next line whole rather than break
//    at its blanks.
//  - A tab moves to the first tab stop at least a blank's width (of the
//    piece's font) right of where it stands: stops lie every 720 twips (half
//    an inch) from MarginLeft, which is the first, whatever the indents. A
//    tab with no stop left on the line breaks it.
//  - Each piece of a paragraph (a Text or the Paragraph text) keeps the font
//    and textAlign in effect when it was given. Pieces aligned Center or
//    Right at the end of a printed line move that part of the line to the
//    centre of the remaining space or to the right margin.
//  - Pieces given with Text wait for the Paragraph that ends them; NewPage
//    keeps them for the new page.
//  - A printed line is as tall as the largest line spacing of its fonts. A line
//    that would pass the body's bottom (BodyBottom) goes to a new page, unless
//    it is the first line of its page; an empty line that would is dropped (a
//    blank line never starts a page), unless it carries a margin label.
//  - Header and Footer hold up to three fields separated by "|": left, centred
//    and right, in the header font, "%d" standing for the page number. They
//    are centred vertically inside the top and bottom margins, and never
//    overlap: when they do not fit on one line, the centre field moves
//    between the others; when that is not enough, they take two lines (the
//    left field on the first), then a line or more for each field, and only
//    then are fields shortened (components/header_fields.h). More lines are
//    taken only while the body keeps half the paper's height. A header or footer taller than its
//    margin keeps a quarter inch from the paper's edge (half its margin,
//    when less) and moves the body's edge: the body starts at MarginTop or
//    below the header, and ends at PaperHeight - MarginBottom or above the
//    footer.
//
// Failures of the output (no printer, a file that cannot be written) do not
// stop the layout, so the read-outs stay meaningful: the document's first
// failure is what EndDoc returns. PrintPages and CopyShownPage return their
// own.
//
// Text that a font lacks characters of still prints: the system's fallback
// fonts draw those characters, and they are measured as drawn. MissingGlyphs
// tells that this happened, so that the user can be told once.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "components/held_page.h"
#include "components/page_output.h"

namespace lw {

// Where a piece of a paragraph stands on its printed line.
enum class TextAlign { Left, Center, Right };

// The held pages PrintPages prints.
enum class PageRange { ShownPage, AllPages };

// EngineSettings: each applies to what is output after it is set.
struct EngineSettings {
  bool preview = false;        // hold the pages instead of printing them
  bool showAbortBox = false;   // a window while pages go to the printer (the desktop's)
  std::string abortBoxCaption;
  std::string documentName;    // the print job's or file's title

  std::string headerFontName = "Arial";
  double headerFontSize = 10;
  bool headerFontBold = false;
  std::string fontName = "Courier New";
  double fontSize = 10;
  bool fontBold = false;
  bool fontItalic = false;
  int codePage = 0;  // the text's code page, for the fallback font (FontSpec::codePage)

  TextAlign textAlign = TextAlign::Left;
  // keepTogether: the first keepTogether bytes of each Text or Paragraph
  // piece given while it is set print on one line wherever a whole line
  // holds them: their blanks are no break (a declaration's keywords stay
  // with its name). Where no line holds them they break as any text.
  std::size_t keepTogether = 0;
  int indentLeft = 0;
  int indentFirst = 0;
  int marginTop = 1440;
  int marginBottom = 1440;
  int marginLeft = 1440;
  int marginRight = 1440;

  std::string header;  // "left|centre|right"
  std::string footer;

  // wrapMark: when set, a paragraph of more than one printed line gets, on
  // each page it covers, the polyline through the points wrapMark(R, T, B)
  // gives (as Polyline takes them), R being the right edge its lines end at
  // and T and B the top of its first and the bottom of its last line on that
  // page (the listing's bracket).
  std::function<std::vector<int>(int right, int top, int bottom)> wrapMark;
  // marginLabel: printed right-aligned in the left margin, two blanks short
  // of it, on the next paragraph's first printed line, in FontName at
  // marginLabelSize points (the listing's line numbers).
  std::string marginLabel;
  double marginLabelSize = 8;
  // layoutOnly: documents are laid out but neither held nor printed, and no
  // page is reported; CurrentPage after EndDoc counts their pages.
  bool layoutOnly = false;
  // linkTarget: when not 0, each printed line of the next paragraphs, from
  // margin to margin, links to that page of the document (HeldPage::links).
  int linkTarget = 0;
  // linkTargetTop: where on that page the link leads (twips from its top
  // edge; 0: the page's top).
  int linkTargetTop = 0;
};

class PrintEngine {
 public:
  virtual ~PrintEngine() = default;

  EngineSettings& Settings() { return m_settings; }
  const EngineSettings& Settings() const { return m_settings; }

  // StartDoc starts a document (ending one still open): the held pages, the
  // font table and the failure of the one before are dropped, and the
  // output's document begins (not in preview or layoutOnly mode). A failure
  // of the output is kept for EndDoc.
  virtual void StartDoc() = 0;
  // NewPage finishes the page being built and starts the next one.
  virtual void NewPage() = 0;
  // EndDoc finishes the last page and the output's document, and returns
  // the document's first failure: of its output, or that the user cancelled
  // it (Cancelled). Called again, or with no document open, it returns the
  // same.
  virtual Status EndDoc() = 0;
  // AbandonDocument drops the document being built: nothing is printed or held.
  virtual void AbandonDocument() = 0;
  // CancelDocument: the user stopped the document (the printing window's
  // Cancel). As AbandonDocument, and the document fails as cancelled. It may
  // be called from the page observer while a page is being finished; the
  // rest of the document's calls then do nothing.
  virtual void CancelDocument() = 0;
  // Cancelled: the last document failed because the user cancelled it.
  virtual bool Cancelled() const = 0;

  // PrintPages prints the held pages of the last preview document, the
  // shown one or all, as a document of the output; CopyShownPage puts the
  // shown page on the clipboard. Each fails when no page is held.
  virtual Status PrintPages(PageRange pages) = 0;
  virtual Status CopyShownPage() = 0;

  // SetPageObserver: called with the page number after each completed page
  // (and from CancelDocument's caller's page on, no more).
  virtual void SetPageObserver(std::function<void(int)> observer) = 0;

  virtual void Text(std::string_view utf8) = 0;
  virtual void Paragraph(std::string_view utf8) = 0;
  // Polyline draws straight lines through points {x0, y0, x1, y1, ...} on
  // the page being built; an odd last number is dropped, and fewer than two
  // points draw nothing.
  virtual void Polyline(std::vector<int> points) = 0;
  // Link adds area to the page being built (HeldPage::links): a part of a
  // printed line that leads to another page, where linkTarget covers a whole
  // line.
  virtual void Link(LinkArea area) = 0;

  // MeasureText sets TextWidth and TextHeight for utf8 as one line in the
  // body font. MeasureParagraph sets ParaTop, ParaBottom and ParaRight for
  // the pending pieces plus utf8 laid out from the current position as if
  // the page had no bottom, so ParaBottom past the bottom margin means the
  // paragraph does not fit; ParaRight is the right edge lines end at.
  virtual void MeasureText(std::string_view utf8) = 0;
  virtual void MeasureParagraph(std::string_view utf8) = 0;
  int TextWidth() const { return m_textWidth; }
  int TextHeight() const { return m_textHeight; }
  int ParaTop() const { return m_paraTop; }
  int ParaBottom() const { return m_paraBottom; }
  int ParaRight() const { return m_paraRight; }
  // BodyBottom: where the body of the page being built ends, above its
  // footer: PaperHeight - MarginBottom, or higher where the footer needs it.
  int BodyBottom() const { return m_bodyBottom; }

  // CurrentPage: the page being built; after EndDoc the number of pages.
  virtual int CurrentPage() const = 0;
  virtual int PaperWidth() const = 0;
  virtual int PaperHeight() const = 0;
  // PageOrientation: 0 portrait, else landscape; applies from the next document.
  virtual int PageOrientation() const = 0;
  virtual void SetPageOrientation(int orientation) = 0;
  // ShownPage: the held page the preview shows, PrintPages(ShownPage)
  // prints and CopyShownPage copies, from 1.
  virtual int ShownPage() const = 0;
  virtual void SetShownPage(int page) = 0;
  // MissingGlyphs: some text of the last document (from StartDoc on) is not
  // covered by the font it was set in and printed in a fallback font.
  virtual bool MissingGlyphs() const = 0;

  // The pages held in preview mode, and the fonts their runs refer to.
  virtual const std::vector<HeldPage>& HeldPages() const = 0;
  virtual const std::vector<FontSpec>& Fonts() const = 0;

 protected:
  int m_textWidth = 0;
  int m_textHeight = 0;
  int m_paraTop = 0;
  int m_paraBottom = 0;
  int m_paraRight = 0;
  int m_bodyBottom = 0;

 private:
  EngineSettings m_settings;
};

}  // namespace lw
