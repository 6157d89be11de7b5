#include "print/print_job.h"

#include <unistd.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/text.h"
#include "components/print_engine.h"
#include "platform/code_page.h"
#include "platform/code_page_guess.h"
#include "platform/date_time.h"
#include "platform/fault_point.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "print/line_renderer.h"
#include "print/procedure_index.h"
#include "project/entry_file.h"

namespace lw {
namespace {

constexpr int MarginTopBottom = 1000;

constexpr int MarginLeftRight = 1440;

std::string TimeText(const PrintJob& job, const std::tm& t) {
  return job.options.time == Time12Hour ? MediumTime(t) : ShortTime(t);
}

void SetUp(PrintEngine& engine, const PrintJob& job, const std::string& listed, PrintMode mode, int codePage) {
  EngineSettings& s = engine.Settings();
  s.preview = mode == PrintMode::Preview;
  s.showAbortBox = mode == PrintMode::Print;
  s.abortBoxCaption = s.showAbortBox ? "Printing..." + listed : std::string();
  s.documentName = listed;
  s.headerFontName = job.options.headerFont;
  s.headerFontSize = job.options.headerSize;
  s.headerFontBold = true;
  s.fontName = job.options.codeFont;
  s.fontSize = job.options.codeSize;
  s.fontBold = false;
  s.fontItalic = false;
  s.codePage = codePage;
  s.textAlign = TextAlign::Left;
  s.indentLeft = 0;
  s.indentFirst = 0;
  s.marginTop = MarginTopBottom;
  s.marginBottom = MarginTopBottom;
  s.marginLeft = MarginLeftRight;
  s.marginRight = MarginLeftRight;
}

}  // namespace

std::string ListingHeader(const std::string& listedName, const PrintJob& job, const std::tm& saved) {
  const std::string_view title = Trim(job.options.projectTitle, " ");
  return listedName + " (" + job.projectFileName + ")|Saved: " + MediumDate(saved) + " at " + TimeText(job, saved) +
         "|" + std::string(title);
}

std::string ListingFooter(const PrintJob& job, int pages) {
  std::string footer = MediumDate(job.printTime) + " at " + TimeText(job, job.printTime) + "||Page %d";
  if (pages > 0) footer += " of " + std::to_string(pages);
  return footer;
}

namespace {

// Control: a control character that a line may hold but no font draws
// (tabs are the layout's).
bool Control(char c) { return (c >= 0 && c < 0x20 && c != '\t') || c == 0x7F; }

// ShowControls makes the control characters of a decoded line visible, as
// "^A" for U+0001 and "^?" for U+007F: drawn as they are, they would vanish.
void ShowControls(std::string& text) {
  if (std::none_of(text.begin(), text.end(), Control)) return;
  std::string shown;
  shown.reserve(text.size() + 8);
  for (char c : text) {
    if (Control(c)) {
      shown += '^';
      shown += static_cast<char>(c ^ 0x40);
    } else {
      shown += c;
    }
  }
  text.swap(shown);
}

// SourceSample: the sample of the open source (from its start; path names
// it) that a guess of its code page reads (AddSampleLine); the reader's
// error when it cannot be read or is not text.
Result<std::string> SourceSample(int source, const std::string& path) {
  if (::lseek(source, 0, SEEK_SET) != 0) return SystemError("cannot read", path);
  LineReader reader;
  reader.OpenFd(source, path);
  std::string sample;
  std::string_view line;
  while (sample.size() < CodePageSampleSize && reader.Next(line)) AddSampleLine(sample, line);
  if (!reader.status()) return reader.status().error();
  return sample;
}

// RenderDocument reads the open source (from its start; path names it) and
// lays it out as one document (counting: only its pages are counted), and
// returns why the document failed, if it did (the engine's too); index
// gets its declarations, sample (may be null) the sample a guess of its code
// page reads (AddSampleLine).
Status RenderDocument(PrintEngine& engine, const PrintJob& job, int source, const std::string& path,
                      DefinitionSection omit, CodePageDecoder& decode, ProcedureIndex& index, bool counting,
                      std::string* sample = nullptr) {
  if (::lseek(source, 0, SEEK_SET) != 0) return SystemError("cannot read", path);
  LineReader reader;
  reader.OpenFd(source, path);
  // The first line is read before the document starts, so that a file that
  // is not text starts no document at all.
  std::string_view line;
  bool more = reader.Next(line);
  if (!reader.status()) return reader.status();
  line = WithoutByteOrderMark(line);

  engine.Settings().layoutOnly = counting;
  engine.StartDoc();
  LineRenderer renderer(engine, job.options, omit, &index);
  // The line printed and the LookAhead after it, decoded: a declaration
  // keeps some on its page, a deep block's tell where it prints.
  std::vector<std::string> window;
  std::size_t used = 0;  // of window's strings, kept to reuse their storage
  const auto fill = [&] {
    while (more && used < LookAhead + 1) {
      if (sample != nullptr) AddSampleLine(*sample, line);
      if (used == window.size()) window.emplace_back();
      decode.Decode(line, window[used]);
      ShowControls(window[used]);
      ++used;
      more = reader.Next(line);
    }
  };
  fill();
  while (used > 0) {
    renderer.RenderLine(window[0], std::span<const std::string>(window).subspan(1, used - 1));
    std::rotate(window.begin(), window.begin() + 1, window.end());
    --used;
    fill();
  }
  if (!reader.status()) {
    engine.AbandonDocument();
    engine.Settings().layoutOnly = false;
    return reader.status();
  }
  if (job.options.index) PrintIndex(engine, index);
  Status ended = engine.EndDoc();
  engine.Settings().layoutOnly = false;
  return ended;
}

}  // namespace

Status PrintListing(PrintEngine& engine, const PrintJob& job, const ProjectEntry& entry, PrintMode mode,
                    ListingReport* report) {
  const DefinitionSection omit = DefinitionSectionOf(entry, job.options.formDescription);
  // With the choice "auto" the code page is the one detected in the file's
  // own text, once it is open; its names are read in the names' code page.
  const bool detect = job.options.codePage == AutoCodePage;
  const CodePageInfo* page = detect ? nullptr : FindCodePage(job.options.codePage);
  FolderNames once(page != nullptr ? page->number : DefaultCodePage);
  FolderNames* names = job.names != nullptr ? job.names : &once;
  auto listed = ListedFileName(entry);
  if (!listed) return Error{listed.error().what, SpelledListed(entry, *names), listed.error().reason};
  if (page == nullptr && !detect) {
    return Error{"cannot decode", SpelledListed(entry, *names), "unknown code page " + std::to_string(job.options.codePage)};
  }
  // The file is found and opened once, in its held folder, and both layouts
  // read that one open file: nothing swapped in meanwhile is printed.
  ProjectFolders folders(job.projectDir, *names);
  auto found = FindEntryFile(folders, entry);
  if (!found) return found.error();
  RacePoint("found");
  auto opened = OpenEntryFile(found.value());
  if (!opened) return opened.error();
  const OwnedFd source(opened.value());
  const std::string path = found.value().Target();
  bool undecided = false;
  if (detect) {
    auto sample = SourceSample(source.get(), path);
    if (!sample) return sample.error();
    const int detected = DetectedCodePage(sample.value());
    undecided = detected == 0;
    page = FindCodePage(undecided ? DefaultCodePage : detected);
  }
  const int namesPage = detect ? names->codePage() : page->number;
  auto decoder = CodePageDecoder::Open(page->iconvName);
  if (!decoder) return decoder.error();

  CodePageDecoder& decode = decoder.value();
  // The header's parts come from different places: the listed name is the
  // project's text, in the names' code page, with its file name as the
  // file on disk spells it; the project file name (a name on disk) and the
  // title (the options file's text, or UTF-8 typed on a command line) are
  // taken as UTF-8 where they are valid UTF-8.
  PrintJob shown = job;
  const std::string listedText = ShownListed(entry, found, *names);
  if (!IsValidUtf8(job.options.projectTitle)) shown.options.projectTitle = DecodedText(job.options.projectTitle, namesPage);
  if (!IsValidUtf8(job.projectFileName)) shown.projectFileName = DecodedText(job.projectFileName, namesPage);

  SetUp(engine, job, listedText, mode, page->number);
  auto saved = LastModified(source.get(), path);
  if (!saved) return saved.error();
  engine.Settings().header = ListingHeader(listedText, shown, saved.value());
  engine.Settings().footer = ListingFooter(job);

  ProcedureIndex index;
  if (job.options.pageOfPages || job.checkFirst) {
    // A footer too wide for one line takes room of the body, so the count
    // is made with a footer as wide as the final one: counts of as many
    // digits are (figures are as wide as each other), so a count is made
    // again only when its digits differ from the guess's.
    int guess = 9;
    for (int tries = 0;; ++tries) {
      if (job.options.pageOfPages) engine.Settings().footer = ListingFooter(job, guess);
      if (Status counted = RenderDocument(engine, job, source.get(), path, omit, decode, index, true); !counted) {
        return counted;
      }
      index.Clear();
      const int pages = engine.CurrentPage();
      if (!job.options.pageOfPages || std::to_string(pages).size() == std::to_string(guess).size() || tries == 3) {
        guess = pages;
        break;
      }
      guess = pages;
    }
    if (job.options.pageOfPages) engine.Settings().footer = ListingFooter(job, guess);
  }
  // Text read in Windows-1252, as chosen, that looks like another code page
  // is told of.
  std::string sample;
  std::string* sampled = report != nullptr && !detect && page->number == DefaultCodePage ? &sample : nullptr;
  if (Status rendered = RenderDocument(engine, job, source.get(), path, omit, decode, index, false, sampled);
      !rendered) {
    return rendered;
  }
  if (report != nullptr) {
    report->listedName = listedText;
    report->projectName = shown.projectFileName;
    report->pages = engine.CurrentPage();
    report->procedures = index.InFileOrder();
    report->likelyCodePage = sampled != nullptr ? LikelyCodePage(sample, page->number) : 0;
    report->codePage = page->number;
    report->codePageUndecided = undecided;
  }
  return {};
}

}  // namespace lw
