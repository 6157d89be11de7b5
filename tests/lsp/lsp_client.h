#pragma once

// LspClient: a language-server client for tests: it starts the real
// program (`linewright lsp`) with pipes for its standard streams and speaks
// the protocol, framing included. Messages that arrive while a test waits
// for another are kept for later waits. Waits end after a generous limit
// (a hung server fails the test instead of hanging it).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lw::testing {

using Json = nlohmann::json;

class LspClient {
 public:
  static constexpr std::chrono::seconds Patience{60};

  // Starts program with args; its standard error goes to errPath (or is
  // dropped when empty).
  LspClient(const std::string& program, std::vector<std::string> args, const std::string& errPath = "") {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int err = ::open(errPath.empty() ? "/dev/null" : errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) ::dup2(err, 2);
      args.insert(args.begin(), program);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~LspClient() {
    CloseInput();
    if (m_out >= 0) ::close(m_out);
    if (m_pid > 0 && !m_reaped) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  LspClient(const LspClient&) = delete;
  LspClient& operator=(const LspClient&) = delete;

  bool started() const { return m_pid > 0 && m_in >= 0; }

  // SendRaw writes bytes as they are (false when the server is gone).
  bool SendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(m_in, bytes.data() + done, bytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      done += static_cast<std::size_t>(wrote);
    }
    return true;
  }
  static std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  bool Send(const Json& message) { return SendRaw(Framed(message.dump())); }

  // SendRequest sends a request and returns its id.
  long long SendRequest(const std::string& method, const Json& params = nullptr) {
    const long long id = ++m_lastId;
    Json message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    if (!params.is_null()) message["params"] = params;
    Send(message);
    return id;
  }
  void Notify(const std::string& method, const Json& params = nullptr) {
    Json message{{"jsonrpc", "2.0"}, {"method", method}};
    if (!params.is_null()) message["params"] = params;
    Send(message);
  }
  // Request sends a request and waits for its reply (null when none came).
  Json Request(const std::string& method, const Json& params = nullptr) {
    const long long id = SendRequest(method, params);
    return ReplyTo(id);
  }
  Json ReplyTo(const Json& id) {
    return WaitFor([&](const Json& m) { return m.contains("id") && m["id"] == id && !m.contains("method"); });
  }

  // WaitFor: the first message (kept or new) that matches; null when the
  // server ends or the wait runs out first.
  Json WaitFor(const std::function<bool(const Json&)>& matches) {
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
      if (matches(*it)) {
        Json found = std::move(*it);
        m_kept.erase(it);
        return found;
      }
    }
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (true) {
      std::optional<Json> next = Read(until);
      if (!next) return nullptr;
      if (matches(*next)) return *next;
      m_kept.push_back(std::move(*next));
    }
  }
  // Diagnostics: the next publishDiagnostics for uri (of version, when given).
  Json Diagnostics(const std::string& uri, std::optional<long long> version = std::nullopt) {
    return WaitFor([&](const Json& m) {
      return m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri &&
             (!version || (m["params"].contains("version") && m["params"]["version"] == *version));
    });
  }

  // Initialize runs initialize and initialized; returns the result.
  Json Initialize(Json capabilities = Json::object()) {
    Json reply = Request("initialize", Json{{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capabilities}});
    Notify("initialized", Json::object());
    return reply;
  }
  void Open(const std::string& uri, const std::string& text, long long version = 1) {
    Notify("textDocument/didOpen",
           Json{{"textDocument", {{"uri", uri}, {"languageId", "vb"}, {"version", version}, {"text", text}}}});
  }

  void CloseInput() {
    if (m_in >= 0) ::close(m_in);
    m_in = -1;
  }
  // ExitStatus waits for the program to end: its exit status, or -1 when it
  // did not end normally within the wait.
  int ExitStatus() {
    const auto until = std::chrono::steady_clock::now() + Patience;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
      if (done == m_pid) {
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(2000);
    }
    return -1;
  }
  // Rest: every byte the server writes until it closes its output.
  std::string Rest() {
    std::string bytes = m_buffer;
    m_buffer.clear();
    char chunk[65536];
    while (true) {
      const ssize_t got = ::read(m_out, chunk, sizeof chunk);
      if (got <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
  }

 private:
  // Fill reads more bytes; false at the end or past until.
  bool Fill(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{m_out, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t got = ::read(m_out, chunk, sizeof chunk);
    if (got <= 0) return false;
    m_buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
  std::optional<Json> Read(std::chrono::steady_clock::time_point until) {
    const std::optional<std::string> body = ReadBody(until);
    if (!body) return std::nullopt;
    Json message = Json::parse(*body, nullptr, false);
    if (message.is_discarded()) return std::nullopt;
    return message;
  }

 public:
  // ReadBody: the next message's bytes, unparsed (for a benchmark, which
  // times the server and not this parser); none at the end or past until.
  std::optional<std::string> ReadBody(std::chrono::steady_clock::time_point until) {
    std::size_t headerEnd;
    while ((headerEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill(until)) return std::nullopt;
    }
    const std::string header = m_buffer.substr(0, headerEnd);
    const std::size_t at = header.find("Content-Length: ");
    if (at != 0) return std::nullopt;  // the server wrote something that is no message
    const std::size_t length = std::stoul(header.substr(16));
    while (m_buffer.size() < headerEnd + 4 + length) {
      if (!Fill(until)) return std::nullopt;
    }
    std::string body = m_buffer.substr(headerEnd + 4, length);
    m_buffer.erase(0, headerEnd + 4 + length);
    return body;
  }

 private:

  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  bool m_reaped = false;
  long long m_lastId = 0;
  std::string m_buffer;
  std::deque<Json> m_kept;
};

// ApplyEdits: text with the edits of a reply (ranges of the same text, none
// overlapping) made, positions counted in UTF-16 code units, or in bytes
// when utf8.
inline std::string ApplyEdits(const std::string& text, const Json& edits, bool utf8 = false) {
  // Line starts, lines ending at CR LF, LF or CR.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') starts.push_back(i + 1);
  }
  const auto offset = [&](const Json& position) {
    const std::size_t line = position["line"];
    std::size_t units = position["character"];
    std::size_t at = starts.at(line);
    while (units > 0 && at < text.size() && text[at] != '\r' && text[at] != '\n') {
      const auto lead = static_cast<unsigned char>(text[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::size_t width = utf8 ? length : length == 4 ? 2 : 1;
      units -= std::min(units, width);
      at += length;
    }
    return at;
  };
  std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>> spans;
  for (const Json& edit : edits) {
    spans.push_back({{offset(edit["range"]["start"]), offset(edit["range"]["end"])}, edit["newText"]});
  }
  std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first.first > b.first.first; });
  std::string result = text;
  for (const auto& [range, newText] : spans) result.replace(range.first, range.second - range.first, newText);
  return result;
}

}  // namespace lw::testing
