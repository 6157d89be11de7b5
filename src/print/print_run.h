#pragma once

// The print run: the listings of a Print or Preview command, one engine
// document each, in list order, for the window and the command line alike.
//
// Where the pages go is a PrintStation's business: a printer (one job per
// listing), one PDF file for all listings, one PDF file per listing, or the
// window's engine holding a preview (printing/print_stations.h; which one a
// command takes is its plan's choice: printing/print_plan.h). The run owns
// the rest: one engine document per listing, the page observer, and the
// failure policy: a listing that fails is reported and the others still
// print; only the user's cancel stops the run.
//
// Stations that are independent of each other (PDF files) let the run lay
// out and paint listings on worker threads, each worker with a station of
// its own made on its thread; every other run prints one listing after the
// other on the calling thread. Either way the observer hears of the
// listings on the calling thread and in list order, and the files and their
// bytes do not depend on the number of workers: the listings are cut into
// the same batches (PrintRunSettings::batch) whatever the workers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "format/format_run.h"
#include "print/print_job.h"
#include "project/project_reader.h"

namespace lw {

class PrintEngine;

// PrintItem: one listing of a run.
struct PrintItem {
  const PrintJob* job = nullptr;  // its project's job (not owned)
  ProjectEntry entry;
  std::string file;               // the PDF file it is written to, for stations that write one per listing
  std::string shownName;          // the listed name as a person reads it (UTF-8), for progress and messages
  std::string projectFileName;    // the project file its header names (a group's member: its own); empty: the job's
};

// ListingOutcome: what one listing came out as.
struct ListingOutcome {
  Status status;               // why it did not print, if it did not
  bool started = false;        // its document was started (a file that cannot be read starts none)
  int pages = 0;               // its pages, once printed
  bool missingGlyphs = false;  // some text printed in a fallback font
  ListingReport report;        // its name, pages and procedures
};

// PrintStation: where one worker's listings go.
class PrintStation {
 public:
  virtual ~PrintStation() = default;
  virtual PrintEngine& Engine() = 0;
  // Begin: item (number k of the run) is printed next.
  virtual void Begin(std::size_t /*k*/, const PrintItem& /*item*/) {}
  // Printed: listing k came out as outcome says (its status still may
  // change in Settle).
  virtual void Printed(std::size_t /*k*/, const ListingOutcome& /*outcome*/) {}
  // Settle: the listings since the last Settle are done; what they still
  // need is written now. Returns the failures, by listing number.
  virtual std::vector<std::pair<std::size_t, Error>> Settle() { return {}; }
};

// PrintObserver: how the caller follows a run, always on its own thread.
class PrintObserver {
 public:
  virtual ~PrintObserver() = default;
  // Starting: listing k (of count) is the next the caller hears of.
  virtual void Starting(std::size_t /*k*/, std::size_t /*count*/) {}
  // PageDone: listing k has page `page` done; false cancels the run. With
  // workers it is called now and then while the caller waits for listing k.
  virtual bool PageDone(std::size_t /*k*/, int /*page*/) { return true; }
  // Done: listing k came out as outcome says.
  virtual void Done(std::size_t k, const ListingOutcome& outcome) = 0;
};

struct PrintRunSummary {
  bool ran = false;        // false: refused
  bool cancelled = false;  // the user stopped it; later listings were not printed
  int printed = 0;
  int failed = 0;
};

// PrintRunSettings: how a run prints.
struct PrintRunSettings {
  PrintMode mode = PrintMode::Print;
  // station serves a run one listing after the other, on the caller's thread
  // (not owned).
  PrintStation* station = nullptr;
  // makeStation, when set instead, makes the station of each of up to jobs
  // workers, on that worker's thread.
  std::function<std::unique_ptr<PrintStation>()> makeStation;
  int jobs = 1;
  // batch: a station takes consecutive listings at a time, and may write
  // their files together (in Settle). One at a time unless set.
  BatchLimits batch{1, std::numeric_limits<std::uintmax_t>::max()};
};

// RunPrints prints items as settings say and tells observer of each.
PrintRunSummary RunPrints(const std::vector<PrintItem>& items, const PrintRunSettings& settings, PrintObserver& observer);

}  // namespace lw
