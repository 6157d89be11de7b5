#include "print/print_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/busy_pointer.h"
#include "components/print_engine.h"
#include "platform/file_system.h"
#include "project/entry_file.h"

namespace lw {
namespace {

// How often a caller waiting for a worker's listing hears of its pages (and
// may cancel).
constexpr std::chrono::milliseconds WaitStep{50};

// PrintOne prints item on station; pageDone hears of each page.
ListingOutcome PrintOne(PrintStation& station, std::size_t k, const PrintItem& item, PrintMode mode,
                        const std::function<void(int)>& pageDone) {
  PrintEngine& engine = station.Engine();
  station.Begin(k, item);
  ListingOutcome outcome;
  engine.SetPageObserver(pageDone);
  if (item.projectFileName.empty()) {
    outcome.status = PrintListing(engine, *item.job, item.entry, mode, &outcome.report);
  } else {
    PrintJob own = *item.job;
    own.projectFileName = item.projectFileName;
    outcome.status = PrintListing(engine, own, item.entry, mode, &outcome.report);
  }
  engine.SetPageObserver(nullptr);
  if (outcome.status) {
    outcome.pages = outcome.report.pages;
    outcome.missingGlyphs = engine.MissingGlyphs();
  }
  station.Printed(k, outcome);
  return outcome;
}

// Settle applies the station's late failures to the batch's outcomes, whose
// first listing is number first.
void Settle(PrintStation& station, std::size_t first, std::vector<ListingOutcome>& outcomes) {
  for (auto& [k, error] : station.Settle()) {
    if (k < first || k - first >= outcomes.size()) continue;
    ListingOutcome& outcome = outcomes[k - first];
    if (outcome.status) outcome.status = std::move(error);
  }
}

void Count(const ListingOutcome& outcome, PrintRunSummary& summary) {
  if (outcome.status) {
    ++summary.printed;
  } else {
    ++summary.failed;
  }
}

// Batch: listings first to end (not included).
struct Batch {
  std::size_t first = 0;
  std::size_t end = 0;
};

// SourceBytes: the size of the item's source file, 0 when it cannot be found.
std::uintmax_t SourceBytes(const PrintItem& item) {
  FolderNames once;
  ProjectFolders folders(item.job->projectDir, item.job->names != nullptr ? *item.job->names : once);
  auto found = FindEntryFile(folders, item.entry);
  if (!found || !S_ISREG(found.value().info.st_mode)) return 0;
  return static_cast<std::uintmax_t>(found.value().info.st_size);
}

// Batches cuts items as limits say, as formatting cuts its files: the same
// batches for any number of workers. A file larger than the limit is a
// batch of its own.
std::vector<Batch> Batches(const std::vector<PrintItem>& items, const BatchLimits& limits) {
  const std::size_t most = std::max<std::size_t>(1, limits.files);
  std::vector<Batch> batches;
  std::uintmax_t sum = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const std::uintmax_t bytes = most > 1 ? SourceBytes(items[k]) : 0;
    const bool full = !batches.empty() && (batches.back().end - batches.back().first >= most ||
                                           sum + bytes > limits.bytes);
    if (batches.empty() || full) {
      batches.push_back(Batch{k, k});
      sum = 0;
    }
    ++batches.back().end;
    sum += bytes;
  }
  return batches;
}

// RunInTurn: every listing on the caller's thread, one after the other.
PrintRunSummary RunInTurn(const std::vector<PrintItem>& items, const PrintRunSettings& settings,
                          PrintObserver& observer) {
  PrintRunSummary summary{true};
  PrintStation& station = *settings.station;
  for (const Batch& batch : Batches(items, settings.batch)) {
    if (summary.cancelled) break;
    const std::size_t first = batch.first;
    const std::size_t end = batch.end;
    std::vector<ListingOutcome> outcomes;
    for (std::size_t k = first; k < end; ++k) {
      observer.Starting(k, items.size());
      PrintEngine& engine = station.Engine();
      bool stopped = false;
      const auto pageDone = [&](int page) {
        if (!stopped && !observer.PageDone(k, page)) {
          stopped = true;
          engine.CancelDocument();
        }
      };
      {
        BusyPointer busy;  // while the listing is laid out, not while the caller shows it
        outcomes.push_back(PrintOne(station, k, items[k], settings.mode, pageDone));
      }
      if (stopped && !outcomes.back().status) {
        summary.cancelled = true;
        outcomes.pop_back();
        break;
      }
    }
    Settle(station, first, outcomes);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      Count(outcomes[i], summary);
      observer.Done(first + i, outcomes[i]);
    }
  }
  return summary;
}

