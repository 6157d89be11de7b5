// print_bench: speed and memory of printing a listing, over a generated
// Visual Basic-like module, through the Qt print engine.
//
//   HeldListingMemory  one preview of a listing of about 2,000 pages: the
//                      bytes its held pages take (held_bytes, per page
//                      held_per_page), the growth of the resident set while
//                      it is held (rss_growth) and the process's peak RSS
//                      (peak_rss). Runs first, so peak_rss is its own.
//   LayoutListing      lines/s and pages/s of a preview: reading, rendering
//                      the lines, measuring and laying out with Qt's fonts
//   PdfListing         the same printed to a PDF file: layout plus painting,
//                      font embedding and compression by QPdfWriter
//   LayoutLongLine     bytes/s of a preview of a file of one line, "bytes"
//                      long: one unbroken word (blanks:0), cut between
//                      characters on every printed line, or as many bytes of
//                      words and blanks (blanks:1), wrapped at the blanks
//
// The input lives in a temporary directory that is removed at exit. Qt runs
// with the offscreen platform.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/held_page.h"
#include "components/qt_outputs.h"
#include "components/qt_print_engine.h"
#include "print/print_job.h"
#include "qt_bench_support.h"
#include "vbgen.h"

namespace {

constexpr std::size_t kListingLines = 20000;  // about 320 pages
constexpr std::size_t kHeldLines = 128000;    // about 2,000 pages
constexpr const char* kListingEntry = "module=listing; listing.bas";
constexpr const char* kHeldEntry = "module=held; held.bas";

struct Input {
  std::string dir;  // temporary directory, also the project's directory
  lw::PrintJob job;
};

Input& TheInput() {
  static Input input;
  return input;
}

bool Report(const lw::Status& status) { return lw::bench::Report("print_bench", status); }

bool MakeTempDir() {
  auto dir = lw::MakeScratchDirectory("lw_print_bench_");
  if (!Report(dir.status())) return false;
  TheInput().dir = dir.value();
  return true;
}

bool WriteInput() {
  Input& input = TheInput();
  if (!Report(lw::WriteTextFile(input.dir + "/Listing.bas", lw::GenerateModule(11, kListingLines, true)))) return false;
  if (!Report(lw::WriteTextFile(input.dir + "/Held.bas", lw::GenerateModule(12, kHeldLines, true)))) return false;
  input.job.projectDir = input.dir;
  input.job.projectFileName = "bench.vbp";
  // A fixed print time: the footer is the same on every run.
  input.job.printTime.tm_year = 124;
  input.job.printTime.tm_mon = 5;
  input.job.printTime.tm_mday = 11;
  input.job.printTime.tm_hour = 9;
  input.job.printTime.tm_min = 30;
  return true;
}

void CleanUp() { lw::RemoveScratchDirectory(TheInput().dir); }

// StatusBytes: the value of a "VmRSS:"-like line of /proc/self/status, in bytes
// (0 when unknown).
double StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      double kb = 0;
      status >> kb;
      return kb * 1024;
    }
  }
  return 0;
}

// HeldBytes: the heap the held pages take: the page table, the runs, the run
// texts longer than the string's own buffer, and the polylines.
std::size_t HeldBytes(const std::vector<lw::HeldPage>& pages) {
  std::size_t bytes = pages.capacity() * sizeof(lw::HeldPage);
  const std::size_t inlineText = std::string().capacity();
  for (const lw::HeldPage& page : pages) {
    bytes += page.runs.capacity() * sizeof(lw::TextRun);
    for (const lw::TextRun& run : page.runs) {
      if (run.text.capacity() > inlineText) bytes += run.text.capacity() + 1;
    }
    bytes += page.polylines.capacity() * sizeof(lw::PolylineItem);
    for (const lw::PolylineItem& line : page.polylines) bytes += line.points.capacity() * sizeof(int);
  }
  return bytes;
}

