#pragma once

// PrintListing: one listing of one project entry, as one engine document.
//
// The page layout: margins 1000 twips top and bottom, 1440 left and right;
// header and footer in the header font, bold; the code in the code font. The
// header reads "FILE (PROJECT)|Saved: DATE at TIME|TITLE", the footer
// "DATE at TIME||Page %d" with the print date and time; times on the 12- or
// 24-hour clock as the options say, dates like 05-Mar-96.
//
// The source lines are decoded with the code page of the job's options
// (ListingOptions::codePage); with AutoCodePage, with the one detected in the
// file's text (DetectedCodePage; Windows-1252 when it cannot tell), and the
// file name as the project lists it and the project's title with the code
// page of the job's names (FolderNames::codePage), else with the sources'; the
// header names the file as the file on disk spells it (ShownAsOnDisk); the
// layout and the procedure index work on the decoded text, in which a
// control character but the tab shows as "^" and a letter ("^A"). A UTF-8
// byte-order mark at the start of the file is not printed.
//
// The source file is checked before the document is started: a file that
// cannot be found, read or is not text gives an error and no document, and so
// does a code page that is none of SourceCodePages. A read error later
// abandons the document. The engine's own failure (no printer, a file that
// cannot be written) is returned as well.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "common/result.h"
#include "options/listing_options.h"
#include "print/procedure_index.h"
#include "project/project_reader.h"

namespace lw {

class FolderNames;
class PrintEngine;

enum class PrintMode {
  Print = 0,    // pages go to the engine's output as they are done
  Preview = 1,  // the engine holds the pages
};

// PrintJob: what every listing of one print command shares.
struct PrintJob {
  std::string projectDir;       // where the entries' files are found
  std::string projectFileName;  // the project file as the header names it
  ListingOptions options;
  std::tm printTime{};          // the footer's date and time
  FolderNames* names = nullptr; // serves the lookups of file names (may be null; not owned)
  // checkFirst: each listing is laid out once before it is printed, so that
  // one that cannot be read to its end prints no page at all.
  bool checkFirst = false;
};

// ListingHeader and ListingFooter: the engine's Header and Footer texts;
// pages (when not 0) makes the footer's page number "Page N of pages".
std::string ListingHeader(const std::string& listedName, const PrintJob& job, const std::tm& saved);
std::string ListingFooter(const PrintJob& job, int pages = 0);

// ListingReport: what a listing came out as, for outlines of it.
struct ListingReport {
  std::string listedName;             // as the header shows it (UTF-8)
  std::string projectName;            // the project file as the header names it (UTF-8)
  int pages = 0;                      // the document's pages
  std::vector<Procedure> procedures;  // its declarations in file order, with their pages
  // likelyCodePage: printed in Windows-1252, its text looks like this other
  // code page (LikelyCodePage); 0: it does not.
  int likelyCodePage = 0;
  int codePage = 0;                // the code page its text was printed in
  // codePageUndecided: the code page was to be detected and could not be:
  // it printed in Windows-1252.
  bool codePageUndecided = false;
};

// PrintListing prints the listing of entry as one engine document. With the
// PageOfPages option or checkFirst the listing is laid out twice: once to
// count its pages (and read it to its end), once to print them. report (may
// be null) tells what came out.
Status PrintListing(PrintEngine& engine, const PrintJob& job, const ProjectEntry& entry, PrintMode mode,
                    ListingReport* report = nullptr);

}  // namespace lw
