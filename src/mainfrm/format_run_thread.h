#pragma once

// FormatRun: one formatting run of the window, on a worker thread.
//
// The core's FormatSelected runs on its own thread so the window stays live
// even while a file is synced to a slow disk. The caller checks the
// command's refusals (FormatRefusal) on the UI thread before Start, so the
// worker never waits for the user. Its progress calls are queued to the UI
// thread in order, where the progress window is made on Open; calls for a
// window that is gone are dropped. Done runs on the UI thread after the last
// progress call.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "format/format_run.h"

namespace lw {

class FormatRun {
 public:
  // context: the UI-thread object the calls are queued to (the main window).
  // makeSink: makes the progress window on Open (UI thread); the window is a
  // QObject and a ProgressSink. messages: shows a refusal (UI thread; not
  // owned). done: called with the summary (UI thread).
  FormatRun(QObject* context, std::function<QObject*()> makeSink, MessageService& messages,
            std::function<void(const RunSummary&)> done);
  ~FormatRun();  // waits for the worker
  FormatRun(const FormatRun&) = delete;
  FormatRun& operator=(const FormatRun&) = delete;

  // Start runs FormatSelected for the entries in dir, their names written in
  // codePage and spelled in their project as spellings say (FolderNames).
  void Start(std::string dir, std::vector<ProjectEntry> entries, std::vector<bool> selected, FormatStyle style,
             int codePage, FolderNames::EntrySpellings spellings = {});
  bool running() const { return m_running; }

 private:
  class QueuedSink;
  class QueuedMessages;

  QPointer<QObject> m_context;
  std::function<QObject*()> m_makeSink;
  MessageService& m_target;
  std::function<void(const RunSummary&)> m_done;
  std::unique_ptr<QueuedSink> m_sink;
  std::unique_ptr<QueuedMessages> m_messages;
  std::thread m_worker;
  bool m_running = false;
};

}  // namespace lw