// RunOnWorkers: batches of listings on worker threads; the caller hears of
// them in list order as they are done.
PrintRunSummary RunOnWorkers(const std::vector<PrintItem>& items, const PrintRunSettings& settings,
                             PrintObserver& observer) {
  const std::vector<Batch> cut = Batches(items, settings.batch);
  const std::size_t count = items.size();
  const std::size_t batches = cut.size();
  std::mutex mutex;
  std::condition_variable doneChanged;
  std::vector<ListingOutcome> outcomes(count);
  std::vector<char> finished(count, 0);  // 1: done, 2: not printed (cancelled)
  std::unique_ptr<std::atomic<int>[]> pages(new std::atomic<int>[count]);
  for (std::size_t k = 0; k < count; ++k) pages[k] = 0;
  std::atomic<std::size_t> nextBatch{0};
  std::atomic<bool> cancel{false};

  const auto worker = [&] {
    std::unique_ptr<PrintStation> station = settings.makeStation();
    for (std::size_t b = nextBatch++; b < batches; b = nextBatch++) {
      const std::size_t first = cut[b].first;
      const std::size_t end = cut[b].end;
      std::vector<ListingOutcome> done;
      for (std::size_t k = first; k < end && !cancel; ++k) {
        PrintEngine& engine = station->Engine();
        const auto pageDone = [&, k](int page) {
          pages[k] = page;
          if (cancel) engine.CancelDocument();
        };
        done.push_back(PrintOne(*station, k, items[k], settings.mode, pageDone));
        if (cancel && !done.back().status) {
          done.pop_back();
          break;
        }
      }
      Settle(*station, first, done);
      {
        std::lock_guard lock(mutex);
        for (std::size_t k = first; k < end; ++k) {
          const std::size_t i = k - first;
          if (i < done.size()) {
            outcomes[k] = std::move(done[i]);
            finished[k] = 1;
          } else {
            finished[k] = 2;
          }
        }
      }
      doneChanged.notify_all();
    }
    station.reset();  // its Qt objects go with the thread that made them
  };
  const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(settings.jobs), batches);
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(worker);

  PrintRunSummary summary{true};
  std::size_t k = 0;
  for (; k < count; ++k) {
    observer.Starting(k, count);
    auto busy = std::make_unique<BusyPointer>();
    std::unique_lock lock(mutex);
    while (finished[k] == 0) {
      doneChanged.wait_for(lock, WaitStep);
      if (finished[k] != 0) break;
      lock.unlock();
      const bool goOn = observer.PageDone(k, pages[k]);
      lock.lock();
      if (!goOn) {
        cancel = true;
        break;
      }
    }
    if (cancel) break;
    const ListingOutcome outcome = std::move(outcomes[k]);
    const bool printed = finished[k] == 1;
    lock.unlock();
    busy.reset();
    if (!printed) continue;
    Count(outcome, summary);
    observer.Done(k, outcome);
  }
  for (std::thread& thread : threads) thread.join();
  if (cancel) {
    // Listings that were done all the same are told of: their files exist.
    summary.cancelled = true;
    for (; k < count; ++k) {
      if (finished[k] != 1) continue;
      Count(outcomes[k], summary);
      observer.Done(k, outcomes[k]);
    }
  }
  return summary;
}

}  // namespace

PrintRunSummary RunPrints(const std::vector<PrintItem>& items, const PrintRunSettings& settings, PrintObserver& observer) {
  if (items.empty()) return PrintRunSummary{true};
  if (settings.station != nullptr || !settings.makeStation) {
    if (settings.station == nullptr) return PrintRunSummary{};
    return RunInTurn(items, settings, observer);
  }
  // One job: the one station prints on the caller's thread, in the same
  // batches as workers would.
  if (settings.jobs <= 1) {
    std::unique_ptr<PrintStation> station = settings.makeStation();
    PrintRunSettings inTurn = settings;
    inTurn.station = station.get();
    return RunInTurn(items, inTurn, observer);
  }
  return RunOnWorkers(items, settings, observer);
}

}  // namespace lw
