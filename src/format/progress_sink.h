#pragma once

// ProgressSink: what a formatting run needs of its progress log.
//
// The desktop program's progress window implements it; the command line prints
// the lines. All calls come from the thread that runs the formatting.

#include <string_view>

namespace lw {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Open: the log is shown with this caption and emptied.
  virtual void Open(std::string_view caption) = 0;
  // Append: one line at the end of the log, shown at once.
  virtual void Append(std::string_view line) = 0;
  // Finish: the run is over; the log's buttons become usable.
  virtual void Finish() = 0;
  // Beep: the warning sound that goes with a nesting error.
  virtual void Beep() {}
  // Pump: called before every source line, so a window can process its events.
  virtual void Pump() {}
};

}  // namespace lw
