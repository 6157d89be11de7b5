#pragma once

// The print command of the command line: listings to PDF files or a printer.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "options/listing_options.h"

namespace lw {

// The font sizes print takes, in points.
inline constexpr int SmallestFontSize = 1;
inline constexpr int LargestFontSize = 127;
// FontSizeRange: "1 to 127", for messages.
std::string FontSizeRange();

// ListingOverlay: listing options that win over the options file's (the
// command line's), set field by field and applied in one place, in the
// order set (the last setting of a field wins).
class ListingOverlay {
 public:
  template <typename T, typename V>
  void Set(T ListingOptions::*field, V value) {
    m_changes.push_back({Key(field), [field, set = T(std::move(value))](ListingOptions& options) {
                           options.*field = set;
                         }});
  }
  // Sets: whether field is set.
  template <typename T>
  bool Sets(T ListingOptions::*field) const {
    for (const Change& change : m_changes) {
      if (change.key == Key(field)) return true;
    }
    return false;
  }
  void ApplyTo(ListingOptions& options) const {
    for (const Change& change : m_changes) change.apply(options);
  }

 private:
  struct Change {
    std::ptrdiff_t key;  // which field it sets: its offset in ListingOptions
    std::function<void(ListingOptions&)> apply;
  };
  // Key: the field's offset, the same in the program and its module (the
  // request crosses from one to the other).
  template <typename T>
  static std::ptrdiff_t Key(T ListingOptions::*field) {
    static const ListingOptions probe;
    return reinterpret_cast<const char*>(&(probe.*field)) - reinterpret_cast<const char*>(&probe);
  }
  std::vector<Change> m_changes;
};

struct PrintRequest {
  std::string project;
  std::vector<std::string> files;  // empty: every entry of the project
  std::string output;              // -o: a directory, or a .pdf file for one entry
  std::string printer;             // --printer; empty: the system's default printer
  std::string ini;                 // --ini
  // The listing options given; the others come from the options file
  // (codePage: a number of SourceCodePages).
  ListingOverlay listing;
  // Paper: the printer's own (or A4/Letter by locale for PDF) unless given.
  std::string paper;  // "a4", "letter", "legal", "a3", "a5"
  bool landscape = false;
  std::optional<int> jobs;  // --jobs: listings laid out at once for PDF files (default: one per processor, at most 8)
  bool progress = false;  // report pages on err as they are done
};

// PrintCommand prints the listings. Files that printed with characters
// their fonts lack (they print in a fallback font) get one warning line on
// err for the whole command, naming them; the exit code stays as it is.
int PrintCommand(const PrintRequest& request, std::ostream& out, std::ostream& err);

// PaperNames: the names --paper accepts.
inline constexpr const char* PaperNames = "a3, a4, a5, letter, legal";
bool IsPaperName(const std::string& name);

// CodePageChoices: the code pages --codepage and CodePage take, for a message:
// "1252 Windows-1252 (Western), 932 Shift-JIS (Japanese), ...".
std::string CodePageChoices();

}  // namespace lw
