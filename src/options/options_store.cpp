#include "options/options_store.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <string>

#include "common/text.h"
#include "platform/file_system.h"
#include "platform/profile.h"

namespace lw {

namespace {

std::string Lookup(std::string_view text, std::string_view key) {
  return ProfileLookup(text, OptionsSection, key).value_or(std::string());
}

std::string Decimal(long long value) { return std::to_string(value); }

// MakeParentDirectories creates the missing directories above path (mode
// 0700, as for a user's configuration directory).
Status MakeParentDirectories(const std::string& path) { return MakeDirectories(DirectoryOf(path), 0700); }

}  // namespace

int NumericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Whole part, held at a bound just past int's range so that it saturates.
  constexpr long long Bound = static_cast<long long>(INT_MAX) + 2;
  long long whole = 0;
  bool digits = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    digits = true;
    if (whole < Bound) whole = whole * 10 + (text[i] - '0');
  }
  // Fraction: only its first digit and whether anything non-zero follows
  // matter for rounding.
  int firstFraction = 0;
  bool restNonZero = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && IsDigit(text[i])) {
      digits = true;
      firstFraction = text[i++] - '0';
      for (; i < text.size() && IsDigit(text[i]); ++i) restNonZero = restNonZero || text[i] != '0';
    }
  }
  if (!digits) return 0;
  if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || whole % 2 == 1))) ++whole;
  if (whole > Bound) whole = Bound;
  const long long value = negative ? -whole : whole;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

namespace {

// PlaceFrom: a WindowPlace value, "left,top,width,height"; none when it is
// not four plain integers of sane size.
WindowPlace PlaceFrom(std::string_view value) {
  constexpr long Largest = 100000;  // pixels: no screen is larger
  long numbers[4] = {};
  std::size_t at = 0;
  for (long& number : numbers) {
    const std::string_view rest = value.substr(std::min(at, value.size()));
    const std::size_t end = std::min(rest.find(','), rest.size());
    const std::string_view field = Trim(rest.substr(0, end), " \t");
    if (field.empty() || field.size() > 7) return {};
    const bool negative = field.front() == '-';
    const std::string_view digits = negative ? field.substr(1) : field;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return {};
    }
    number = std::stol(std::string(digits));
    if (negative) number = -number;
    if (number > Largest || number < -Largest) return {};
    at += end + 1;
  }
  if (at <= value.size()) return {};  // more than four fields
  WindowPlace place{static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(numbers[2]),
                    static_cast<int>(numbers[3])};
  return place.known() ? place : WindowPlace();
}

std::string PlaceText(const WindowPlace& place) {
  return Decimal(place.left) + "," + Decimal(place.top) + "," + Decimal(place.width) + "," + Decimal(place.height);
}

}  // namespace

ListingOptions LoadOptionsFromText(std::string_view text) {
  ListingOptions options;
  const ListingOptions defaults;
  if (std::string font = Lookup(text, "HeaderFont"); !font.empty()) options.headerFont = std::move(font);
  if (std::string font = Lookup(text, "CodeFont"); !font.empty()) options.codeFont = std::move(font);
  options.codeSize = NumericValue(Lookup(text, "CodeSize"));
  if (options.codeSize == 0) options.codeSize = defaults.codeSize;
  options.headerSize = NumericValue(Lookup(text, "HeaderSize"));
  if (options.headerSize == 0) options.headerSize = defaults.headerSize;
  options.projectTitle = Lookup(text, "ProjectTitle");
  options.boldComments = NumericValue(Lookup(text, "BoldComments")) != 0;
  options.index = NumericValue(Lookup(text, "Index")) != 0;
  options.italComments = NumericValue(Lookup(text, "ItalComments")) != 0;
  options.formDescription = NumericValue(Lookup(text, "FormDescription")) != 0;
  options.time = NumericValue(Lookup(text, "Time")) == 0 ? Time12Hour : Time24Hour;
  const std::string indent = Lookup(text, "Indent");
  options.indent = indent.empty() ? defaults.indent : NumericValue(indent);
  if (options.indent < 0) options.indent = 0;  // a width cannot be negative
  // A hand-edited value that names no code page gives the default, as a
  // first run; the print command refuses such a value instead.
  if (const CodePageInfo* page = StoredCodePage(Lookup(text, CodePageKey))) options.codePage = page->number;
  options.lineNumbers = NumericValue(Lookup(text, LineNumbersKey)) != 0;
  options.pageOfPages = NumericValue(Lookup(text, PageOfPagesKey)) != 0;
  options.pdfFolder = Lookup(text, PdfFolderKey);
  options.indentCase = NumericValue(Lookup(text, IndentCaseKey)) != 0;
  options.continuationIndent = NumericValue(Lookup(text, ContinuationIndentKey));
  options.directivesColumn1 = NumericValue(Lookup(text, DirectivesColumn1Key)) != 0;
  const std::string column = Lookup(text, CommentColumnKey);
  options.commentColumn = EqualsIgnoreCase(column, "keep") ? -1 : NumericValue(column);
  options.window = PlaceFrom(Lookup(text, WindowPlaceKey));
  return options;
}

