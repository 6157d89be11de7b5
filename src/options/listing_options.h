#pragma once

// ListingOptions: the user's listing and formatting choices, one field per key
// of the options file (section "Options" of kavro.ini). The defaults are those
// of a first run without an options file: the fonts and size below, the
// formatting style's DefaultStyle (format/format_style.h).

#include <string>
#include <string_view>

#include "format/format_style.h"
#include "platform/code_page.h"

namespace lw {

// Values of ListingOptions::time, as stored in the file.
inline constexpr int Time24Hour = -1;
inline constexpr int Time12Hour = 0;

// The fonts and point size of a first run, for header and code alike.
inline constexpr std::string_view DefaultHeaderFont = "Arial";
inline constexpr std::string_view DefaultCodeFont = "Courier New";
inline constexpr int DefaultFontSize = 10;

// WindowPlace: where the main window was and how large, in the screen's
// device-independent pixels (its client area's top left corner and size);
// a width or height of 0 means none is known.
struct WindowPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool known() const { return width > 0 && height > 0; }
  bool operator==(const WindowPlace&) const = default;
};

struct ListingOptions {
  std::string projectTitle;              // ProjectTitle: printed in the page header
  std::string headerFont{DefaultHeaderFont};  // HeaderFont: page header and footer
  std::string codeFont{DefaultCodeFont};      // CodeFont: the code lines
  int headerSize = DefaultFontSize;           // HeaderSize, points
  int codeSize = DefaultFontSize;             // CodeSize, points
  bool boldComments = false;             // BoldComments (0 or 1)
  bool italComments = false;             // ItalComments (0 or 1)
  bool index = false;                    // Index: procedure index on a last page
  bool formDescription = false;          // FormDescription: print form-definition lines
  int time = Time12Hour;                 // Time: Time24Hour (-1) or Time12Hour (0)
  int indent = DefaultStyle.indent;      // Indent: spaces per indentation level, never negative
  int codePage = DefaultCodePage;        // CodePage: the sources' code page, a number of SourceCodePages or AutoCodePage
  bool lineNumbers = false;              // LineNumbers: each line's number left of the code
  bool pageOfPages = false;              // PageOfPages: footers read "Page N of M"
  std::string pdfFolder;                 // PdfFolder: the window prints PDF files into it (empty: to the printer)
  // The formatting style beyond Indent (see format/format_style.h): values as
  // read, checked where a command uses them.
  bool indentCase = DefaultStyle.indentCase;                // IndentCase: Case lines one level inside their Select
  int continuationIndent = DefaultStyle.continuationIndent;  // ContinuationIndent: levels deeper for continued lines
  bool directivesColumn1 = DefaultStyle.directivesColumn1;  // DirectivesColumn1: compiler directives in column 1
  int commentColumn = DefaultStyle.commentColumn;  // CommentColumn: 0 after the code, -1 kept, or a column
  WindowPlace window;             // WindowPlace: the main window's last place and size

  bool operator==(const ListingOptions&) const = default;
};

}  // namespace lw
