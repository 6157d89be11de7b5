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

// WorkerPrints: what the worker threads of RunOnWorkers and its caller
// share: the batches, each listing's outcome and pages so far, and the
// caller's cancel. Workers take the batches in turn, each on a station of
// its own; the caller waits for the listings in list order.
class WorkerPrints {
 public:
  WorkerPrints(const std::vector<PrintItem>& items, const PrintRunSettings& settings)
      : m_items(items), m_settings(settings), m_cut(Batches(items, settings.batch)), m_outcomes(items.size()),
        m_finished(items.size(), Waiting), m_pages(new std::atomic<int>[items.size()]) {
    for (std::size_t k = 0; k < items.size(); ++k) m_pages[k] = 0;
  }

  std::size_t batches() const { return m_cut.size(); }
  bool cancelled() const { return m_cancel; }

  // Work: one worker's loop, batch after batch until none is left.
  void Work() {
    std::unique_ptr<PrintStation> station = m_settings.makeStation();
    for (std::size_t b = m_nextBatch++; b < m_cut.size(); b = m_nextBatch++) {
      std::vector<ListingOutcome> done = PrintBatch(*station, m_cut[b]);
      Store(m_cut[b], done);
    }
    station.reset();  // its Qt objects go with the thread that made them
  }

  // Await waits for listing k, telling observer of its pages meanwhile;
  // false when the observer cancels the run.
  bool Await(std::size_t k, PrintObserver& observer) {
    std::unique_lock lock(m_mutex);
    while (m_finished[k] == Waiting) {
      m_doneChanged.wait_for(lock, WaitStep);
      if (m_finished[k] != Waiting) break;
      lock.unlock();
      const bool goOn = observer.PageDone(k, m_pages[k]);
      lock.lock();
      if (!goOn) {
        m_cancel = true;
        return false;
      }
    }
    return true;
  }

  // Take: the outcome of listing k, once awaited; false when it was not
  // printed (the run was cancelled first).
  bool Take(std::size_t k, ListingOutcome& outcome) {
    const std::lock_guard lock(m_mutex);
    outcome = std::move(m_outcomes[k]);
    return m_finished[k] == Printed;
  }

  // PrintedOutcome: listing k's outcome when it was printed, else null; for
  // after the workers have stopped.
  const ListingOutcome* PrintedOutcome(std::size_t k) const {
    return m_finished[k] == Printed ? &m_outcomes[k] : nullptr;
  }

 private:
  enum : char { Waiting, Printed, NotPrinted };

  // PrintBatch prints the listings of batch on station, up to a cancel.
  std::vector<ListingOutcome> PrintBatch(PrintStation& station, const Batch& batch) {
    std::vector<ListingOutcome> done;
    for (std::size_t k = batch.first; k < batch.end && !m_cancel; ++k) {
      PrintEngine& engine = station.Engine();
      const auto pageDone = [this, &engine, k](int page) {
        m_pages[k] = page;
        if (m_cancel) engine.CancelDocument();
      };
      done.push_back(PrintOne(station, k, m_items[k], m_settings.mode, pageDone));
      if (m_cancel && !done.back().status) {
        done.pop_back();
        break;
      }
    }
    Settle(station, batch.first, done);
    return done;
  }

  // Store hands the batch's outcomes to the caller; listings after the
  // done ones were not printed.
  void Store(const Batch& batch, std::vector<ListingOutcome>& done) {
    {
      const std::lock_guard lock(m_mutex);
      for (std::size_t k = batch.first; k < batch.end; ++k) {
        const std::size_t i = k - batch.first;
        if (i < done.size()) {
          m_outcomes[k] = std::move(done[i]);
          m_finished[k] = Printed;
        } else {
          m_finished[k] = NotPrinted;
        }
      }
    }
    m_doneChanged.notify_all();
  }

  const std::vector<PrintItem>& m_items;
  const PrintRunSettings& m_settings;
  const std::vector<Batch> m_cut;
  std::mutex m_mutex;
  std::condition_variable m_doneChanged;
  std::vector<ListingOutcome> m_outcomes;
  std::vector<char> m_finished;
  std::unique_ptr<std::atomic<int>[]> m_pages;
  std::atomic<std::size_t> m_nextBatch{0};
  std::atomic<bool> m_cancel{false};
};

// RunOnWorkers: batches of listings on worker threads; the caller hears of
// them in list order as they are done.
PrintRunSummary RunOnWorkers(const std::vector<PrintItem>& items, const PrintRunSettings& settings,
                             PrintObserver& observer) {
  WorkerPrints run(items, settings);
  const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(settings.jobs), run.batches());
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t t = 0; t < workers; ++t) threads.emplace_back([&run] { run.Work(); });

  PrintRunSummary summary{true};
  std::size_t k = 0;
  for (; k < items.size(); ++k) {
    observer.Starting(k, items.size());
    ListingOutcome outcome;
    {
      BusyPointer busy;  // while the listing is laid out, not while the caller shows it
      if (!run.Await(k, observer)) break;
      if (!run.Take(k, outcome)) continue;
    }
    Count(outcome, summary);
    observer.Done(k, outcome);
  }
  for (std::thread& thread : threads) thread.join();
  if (run.cancelled()) {
    // Listings that were done all the same are told of: their files exist.
    summary.cancelled = true;
    for (; k < items.size(); ++k) {
      if (const ListingOutcome* outcome = run.PrintedOutcome(k)) {
        Count(*outcome, summary);
        observer.Done(k, *outcome);
      }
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
