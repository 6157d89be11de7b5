// window_bench: how quickly the desktop windows answer, on the offscreen
// platform (the window system's own share is measured by window_run.sh).
//
//   MainWindowStart    the main window made, shown and painted, with a
//                      generated project of 70 entries loaded into it
//   PreviewPageSwitch  the preview of a listing of about 500 pages: one
//                      switch to another page through the page selector,
//                      painted at once (full-page zoom)
//   PreviewZoom        the same preview: one zoom change, painted at once
//   PreviewOpen        what Preview does for a listing of about 150 pages:
//                      the listing laid out, the preview window made and
//                      shown at the size it opens at on a 1920 x 1080
//                      screen, and its first page painted (window_ms: the
//                      window's share)
//   PreviewPageKey/N   that preview: one Page Down (Home after the last page)
//                      in the page view, painted at once, at zoom button N
//                      (0 full page, 1 half)
//
// The input lives in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QScrollBar>
#include <chrono>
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
constexpr std::size_t kOpenLines = 9600;      // about 150 pages
// The screen the preview opens on in PreviewOpen and PreviewPageKey.
const QSize kScreen(1920, 1080);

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

// PreviewFixture: a preview window over a held listing (of about 500 pages
// unless told), at the size it opens at on the offscreen screen or on screen.
struct Preview {
  explicit Preview(const char* entry = "module=preview; preview.bas", QSize screen = QSize()) {
    job.projectDir = TheInput().dir;
    job.projectFileName = "bench.vbp";
    ok = Report(lw::PrintListing(engine, job, entry, lw::PrintMode::Preview));
    laidOut = std::chrono::steady_clock::now();
    window = std::make_unique<lw::PreviewWindow>(engine, nullptr, messages);
    if (screen.isValid()) window->resize(window->OpeningSize(screen));
    window->show();
    QApplication::processEvents();
    scroll = window->findChild<QScrollBar*>(QStringLiteral("scroll"));
    page = window->findChild<QWidget*>(QStringLiteral("vsp"));
    view = window->findChild<QWidget*>(QStringLiteral("vsViewPort1"));
  }
  StderrMessages messages;
  lw::QtPrintEngine engine;
  lw::PrintJob job;
  std::unique_ptr<lw::PreviewWindow> window;
  QScrollBar* scroll = nullptr;
  QWidget* page = nullptr;
  QWidget* view = nullptr;
  std::chrono::steady_clock::time_point laidOut;
  bool ok = false;
};

constexpr const char* kOpenEntry = "module=open; open.bas";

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

void BM_PreviewOpen(benchmark::State& state) {
  int pages = 0;
  int pageHeight = 0;
  double windowSeconds = 0;  // the window's share: made, shown, first page painted
  for (auto _ : state) {
    Preview preview(kOpenEntry, kScreen);
    if (!preview.ok || preview.page == nullptr) {
      state.SkipWithError("no preview");
      return;
    }
    preview.page->repaint();
    windowSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - preview.laidOut).count();
    pages = preview.engine.CurrentPage();
    pageHeight = preview.page->height();
    state.PauseTiming();  // closing the window is not measured
    preview.window.reset();
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
  state.counters["page_px"] = pageHeight;
  state.counters["window_ms"] = benchmark::Counter(windowSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PreviewOpen)->Unit(benchmark::kMillisecond);

void BM_PreviewPageKey(benchmark::State& state) {
  Preview preview(kOpenEntry, kScreen);
  const std::string zoomName = "zoom_btn_" + std::to_string(state.range(0));
  auto* zoom = preview.window->findChild<QPushButton*>(QString::fromStdString(zoomName));
  if (!preview.ok || preview.page == nullptr || preview.view == nullptr || zoom == nullptr) {
    state.SkipWithError("no preview");
    return;
  }
  zoom->click();
  const int pages = preview.engine.CurrentPage();
  for (auto _ : state) {
    QKeyEvent key(QEvent::KeyPress, preview.engine.ShownPage() < pages ? Qt::Key_PageDown : Qt::Key_Home,
                  Qt::NoModifier);
    QApplication::sendEvent(preview.view, &key);
    preview.page->repaint();
  }
  state.counters["pages"] = pages;
  state.counters["page_px"] = preview.page->height();
}
BENCHMARK(BM_PreviewPageKey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
      Report(lw::WriteTextFile(TheInput().dir + "/preview.bas", lw::GenerateModule(5, kPreviewLines, true))) &&
      Report(lw::WriteTextFile(TheInput().dir + "/open.bas", lw::GenerateModule(5, kOpenLines, true)));
  if (written) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  app.reset();
  lw::RemoveScratchDirectory(TheInput().dir);
  return written ? 0 : 2;
}
