// The print run: list order whatever the workers, the failure policy, the
// user's cancel, and the window command's refusals.

#include "print/print_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <thread>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/busy_pointer.h"
#include "components/layout_engine.h"
#include "support/fake_print_parts.h"
#include "support/moment.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::Moment;
using testing::TempDir;

// FakeStation: an engine on a recording output. Listings named in
// lateFailures fail when their batch settles, as a batch's files may.
class FakeStation : public PrintStation {
 public:
  explicit FakeStation(std::set<std::size_t> lateFailures = {})
      : m_engine(m_measurer, output), m_lateFailures(std::move(lateFailures)) {}
  PrintEngine& Engine() override { return m_engine; }
  void Begin(std::size_t k, const PrintItem&) override {
    // A gated station starts nothing before the test opens the gate.
    while (gate != nullptr && !*gate) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_pending.push_back(k);
  }
  std::vector<std::pair<std::size_t, Error>> Settle() override {
    std::vector<std::pair<std::size_t, Error>> failures;
    for (std::size_t k : m_pending) {
      if (m_lateFailures.count(k) != 0) failures.emplace_back(k, Error{"cannot write", "out.pdf", "disk full"});
    }
    settled.push_back(m_pending);
    m_pending.clear();
    return failures;
  }
  void Printed(std::size_t, const ListingOutcome&) override { headers.push_back(m_engine.Settings().header); }

  test::RecordingOutput output;
  std::vector<std::vector<std::size_t>> settled;  // the listings of each batch
  std::vector<std::string> headers;                // the header of each listing printed
  const std::atomic<bool>* gate = nullptr;

 private:
  test::FakeMeasurer m_measurer;
  LayoutEngine m_engine;
  std::set<std::size_t> m_lateFailures;
  std::vector<std::size_t> m_pending;
};

// RecordingObserver: what the caller hears, as one line per listing.
class RecordingObserver : public PrintObserver {
 public:
  void Starting(std::size_t k, std::size_t count) override {
    started.push_back(k);
    EXPECT_EQ(count, expectedCount);
  }
  bool PageDone(std::size_t k, int page) override {
    if (cancelAt && k == cancelAt->first && page >= cancelAt->second) {
      if (gate != nullptr) *gate = true;
      return false;
    }
    return true;
  }
  void Done(std::size_t k, const ListingOutcome& outcome) override {
    lines.push_back(std::to_string(k) + ": " +
                    (outcome.status ? std::to_string(outcome.pages) + " pages" : outcome.status.error().Message()));
  }

  std::size_t expectedCount = 0;
  std::optional<std::pair<std::size_t, int>> cancelAt;
  std::atomic<bool>* gate = nullptr;  // opened as the observer cancels
  std::vector<std::size_t> started;
  std::vector<std::string> lines;
};

class PrintRunTest : public ::testing::Test {
 protected:
  PrintRunTest() {
    job.projectDir = dir.path();
    job.projectFileName = "demo.vbp";
    job.printTime = Moment(1996, 3, 6, 9, 5);
  }

  // Items: count modules of `lines` lines; the names in missing have no file.
  std::vector<PrintItem> Items(std::size_t count, int lines, const std::set<std::size_t>& missing = {}) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "x = " + std::to_string(i) + "\r\n";
    std::vector<PrintItem> items;
    for (std::size_t k = 0; k < count; ++k) {
      const std::string name = "m" + std::to_string(k) + ".bas";
      if (missing.count(k) == 0) dir.Write(name, text);
      items.push_back(PrintItem{&job, "module=m; " + name, "", name, {}});
    }
    return items;
  }

  TempDir dir;
  PrintJob job;
};

