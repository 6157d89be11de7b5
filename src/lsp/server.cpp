#include "lsp/server.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "lsp/framing.h"
#include "lsp/protocol.h"

namespace lw::lsp {
namespace {

using Clock = std::chrono::steady_clock;

// StreamOutput writes each message whole, framed, and flushes it.
class StreamOutput : public Output {
 public:
  explicit StreamOutput(std::ostream& out) : m_out(out) {}
  void SendText(std::string message) override {
    const std::string header = FrameHeader(message.size());
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failed) return;
    m_out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // In pieces, each flushed: the stream's buffer then holds one piece at
    // most, not another copy of a reply of megabytes.
    constexpr std::size_t Piece = std::size_t{1} << 20;
    for (std::size_t at = 0; at < message.size() && m_out; at += Piece) {
      m_out.write(message.data() + at, static_cast<std::streamsize>(std::min(Piece, message.size() - at)));
      m_out.flush();
    }
    m_out.flush();
    if (!m_out) m_failed = true;
  }
  bool failed() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
  }

 private:
  std::mutex m_mutex;
  std::ostream& m_out;
  bool m_failed = false;
};

// InputQueue: the messages read and not yet answered. The reader waits while
// it holds too much, so that memory stays bounded when a client sends faster
// than the server answers.
class InputQueue {
 public:
  static constexpr std::size_t MaxMessages = 4096;
  static constexpr std::size_t MaxBytes = std::size_t{512} << 20;

  void Push(Incoming message, std::size_t bytes) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_room.wait(lock, [&] { return m_items.empty() || (m_items.size() < MaxMessages && m_bytes + bytes <= MaxBytes); });
    m_bytes += bytes;
    m_items.push_back({std::move(message), bytes});
    m_ready.notify_one();
  }
  // Cancel takes the request with id out of the queue; false when it is not
  // there (answered already, or never sent).
  bool Cancel(const Json& id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (auto item = m_items.begin(); item != m_items.end(); ++item) {
      if (item->message.kind == Incoming::Kind::Request && item->message.id == id) {
        m_bytes -= item->bytes;
        m_items.erase(item);
        m_room.notify_one();
        return true;
      }
    }
    return false;
  }
  void Close() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_ready.notify_all();
  }
  // Pop: the next message; false once the queue is closed and empty.
  bool Pop(Incoming& message) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [&] { return m_closed || !m_items.empty(); });
    if (m_items.empty()) return false;
    message = std::move(m_items.front().message);
    m_bytes -= m_items.front().bytes;
    m_items.pop_front();
    m_room.notify_one();
    return true;
  }

 private:
  struct Item {
    Incoming message;
    std::size_t bytes = 0;
  };
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::condition_variable m_room;
  std::deque<Item> m_items;
  std::size_t m_bytes = 0;
  bool m_closed = false;
};

// ThreadedDiagnostics runs the analyses on a thread of its own: a document's
// analysis starts `delay` after the first change since its last one, with
// its text as it is then; one analysis runs at a time.
class ThreadedDiagnostics : public DiagnosticsQueue {
 public:
  ThreadedDiagnostics(Output& output, const StyleSource& styles, Log& log, std::chrono::milliseconds delay)
      : m_output(output), m_styles(styles), m_log(log), m_delay(delay), m_thread([this] { Run(); }) {}
  ~ThreadedDiagnostics() override { Stop(); }
  // Stop ends the thread (what is due is dropped); before the session goes,
  // whose formatting cache an analysis may be filling.
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }
  ThreadedDiagnostics(const ThreadedDiagnostics&) = delete;
  ThreadedDiagnostics& operator=(const ThreadedDiagnostics&) = delete;

  void Changed(DiagnosticsJob job) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_pending.find(job.uri);
    if (found == m_pending.end()) {
      const std::string uri = job.uri;
      m_pending.emplace(uri, Pending{std::move(job), Clock::now() + m_delay});
    } else {
      found->second.job = std::move(job);  // still due when it was
    }
    m_wake.notify_all();
  }
  void Closed(const std::string& uri) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.erase(uri);
    if (m_running == uri) m_runningDropped = true;
    m_output.Send(ClearedDiagnostics(uri));
  }

 private:
  struct Pending {
    DiagnosticsJob job;
    Clock::time_point due;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
      if (m_pending.empty()) {
        m_wake.wait(lock);
        continue;
      }
      auto next = m_pending.begin();
      for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.due < next->second.due) next = it;
      }
      if (const Clock::time_point due = next->second.due; due > Clock::now()) {
        // A copy: the entry may go (its document closed) while this waits.
        m_wake.wait_until(lock, due);
        continue;
      }
      DiagnosticsJob job = std::move(next->second.job);
      m_pending.erase(next);
      m_running = job.uri;
      m_runningDropped = false;
      lock.unlock();
      const Json message = DiagnosticsMessage(job, m_styles, m_log);
      job.text.reset();
      lock.lock();
      // A document closed meanwhile keeps its cleared diagnostics.
      if (!m_runningDropped) m_output.Send(message);
      m_running.clear();
    }
  }

  Output& m_output;
  const StyleSource& m_styles;
  Log& m_log;
  std::chrono::milliseconds m_delay;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::map<std::string, Pending, std::less<>> m_pending;
  std::string m_running;
  bool m_runningDropped = false;
  bool m_stop = false;
  std::thread m_thread;  // last: starts once the members above are made
};

