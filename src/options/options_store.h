#pragma once

// Loading and saving ListingOptions in the options file.
//
// Loading never fails: a missing file, section or key, or a value that is no
// number, gives the field's default by the rules below. Saving writes all
// eleven keys in one atomic replacement of the file, keeping every other line
// of it; a fresh file holds the keys in the order of OptionKeys. The code
// page, line numbers, "Page N of M" and the formatting style beyond Indent
// are further keys (CodePageKey, LineNumbersKey, PageOfPagesKey, StyleKeys)
// that only a file which needs them holds.

#include <array>
#include <string>
#include <string_view>

#include "common/result.h"
#include "options/listing_options.h"

namespace lw {

inline constexpr std::string_view OptionsSection = "Options";

// The keys of section "Options", in the order a fresh file holds them.
inline constexpr std::array<std::string_view, 11> OptionKeys = {
    "ProjectTitle", "HeaderFont",   "CodeFont", "HeaderSize",      "CodeSize", "BoldComments",
    "Index",        "ItalComments", "Indent",   "FormDescription", "Time"};

// CodePageKey: the key of ListingOptions::codePage, after the eleven.
inline constexpr std::string_view CodePageKey = "CodePage";
// The keys of ListingOptions::lineNumbers and pageOfPages, after CodePage.
inline constexpr std::string_view LineNumbersKey = "LineNumbers";
inline constexpr std::string_view PageOfPagesKey = "PageOfPages";
// PdfFolder: the key of ListingOptions::pdfFolder, after PageOfPages.
inline constexpr std::string_view PdfFolderKey = "PdfFolder";
// The keys of the style fields, after PdfFolder.
inline constexpr std::string_view IndentCaseKey = "IndentCase";
inline constexpr std::string_view ContinuationIndentKey = "ContinuationIndent";
inline constexpr std::string_view DirectivesColumn1Key = "DirectivesColumn1";
inline constexpr std::string_view CommentColumnKey = "CommentColumn";
// WindowPlace: "left,top,width,height" of the main window, after the style
// keys; written once the window has a place.
inline constexpr std::string_view WindowPlaceKey = "WindowPlace";

// NumericValue: the leading number of text. Leading blanks are skipped, then an
// optional sign, digits and a decimal fraction are read up to the first other
// character; the number is rounded to the nearest integer (halves to the even
// one) and held within the range of int. No leading number gives 0.
int NumericValue(std::string_view text);

// LoadOptionsFromText reads the options from the text of an options file:
//  - HeaderFont, CodeFont: empty gives the default font;
//  - HeaderSize, CodeSize: a numeric value of 0 gives DefaultFontSize (10);
//  - ProjectTitle: as stored;
//  - BoldComments, ItalComments, Index, FormDescription: numeric value 0 is
//    cleared, any other value (1, or 2 of a hand-edited file) is set;
//  - Time: numeric value 0 is the 12-hour clock, any other the 24-hour clock;
//  - Indent: an empty value gives DefaultStyle's (2), else its numeric value (0 stays 0; a
//    negative value becomes 0);
//  - CodePage: the code page StoredCodePage finds in it ("auto" gives
//    AutoCodePage); an empty value, or one that names no code page of
//    SourceCodePages, gives DefaultCodePage;
//  - PdfFolder: as stored (missing: empty, the printer);
//  - LineNumbers, PageOfPages, IndentCase, DirectivesColumn1: as the check
//    boxes above (missing: cleared);
//  - ContinuationIndent: its numeric value (missing: 0);
//  - CommentColumn: "keep" (any letter case) gives -1, else its numeric value
//    (missing: 0);
//  - WindowPlace: four integers separated by ","; anything else (a width or
//    height not above 0, a value beyond 100000 pixels) gives none.
// Values out of range are kept as they are; the commands that use them say so.
ListingOptions LoadOptionsFromText(std::string_view text);

// StoredCodePage: the code page a CodePage value names: a number or a name
// as FindCodePageChoice takes them ("932", "shift-jis", "auto"), else the
// code page of its numeric value ("932.0"). nullptr when it names none (an
// empty value too).
const CodePageInfo* StoredCodePage(std::string_view value);

// TryLoadOptions reads the options file at path. A missing file gives the
// defaults; a file that exists but cannot be read is an error.
Result<ListingOptions> TryLoadOptions(const std::string& path);

// LoadOptions is TryLoadOptions with every failure giving the defaults.
ListingOptions LoadOptions(const std::string& path);

// SaveOptionsToText returns text with all eleven keys of options set: the
// title without blanks at either end, numbers as plain decimal, check boxes 0
// or 1, Time -1 or 0. CodePage is set, as a number ("auto" for
// AutoCodePage), when it is not the
// default or text holds the key already, and so are LineNumbers,
// PageOfPages, PdfFolder and the four style keys after Indent (check boxes 0
// or 1); so
// the options of a first run still make a file of exactly the eleven keys.
std::string SaveOptionsToText(const ListingOptions& options, std::string_view text);

// SaveOptions writes options to the file at path in one atomic replacement,
// creating the parent directories when they are missing. A file that exists
// but cannot be read is not replaced.
Status SaveOptions(const ListingOptions& options, const std::string& path);

}  // namespace lw