TEST_F(PrintRunTest, ListingsAreToldOfInListOrderAndFailuresLeaveTheOthersWhateverTheWorkers) {
  const std::vector<PrintItem> items = Items(9, 120, {3});
  std::vector<std::string> first;
  for (int jobs : {1, 3, 8}) {
    SCOPED_TRACE(jobs);
    std::mutex mutex;
    std::vector<FakeStation*> stations;
    std::vector<std::unique_ptr<FakeStation>> kept;
    PrintRunSettings settings;
    settings.jobs = jobs;
    settings.batch = BatchLimits{2, std::numeric_limits<std::uintmax_t>::max()};
    settings.makeStation = [&]() -> std::unique_ptr<PrintStation> {
      auto station = std::make_unique<FakeStation>(std::set<std::size_t>{5});
      std::lock_guard lock(mutex);
      stations.push_back(station.get());
      // Kept alive past the run to read what each printed: handed out as a
      // view that leaves the station to the test.
      struct View : PrintStation {
        explicit View(FakeStation& s) : s(s) {}
        PrintEngine& Engine() override { return s.Engine(); }
        void Begin(std::size_t k, const PrintItem& item) override { s.Begin(k, item); }
        std::vector<std::pair<std::size_t, Error>> Settle() override { return s.Settle(); }
        FakeStation& s;
      };
      kept.push_back(std::move(station));
      return std::make_unique<View>(*kept.back());
    };
    RecordingObserver observer;
    observer.expectedCount = items.size();
    const PrintRunSummary summary = RunPrints(items, settings, observer);

    EXPECT_TRUE(summary.ran);
    EXPECT_FALSE(summary.cancelled);
    EXPECT_EQ(summary.printed, 7);
    EXPECT_EQ(summary.failed, 2);
    EXPECT_EQ(observer.started, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(observer.lines.size(), items.size());
    EXPECT_NE(observer.lines[3].find("m3.bas"), std::string::npos) << observer.lines[3];
    EXPECT_EQ(observer.lines[5], "5: out.pdf: cannot write: disk full");
    if (first.empty()) first = observer.lines;
    EXPECT_EQ(observer.lines, first);

    // Each readable listing became one document, once; the batches are the
    // same pairs for every number of workers.
    std::multiset<std::string> documents;
    std::set<std::vector<std::size_t>> batches;
    for (const auto& station : kept) {
      for (const std::string& event : station->output.events) {
        if (event.starts_with("begin ")) documents.insert(event.substr(6));
      }
      for (const auto& batch : station->settled) batches.insert(batch);
    }
    EXPECT_EQ(documents, (std::multiset<std::string>{"m0.bas", "m1.bas", "m2.bas", "m4.bas", "m5.bas", "m6.bas",
                                                      "m7.bas", "m8.bas"}));
    EXPECT_EQ(batches, (std::set<std::vector<std::size_t>>{{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8}}));
  }
}

TEST_F(PrintRunTest, APrinterThatRefusesEveryJobFailsEachListingAndTheRunGoesOn) {
  const std::vector<PrintItem> items = Items(3, 5);
  FakeStation station;
  station.output.failBegin = true;
  PrintRunSettings settings;
  settings.station = &station;
  RecordingObserver observer;
  observer.expectedCount = items.size();
  const PrintRunSummary summary = RunPrints(items, settings, observer);
  EXPECT_EQ(summary.failed, 3);
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"0: Queue: cannot open the printer: refused",
                                                      "1: Queue: cannot open the printer: refused",
                                                      "2: Queue: cannot open the printer: refused"}));
}

TEST_F(PrintRunTest, TheUsersCancelStopsTheRunWithoutAFailure) {
  const std::vector<PrintItem> items = Items(3, 400);
  FakeStation station;
  PrintRunSettings settings;
  settings.station = &station;
  RecordingObserver observer;
  observer.expectedCount = items.size();
  observer.cancelAt = std::make_pair(std::size_t{1}, 2);
  const PrintRunSummary summary = RunPrints(items, settings, observer);
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(summary.failed, 0);
  ASSERT_EQ(observer.lines.size(), 1u);  // the listing before; the cancelled one and the rest say nothing
  EXPECT_EQ(observer.started, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(station.output.events.back(), "abandon");

  // On workers: the caller cancels while it waits for the first listing,
  // which its worker only starts then; no listing is a failure.
  std::atomic<bool> gate{false};
  PrintRunSettings parallel;
  parallel.jobs = 4;
  parallel.makeStation = [&gate] {
    auto gated = std::make_unique<FakeStation>();
    gated->gate = &gate;
    return gated;
  };
  RecordingObserver cancelling;
  cancelling.expectedCount = items.size();
  cancelling.cancelAt = std::make_pair(std::size_t{0}, 0);
  cancelling.gate = &gate;
  const PrintRunSummary stopped = RunPrints(items, parallel, cancelling);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.failed, 0);
  EXPECT_TRUE(cancelling.lines.empty()) << ::testing::PrintToString(cancelling.lines);
}

