#include "mainfrm/format_run_thread.h"

#include <QMetaObject>

namespace lw {

// QueuedSink forwards every progress call to the UI thread, in order, to the
// window made on Open; once that window is gone the calls are dropped.
class FormatRun::QueuedSink : public ProgressSink {
 public:
  QueuedSink(QObject* context, std::function<QObject*()> make) : m_context(context), m_make(std::move(make)) {}

  void Open(std::string_view caption) override {
    Queue([this, text = std::string(caption)] {
      m_window = m_make();
      if (ProgressSink* target = Target()) target->Open(text);
    });
  }
  void Append(std::string_view line) override {
    Queue([this, text = std::string(line)] {
      if (ProgressSink* target = Target()) target->Append(text);
    });
  }
  void Finish() override {
    Queue([this] {
      if (ProgressSink* target = Target()) target->Finish();
    });
  }
  void Beep() override {
    Queue([this] {
      if (ProgressSink* target = Target()) target->Beep();
    });
  }

 private:
  template <typename F>
  void Queue(F f) {
    QMetaObject::invokeMethod(m_context, std::move(f), Qt::QueuedConnection);
  }
  ProgressSink* Target() const { return dynamic_cast<ProgressSink*>(m_window.data()); }

  QObject* m_context;
  std::function<QObject*()> m_make;
  QPointer<QObject> m_window;  // used on the UI thread only
};

// QueuedMessages: a refusal of the worker (the caller checks them first, so
// none is expected) is shown on the UI thread; the worker does not wait.
class FormatRun::QueuedMessages : public MessageService {
 public:
  QueuedMessages(QObject* context, MessageService& target) : m_context(context), m_target(target) {}
  void Refuse(std::string_view text) override {
    QMetaObject::invokeMethod(
        m_context, [&target = m_target, line = std::string(text)] { target.Refuse(line); }, Qt::QueuedConnection);
  }

 private:
  QObject* m_context;
  MessageService& m_target;
};

FormatRun::FormatRun(QObject* context, std::function<QObject*()> makeSink, MessageService& messages,
                     std::function<void(const RunSummary&)> done)
    : m_context(context), m_makeSink(std::move(makeSink)), m_target(messages), m_done(std::move(done)) {}

FormatRun::~FormatRun() {
  if (m_worker.joinable()) m_worker.join();
}

void FormatRun::Start(std::string dir, std::vector<ProjectEntry> entries, std::vector<bool> selected,
                      FormatStyle style, int codePage, FolderNames::EntrySpellings spellings) {
  if (m_running) return;
  if (m_worker.joinable()) m_worker.join();
  m_running = true;
  m_sink = std::make_unique<QueuedSink>(m_context, m_makeSink);
  m_messages = std::make_unique<QueuedMessages>(m_context, m_target);
  m_worker = std::thread([this, dir = std::move(dir), entries = std::move(entries), selected = std::move(selected),
                          style, codePage, spellings = std::move(spellings)] {
    FolderNames names(codePage);
    names.KeepSpellings(spellings);
    RunSummary summary = FormatSelected(dir, entries, selected, style, *m_sink, *m_messages, 1, &names);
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