const CodePageInfo* StoredCodePage(std::string_view value) {
  if (Trim(value, " \t").empty()) return nullptr;
  if (const CodePageInfo* page = FindCodePageChoice(value)) return page;
  return FindCodePage(NumericValue(value));
}

Result<ListingOptions> TryLoadOptions(const std::string& path) {
  auto text = ReadProfileFile(path);
  if (!text) return text.error();
  return LoadOptionsFromText(text.value());
}

ListingOptions LoadOptions(const std::string& path) {
  auto options = TryLoadOptions(path);
  return options ? options.value() : ListingOptions();
}

std::string SaveOptionsToText(const ListingOptions& options, std::string_view text) {
  auto flag = [](bool set) { return std::string(set ? "1" : "0"); };
  const std::string values[] = {
      std::string(Trim(options.projectTitle, " \t")),
      options.headerFont,
      options.codeFont,
      Decimal(options.headerSize),
      Decimal(options.codeSize),
      flag(options.boldComments),
      flag(options.index),
      flag(options.italComments),
      Decimal(options.indent),
      flag(options.formDescription),
      Decimal(options.time == Time12Hour ? Time12Hour : Time24Hour),
  };
  static_assert(std::size(values) == OptionKeys.size());
  std::string out(text);
  for (std::size_t i = 0; i < OptionKeys.size(); ++i)
    out = ProfileAssign(out, OptionsSection, OptionKeys[i], values[i]);
  if (options.codePage != DefaultCodePage || ProfileLookup(out, OptionsSection, CodePageKey)) {
    out = ProfileAssign(out, OptionsSection, CodePageKey,
                        options.codePage == AutoCodePage ? std::string("auto") : Decimal(options.codePage));
  }
  // Keys beyond the eleven: written when they differ from the default or the
  // file holds them already.
  const std::pair<std::string_view, std::string> further[] = {
      {LineNumbersKey, flag(options.lineNumbers)},
      {PageOfPagesKey, flag(options.pageOfPages)},
      {IndentCaseKey, flag(options.indentCase)},
      {ContinuationIndentKey, Decimal(options.continuationIndent)},
      {DirectivesColumn1Key, flag(options.directivesColumn1)},
      {CommentColumnKey, Decimal(options.commentColumn)},
  };
  for (const auto& [key, value] : further) {
    if (value != "0" || ProfileLookup(out, OptionsSection, key)) out = ProfileAssign(out, OptionsSection, key, value);
    if (key == PageOfPagesKey && (!options.pdfFolder.empty() || ProfileLookup(out, OptionsSection, PdfFolderKey))) {
      out = ProfileAssign(out, OptionsSection, PdfFolderKey, options.pdfFolder);
    }
  }
  if (options.window.known()) out = ProfileAssign(out, OptionsSection, WindowPlaceKey, PlaceText(options.window));
  return out;
}

Status SaveOptions(const ListingOptions& options, const std::string& path) {
  if (Status made = MakeParentDirectories(path); !made) return made;
  // A file that exists but cannot be read is never replaced: its other
  // sections would be lost.
  auto text = ReadProfileFile(path);
  if (!text) return text.error();
  return WriteProfileFile(path, SaveOptionsToText(options, text.value()));
}

}  // namespace lw
