// window_bench: how quickly the desktop windows answer, on the offscreen
// platform (the window system's own share is measured by window_run.sh).
//
//   MainWindowStart    the main window made, shown and painted, with a
//                      generated project of 70 entries loaded into it
//   PreviewPageSwitch  the preview of a listing of about 500 pages: one
//                      switch to another page through the page selector,
//                      painted at once (full-page zoom)
//   PreviewZoom        the same preview: one zoom change, painted at once
//
// The input lives in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <cstdio>
#include <memory>
#include <string>

#include "common/message_service.h"
#include "components/qt_print_engine.h"
#include "help/help_access.h"
#include "mainfrm/main_form.h"
#include "print/print_job.h"
#include "qt_bench_support.h"
#include "vbgen.h"
#include "windows/preview_window.h"

namespace {

constexpr std::size_t kProjectFiles = 70;
constexpr std::size_t kPreviewLines = 32000;  // about 500 pages

struct Input {
  std::string dir;
};

Input& TheInput() {
  static Input input;
  return input;
}

bool Report(const lw::Status& status) { return lw::bench::Report("window_bench", status); }

// StderrMessages: a refusal would spoil the measurement; it is said on stderr.
class StderrMessages : public lw::MessageService {
 public:
  void Refuse(std::string_view text) override { std::fprintf(stderr, "window_bench: %.*s\n", int(text.size()), text.data()); }
};

class NoViewer : public lw::HelpViewer {
 public:
  lw::Status ShowTopic(const std::string&, const std::string&) override { return {}; }
  lw::Status ShowContents(const std::string&) override { return {}; }
  void Close() override {}
};

void BM_MainWindowStart(benchmark::State& state) {
  const std::string project = TheInput().dir + "/project/" + lw::GeneratedProjectName;
  StderrMessages messages;
  NoViewer viewer;
  lw::HelpAccess help;
  help.HelpInit(&viewer, TheInput().dir);
  lw::QtPrintEngine engine;
  lw::MainFormServices services;
  services.messages = &messages;
  services.help = &help;
  services.engine = &engine;
  services.iniFile = TheInput().dir + "/kavro.ini";
  std::size_t entries = 0;
  for (auto _ : state) {
    lw::MainForm form(services);
    form.show();
    form.OpenPath(QString::fromStdString(project));
    form.repaint();
    QApplication::processEvents();
    entries = form.entries().size();
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_MainWindowStart)->Unit(benchmark::kMillisecond);

// PreviewFixture: a preview window over a held listing of about 500 pages.
struct Preview {
  Preview() {
    job.projectDir = TheInput().dir;
    job.projectFileName = "bench.vbp";
    ok = Report(lw::PrintListing(engine, job, "module=preview; preview.bas", lw::PrintMode::Preview));
    window = std::make_unique<lw::PreviewWindow>(engine, nullptr, messages);
    window->show();
    QApplication::processEvents();
    scroll = window->findChild<QScrollBar*>(QStringLiteral("scroll"));
    page = window->findChild<QWidget*>(QStringLiteral("vsp"));
  }
  StderrMessages messages;
  lw::QtPrintEngine engine;
  lw::PrintJob job;
  std::unique_ptr<lw::PreviewWindow> window;
  QScrollBar* scroll = nullptr;
  QWidget* page = nullptr;
  bool ok = false;
};

void BM_PreviewPageSwitch(benchmark::State& state) {
  Preview preview;
  if (!preview.ok || preview.scroll == nullptr || preview.page == nullptr) {
    state.SkipWithError("no preview");
    return;
  }
  const int pages = preview.engine.CurrentPage();
  int next = 1;
  for (auto _ : state) {
    next = next % pages + 1 + (next * 7919) % 3;  // wander through the listing
    if (next > pages) next = 1;
    preview.scroll->setValue(next);
    preview.page->repaint();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PreviewPageSwitch)->Unit(benchmark::kMillisecond);

void BM_PreviewZoom(benchmark::State& state) {
  Preview preview;
  if (!preview.ok || preview.page == nullptr) {
    state.SkipWithError("no preview");
    return;
  }
  QPushButton* zoom[2] = {preview.window->findChild<QPushButton*>(QStringLiteral("zoom_btn_0")),
                          preview.window->findChild<QPushButton*>(QStringLiteral("zoom_btn_1"))};
  if (zoom[0] == nullptr || zoom[1] == nullptr) {
    state.SkipWithError("no zoom buttons");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    zoom[i++ % 2]->click();
    preview.page->repaint();
  }
}
BENCHMARK(BM_PreviewZoom)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  auto dir = lw::MakeScratchDirectory("lw_window_bench_");
  if (!Report(dir.status())) return 2;
  TheInput().dir = dir.value();
  lw::bench::UseOffscreenQt(TheInput().dir);
  int qtArgc = 1;
  char name[] = "window_bench";
  char* qtArgv[] = {name, nullptr};
  auto app = std::make_unique<QApplication>(qtArgc, qtArgv);
  const bool written =
      Report(lw::WriteProject(TheInput().dir + "/project", kProjectFiles, 200, 7)) &&
      Report(lw::WriteTextFile(TheInput().dir + "/preview.bas", lw::GenerateModule(5, kPreviewLines, true)));
  if (written) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  app.reset();
  lw::RemoveScratchDirectory(TheInput().dir);
  return written ? 0 : 2;
}