// Reading: the reader thread's input, which stops when told to.
class Reading {
 public:
  explicit Reading(int fd) : m_fd(fd) {
    if (::pipe(m_wake) != 0) m_wake[0] = m_wake[1] = -1;
  }
  ~Reading() {
    if (m_wake[0] >= 0) ::close(m_wake[0]);
    if (m_wake[1] >= 0) ::close(m_wake[1]);
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  long Read(char* data, std::size_t size) {
    while (true) {
      pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      const int ready = ::poll(fds, m_wake[0] >= 0 ? 2 : 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return -1;
      if (m_wake[0] >= 0 && (fds[1].revents & POLLIN) != 0) return 0;
      const ssize_t got = ::read(m_fd, data, size);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return static_cast<long>(got);
    }
  }
  void Stop() {
    if (m_wake[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
  }

 private:
  int m_fd;
  int m_wake[2] = {-1, -1};
};

void ReadMessages(Reading& reading, std::size_t maxMessage, InputQueue& queue, Output& output, Log& log) {
  MessageReader reader([&](char* data, std::size_t size) { return reading.Read(data, size); }, maxMessage);
  while (true) {
    Frame frame = reader.Next();
    if (frame.kind == Frame::Kind::End) {
      if (!frame.problem.empty()) log.Line(frame.problem);
      break;
    }
    if (frame.kind == Frame::Kind::Bad) {
      log.Line(frame.problem);
      output.Send(ErrorReply(nullptr, ErrorCodes::ParseError, frame.problem));
      continue;
    }
    const std::size_t bytes = frame.body.size();
    ParsedBody parsed = ParseBody(frame.body);
    frame.body = std::string();
    if (parsed.reply) {
      log.Line((*parsed.reply)["error"]["message"].get<std::string>());
      output.Send(*parsed.reply);
      continue;
    }
    Incoming& message = *parsed.message;
    if (message.kind == Incoming::Kind::Notification && message.method == "$/cancelRequest") {
      const Json* id = OptionalMember(message.params, "id");
      if (id != nullptr && queue.Cancel(*id)) {
        output.Send(ErrorReply(*id, ErrorCodes::RequestCancelled, "the request was cancelled"));
      }
      continue;
    }
    queue.Push(std::move(message), bytes);
  }
  queue.Close();
}

}  // namespace

int RunServer(int inFd, std::ostream& out, std::ostream& err, const ServerOptions& options) {
  // A client that goes away makes writes fail, which ends the server, rather
  // than a signal.
  ::signal(SIGPIPE, SIG_IGN);
#if defined(__GLIBC__)
  // Replies and texts of megabytes are made again and again: from the heap
  // they reuse memory, where each of glibc's own mappings of them would be
  // faulted in page by page anew.
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
  Log log(err);
  StreamOutput output(out);
  InputQueue queue;
  Reading reading(inFd);
  std::thread reader([&] { ReadMessages(reading, options.maxMessage, queue, output, log); });
  int code = 1;
  {
    ThreadedDiagnostics diagnostics(output, options.styles, log, options.delay);
    Session session(output, diagnostics, options.styles, log, options.limits);
    Incoming message;
    while (queue.Pop(message)) {
      session.Handle(message);
      if (session.exited()) break;
      if (output.failed()) {
        log.Line("cannot write to the output: the client is gone");
        break;
      }
    }
    code = session.ExitCode();
    diagnostics.Stop();
  }
  reading.Stop();
  // The reader may wait for room in a full queue: empty it.
  Incoming rest;
  std::thread drain([&] { while (queue.Pop(rest)) {} });
  reader.join();
  drain.join();
  return code;
}

}  // namespace lw::lsp
