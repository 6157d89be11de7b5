#include "mainfrm/format_run_thread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace lw {

// QueuedSink forwards every progress call to the UI thread, in order. The
// window is made there on Open; calls before it (none) or after it was
// closed are dropped.
class FormatRun::QueuedSink : public ProgressSink {
 public:
  QueuedSink(QObject* context, std::function<ProgressSink*()> make) : m_context(context), m_make(std::move(make)) {}

  void Open(std::string_view caption) override {
    Queue([this, text = std::string(caption)] {
      m_target = m_make();
      if (m_target != nullptr) m_target->Open(text);
    });
  }
  void Append(std::string_view line) override {
    Queue([this, text = std::string(line)] {
      if (m_target != nullptr) m_target->Append(text);
    });
  }
  void Finish() override {
    Queue([this] {
      if (m_target != nullptr) m_target->Finish();
    });
  }
  void Beep() override {
    Queue([this] {
      if (m_target != nullptr) m_target->Beep();
    });
  }

 private:
  template <typename F>
  void Queue(F f) {
    QMetaObject::invokeMethod(m_context, std::move(f), Qt::QueuedConnection);
  }

  QObject* m_context;
  std::function<ProgressSink*()> m_make;
  ProgressSink* m_target = nullptr;  // used on the UI thread only
};

// BlockingMessages shows a refusal on the UI thread and waits for it.
class FormatRun::BlockingMessages : public MessageService {
 public:
  BlockingMessages(QObject* context, MessageService& target) : m_context(context), m_target(target) {}
  void Refuse(std::string_view text) override {
    QMetaObject::invokeMethod(
        m_context, [this, line = std::string(text)] { m_target.Refuse(line); }, Qt::BlockingQueuedConnection);
  }

 private:
  QObject* m_context;
  MessageService& m_target;
};

FormatRun::FormatRun(QObject* context, std::function<ProgressSink*()> makeSink, MessageService& messages,
                     std::function<void(const RunSummary&)> done)
    : m_context(context), m_makeSink(std::move(makeSink)), m_messages(messages), m_done(std::move(done)) {}

FormatRun::~FormatRun() {
  if (m_worker.joinable()) m_worker.join();
}

void FormatRun::Start(std::string dir, std::vector<ProjectEntry> entries, std::vector<bool> selected, int width) {
  if (m_running) return;
  if (m_worker.joinable()) m_worker.join();
  m_running = true;
  m_sink = std::make_unique<QueuedSink>(m_context, m_makeSink);
  m_blocking = std::make_unique<BlockingMessages>(m_context, m_messages);
  m_worker = std::thread([this, dir = std::move(dir), entries = std::move(entries), selected = std::move(selected),
                          width] {
    RunSummary summary = FormatSelected(dir, entries, selected, width, *m_sink, *m_blocking);
    QMetaObject::invokeMethod(
        m_context,
        [this, summary = std::move(summary)] {
          if (m_worker.joinable()) m_worker.join();
          m_running = false;
          if (m_done) m_done(summary);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace lw