// The hourglass shows while listings are laid out, not while the caller
// shows one (a preview opens from Done).
TEST_F(PrintRunTest, TheBusyPointerShowsWhileListingsAreLaidOut) {
  struct Pointer : PointerService {
    void SetBusy() override { ++depth; }
    void SetNormal() override { --depth; }
    int depth = 0;
  } pointer;
  struct Watching : RecordingObserver {
    explicit Watching(const Pointer& p) : pointer(p) {}
    bool PageDone(std::size_t, int) override {
      busyPages = busyPages && pointer.depth > 0;
      return true;
    }
    void Done(std::size_t k, const ListingOutcome& outcome) override {
      normalDone = normalDone && pointer.depth == 0;
      RecordingObserver::Done(k, outcome);
    }
    const Pointer& pointer;
    bool busyPages = true;
    bool normalDone = true;
  };
  SetPointerService(&pointer);
  const std::vector<PrintItem> items = Items(4, 300);
  FakeStation station;
  PrintRunSettings inTurn;
  inTurn.station = &station;
  PrintRunSettings parallel;
  parallel.jobs = 3;
  parallel.makeStation = [] { return std::make_unique<FakeStation>(); };
  for (const PrintRunSettings* settings : {&inTurn, &parallel}) {
    Watching observer(pointer);
    observer.expectedCount = items.size();
    RunPrints(items, *settings, observer);
    EXPECT_EQ(observer.lines.size(), items.size());
    EXPECT_TRUE(observer.busyPages);
    EXPECT_TRUE(observer.normalDone);
    EXPECT_EQ(pointer.depth, 0);
  }
  SetPointerService(nullptr);
}

// The entries of a group, listed as one: each listing's header names the
// member's own project, not the group.
TEST_F(PrintRunTest, HeadersNameEachEntrysOwnProject) {
  dir.Write("client/form1.frm", "x = 1\r\n");
  dir.Write("server/form1.frm", "y = 2\r\n");
  dir.Write("solo.bas", "z = 3\r\n");
  const std::vector<ProjectEntry> entries = {"form=client\\form1.frm", "form=server\\form1.frm", "solo.bas"};
  struct Case {
    const char* name;
    std::vector<std::string> projectFiles;
    std::vector<std::string> headers;
  };
  const std::vector<Case> cases = {
      {"a group's entries", {"Client.vbp", "Server.vbp", "Solo.vbp"},
       {"client\\form1.frm (Client.vbp)", "server\\form1.frm (Server.vbp)", "solo.bas (Solo.vbp)"}},
      {"one project's", {}, {"client\\form1.frm (demo.vbp)", "server\\form1.frm (demo.vbp)", "solo.bas (demo.vbp)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStation station;
    PrintRunSettings settings;
    settings.station = &station;
    RecordingObserver observer;
    observer.expectedCount = entries.size();
    std::vector<PrintItem> items;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      items.push_back(PrintItem{&job, entries[k], {}, entries[k], k < c.projectFiles.size() ? c.projectFiles[k] : ""});
    }
    EXPECT_EQ(RunPrints(items, settings, observer).printed, 3);
    ASSERT_EQ(station.headers.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(station.headers[k].substr(0, station.headers[k].find('|')), c.headers[k]);
    }
  }
  EXPECT_EQ(job.projectFileName, "demo.vbp");  // the shared job stays as it was
}

}  // namespace
}  // namespace lw