void BM_HeldListingMemory(benchmark::State& state) {
  const Input& input = TheInput();
  int pages = 0;
  std::size_t held = 0;
  double growth = 0;
  for (auto _ : state) {
    const double before = StatusBytes("VmRSS:");
    lw::QtPrintEngine engine;
    if (lw::Status status = lw::PrintListing(engine, input.job, kHeldEntry, lw::PrintMode::Preview); !status) {
      state.SkipWithError(status.error().Message().c_str());
      return;
    }
    growth = StatusBytes("VmRSS:") - before;
    pages = engine.CurrentPage();
    held = HeldBytes(engine.HeldPages());
  }
  state.counters["pages"] = pages;
  state.counters["held_bytes"] = benchmark::Counter(static_cast<double>(held), benchmark::Counter::kDefaults,
                                                    benchmark::Counter::kIs1024);
  state.counters["held_per_page"] = benchmark::Counter(pages > 0 ? static_cast<double>(held) / pages : 0,
                                                       benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.counters["rss_growth"] = benchmark::Counter(growth, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.counters["peak_rss"] = benchmark::Counter(StatusBytes("VmHWM:"), benchmark::Counter::kDefaults,
                                                  benchmark::Counter::kIs1024);
}
BENCHMARK(BM_HeldListingMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void SetRates(benchmark::State& state, std::int64_t pages) {
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kListingLines),
                                                 benchmark::Counter::kIsRate);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}

void BM_LayoutListing(benchmark::State& state) {
  const Input& input = TheInput();
  lw::QtPrintEngine engine;
  std::int64_t pages = 0;
  for (auto _ : state) {
    if (lw::Status status = lw::PrintListing(engine, input.job, kListingEntry, lw::PrintMode::Preview); !status) {
      state.SkipWithError(status.error().Message().c_str());
      return;
    }
    pages += engine.CurrentPage();
    benchmark::DoNotOptimize(engine.HeldPages().data());
  }
  SetRates(state, pages);
}
BENCHMARK(BM_LayoutListing)->Unit(benchmark::kMillisecond);

void BM_PdfListing(benchmark::State& state) {
  const Input& input = TheInput();
  const std::string path = input.dir + "/listing.pdf";
  lw::QtPrintEngine engine;
  lw::PdfFileOutput pdf(path, lw::DefaultPageSize());
  engine.SetOutput(pdf);
  std::int64_t pages = 0;
  for (auto _ : state) {
    if (lw::Status status = lw::PrintListing(engine, input.job, kListingEntry, lw::PrintMode::Print); !status) {
      state.SkipWithError(status.error().Message().c_str());
      return;
    }
    pages += engine.CurrentPage();
  }
  SetRates(state, pages);
  std::error_code ignored;
  state.counters["pdf_bytes"] = benchmark::Counter(static_cast<double>(std::filesystem::file_size(path, ignored)),
                                                   benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_PdfListing)->Unit(benchmark::kMillisecond);

// LongLine: a line of size bytes of lower-case letters, one word or words of
// two to nine letters with a blank after each. The letters run through the
// alphabet, so no word is a REM or a keyword the index looks for.
std::string LongLine(std::size_t size, bool blanks) {
  std::string line;
  line.reserve(size + 2);
  std::size_t letter = 0;
  std::size_t wordLength = 2;
  while (line.size() < size) {
    const std::size_t end = std::min(size, line.size() + (blanks ? wordLength : size));
    while (line.size() < end) line += static_cast<char>('a' + letter++ % 26);
    if (blanks && line.size() < size) line += ' ';
    wordLength = wordLength == 9 ? 2 : wordLength + 1;
  }
  line += "\r\n";
  return line;
}

// LongLineEntry: the project entry of the long-line file, written when first asked for.
const std::string& LongLineEntry(std::size_t size, bool blanks) {
  static std::map<std::pair<std::size_t, bool>, std::string> entries;
  std::string& entry = entries[{size, blanks}];
  if (entry.empty()) {
    const std::string name = "long" + std::to_string(size) + (blanks ? "b" : "w") + ".bas";
    if (!Report(lw::WriteTextFile(TheInput().dir + "/" + name, LongLine(size, blanks)))) return entry;
    entry = "module=long; " + name;
  }
  return entry;
}

void BM_LayoutLongLine(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string& entry = LongLineEntry(size, state.range(1) != 0);
  if (entry.empty()) {
    state.SkipWithError("cannot write the long line");
    return;
  }
  lw::QtPrintEngine engine;
  std::int64_t pages = 0;
  for (auto _ : state) {
    if (lw::Status status = lw::PrintListing(engine, TheInput().job, entry, lw::PrintMode::Preview); !status) {
      state.SkipWithError(status.error().Message().c_str());
      return;
    }
    pages += engine.CurrentPage();
    benchmark::DoNotOptimize(engine.HeldPages().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LayoutLongLine)
    ->ArgNames({"bytes", "blanks"})
    ->ArgsProduct({{100 << 10, 1 << 20, 10 << 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!MakeTempDir()) return 2;
  // Measuring and painting need a QGuiApplication but no window.
  lw::bench::UseOffscreenQt(TheInput().dir);
  int qtArgc = 1;
  char name[] = "print_bench";
  char* qtArgv[] = {name, nullptr};
  auto app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
  if (!WriteInput()) {
    CleanUp();
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  app.reset();
  CleanUp();
  return 0;
}
