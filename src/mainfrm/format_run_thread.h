#pragma once

// FormatRun: one formatting run of the window, on a worker thread.
//
// The core's FormatSelected runs on its own thread so the window stays live
// even while a file is synced to a slow disk. Its progress calls are queued
// to the UI thread in order, where the progress window is made on Open; a
// refusal is shown on the UI thread and the worker waits for the box to be
// closed. Done runs on the UI thread after the last progress call.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "format/format_run.h"

class QObject;

namespace lw {

class FormatRun {
 public:
  // context: the UI-thread object the calls are queued to (the main window).
  // makeSink: makes the progress window on Open (UI thread). messages: shows
  // refusals (UI thread). done: called with the summary (UI thread).
  FormatRun(QObject* context, std::function<ProgressSink*()> makeSink, MessageService& messages,
            std::function<void(const RunSummary&)> done);
  ~FormatRun();  // waits for the worker
  FormatRun(const FormatRun&) = delete;
  FormatRun& operator=(const FormatRun&) = delete;

  void Start(std::string dir, std::vector<ProjectEntry> entries, std::vector<bool> selected, int width);
  bool running() const { return m_running; }

 private:
  class QueuedSink;
  class BlockingMessages;

  QPointer<QObject> m_context;
  std::function<ProgressSink*()> m_makeSink;
  MessageService& m_messages;
  std::function<void(const RunSummary&)> m_done;
  std::unique_ptr<QueuedSink> m_sink;
  std::unique_ptr<BlockingMessages> m_blocking;
  std::thread m_worker;
  bool m_running = false;
};

}  // namespace lw
