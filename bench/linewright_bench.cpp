// linewright_bench: speed of the indentation engine and of a whole-file
// format, over generated Visual Basic-like text.
//
//   IndentLine     lines/s (items) and bytes/s of re-indenting lines in memory
//   SplitCodeLine  the same for the splitting layer alone
//   FormatLines    MB/s of reading a file and formatting every line
//   FormatToFile   MB/s of reading, formatting and writing a new file, synced
//   FormatFilter   MB/s of format --stdin on a file's text in memory, its
//                  output to a stream that discards it
//   DeleteLeftovers  Delete BAK of a project of 1,000 members in four folders,
//                  each with a backup and a temporary file: members/s
//
// The input lives in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "cli/stdin_filter.h"
#include "format/backup_files.h"
#include "format/format_run.h"
#include "format/indent_line.h"
#include "format/split_code_line.h"
#include "platform/line_reader.h"
#include "platform/line_writer.h"
#include "vbgen.h"

namespace {

constexpr std::size_t kMemoryLines = 100000;
constexpr std::size_t kFileLines = 200000;
constexpr int kWidth = 2;

struct Input {
  std::string text;                    // one generated module, in memory
  std::vector<std::string_view> lines;  // its lines, without line ends
  std::string dir;                     // temporary directory
  std::string file;                    // a generated file of kFileLines lines
  std::string fileText;                // its text
};

Input& TheInput() {
  static Input input;
  return input;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

bool Prepare() {
  Input& input = TheInput();
  input.text = lw::GenerateModule(20240611, kMemoryLines, true);
  input.lines = SplitLines(input.text);

  auto dir = lw::MakeScratchDirectory("lw_bench_");
  if (!dir) {
    std::fprintf(stderr, "linewright_bench: %s\n", dir.error().Message().c_str());
    return false;
  }
  input.dir = dir.value();
  input.file = input.dir + "/Bench.bas";
  input.fileText = lw::GenerateModule(7, kFileLines, true);
  if (lw::Status written = lw::WriteTextFile(input.file, input.fileText); !written) {
    std::fprintf(stderr, "linewright_bench: %s\n", written.error().Message().c_str());
    return false;
  }
  return true;
}

void CleanUp() { lw::RemoveScratchDirectory(TheInput().dir); }

void BM_IndentLine(benchmark::State& state) {
  const Input& input = TheInput();
  const int width = static_cast<int>(state.range(0));
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    lw::IndentState indent;
    for (std::string_view line : input.lines) {
      lw::IndentLine(line, lw::FormatStyle{width}, indent, out);
      if (indent.level < 0) indent.level = 0;  // as the formatting run does
      benchmark::DoNotOptimize(out.data());
    }
    bytes += input.text.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.lines.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_IndentLine)->Arg(2)->Arg(4);

void BM_SplitCodeLine(benchmark::State& state) {
  const Input& input = TheInput();
  lw::CodeLine split;
  for (auto _ : state) {
    for (std::string_view line : input.lines) {
      lw::SplitCodeLine(line, split);
      benchmark::DoNotOptimize(split.code.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.lines.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.text.size()));
}
BENCHMARK(BM_SplitCodeLine);

// CountingSink keeps the formatted text observable without storing it.
class CountingSink : public lw::FormattedLineSink {
 public:
  void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
    m_bytes += formatted.size();
  }
  std::size_t bytes() const { return m_bytes; }

 private:
  std::size_t m_bytes = 0;
};

class WritingSink : public lw::FormattedLineSink {
 public:
  explicit WritingSink(lw::LineWriter& writer) : m_writer(writer) {}
  void Line(std::size_t, std::string_view, std::string_view, std::string_view formatted) override {
    m_writer.WriteLine(formatted);
  }

 private:
  lw::LineWriter& m_writer;
};

void BM_FormatLines(benchmark::State& state) {
  const Input& input = TheInput();
  std::size_t lines = 0;
  for (auto _ : state) {
    lw::LineReader reader;
    if (lw::Status status = reader.Open(input.file); !status) {
      state.SkipWithError(status.error().Message().c_str());
      return;
    }
    CountingSink sink;
    const lw::PassOutcome outcome = lw::FormatLines(reader, lw::FormatStyle{kWidth}, sink);
    if (!outcome.status) {
      state.SkipWithError(outcome.status.error().Message().c_str());
      return;
    }
    lines += outcome.lines;
    benchmark::DoNotOptimize(sink.bytes());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.fileText.size()));
}
BENCHMARK(BM_FormatLines)->Unit(benchmark::kMillisecond);

void BM_FormatToFile(benchmark::State& state) {
  const Input& input = TheInput();
  const std::string output = input.dir + "/Bench.@$@";
  std::size_t lines = 0;
  for (auto _ : state) {
    lw::LineReader reader;
    lw::LineWriter writer;
    if (lw::Status status = reader.Open(input.file); !status) {
      state.SkipWithError(status.error().Message().c_str());
      return;
    }
    if (lw::Status status = writer.Create(output); !status) {
      state.SkipWithError(status.error().Message().c_str());
      return;
    }
    WritingSink sink(writer);
    const lw::PassOutcome outcome = lw::FormatLines(reader, lw::FormatStyle{kWidth}, sink);
    const lw::Status committed = writer.Commit();
    if (!outcome.status || !committed) {
      state.SkipWithError((!outcome.status ? outcome.status : committed).error().Message().c_str());
      std::remove(output.c_str());
      return;
    }
    lines += outcome.lines;
    state.PauseTiming();
    std::remove(output.c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.fileText.size()));
}
BENCHMARK(BM_FormatToFile)->Unit(benchmark::kMillisecond);

// Discarding is a stream buffer that drops what it is given, as /dev/null.
class Discarding : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

void BM_FormatFilter(benchmark::State& state) {
  const Input& input = TheInput();
  lw::FilterInput text;
  text.bytes = input.fileText;
  lw::FilterRequest request;
  At(request.flags, lw::StyleKey::Indent) = kWidth;
  Discarding discard;
  std::ostream out(&discard);
  std::ostringstream err;
  for (auto _ : state) {
    if (lw::FilterCommand(request, text, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.bytes.size()));
}
BENCHMARK(BM_FormatFilter)->Unit(benchmark::kMillisecond);

// Silent: a progress log that keeps nothing.
class Silent : public lw::ProgressSink {
 public:
  void Open(std::string_view) override {}
  void Append(std::string_view) override {}
  void Finish() override {}
};

void BM_DeleteLeftovers(benchmark::State& state) {
  constexpr int kMembers = 1000;
  const std::string dir = TheInput().dir + "/clean";
  const std::vector<std::string> folders = {"", "forms/", "classes/", "../shared/"};
  std::vector<lw::ProjectEntry> entries;
  std::vector<std::string> leftovers;
  for (const std::string& folder : folders) {
    std::error_code failed;
    std::filesystem::create_directories(dir + "/" + folder, failed);
  }
  for (int i = 0; i < kMembers; ++i) {
    const std::string folder = folders[static_cast<std::size_t>(i) % folders.size()];
    const std::string name = std::string("m").append(std::to_string(i));
    std::string listed = folder + name + ".bas";
    for (char& c : listed) c = c == '/' ? '\\' : c;
    entries.push_back("module=" + name + "; " + listed);
    const std::string path = dir + "/" + folder + name;
    if (lw::Status made = lw::WriteTextFile(path + ".bas", "Sub A()\r\nEnd Sub\r\n"); !made) {
      state.SkipWithError(made.error().Message().c_str());
      return;
    }
    leftovers.push_back(path + ".ba!");
    leftovers.push_back(path + ".@$@");
  }
  int deleted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& leftover : leftovers) {
      if (lw::Status made = lw::WriteTextFile(leftover, "old\r\n"); !made) {
        state.SkipWithError(made.error().Message().c_str());
        return;
      }
    }
    lw::FolderNames names;
    Silent log;
    state.ResumeTiming();
    deleted = lw::DeleteLeftovers(dir, entries, names, log).deleted;
  }
  if (deleted != 2 * kMembers) state.SkipWithError("not every leftover was deleted");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMembers);
}
BENCHMARK(BM_DeleteLeftovers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!Prepare()) {
    CleanUp();
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CleanUp();
  return 0;
}
