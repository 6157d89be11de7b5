// fuzz_lsp_messages: the language server's message reader over any bytes,
// and the messages it reads answered by a session.
//
// The input is what a client writes to the server. It is framed by
// MessageReader (handed over in chunks whose size the first byte chooses),
// each body parsed by ParseBody, and each message answered by a Session
// whose diagnostics run at once and whose style is the default (no file is
// read). Before the input, the session may already be initialized (in
// UTF-16 or UTF-8, by the first byte) with a document open, so that the
// requests reach the engine without the fuzzer finding initialize first.
// Aborts when
//  - a request gets no reply or more than one;
//  - a reply or notification is no JSON object;
//  - an exception leaves the session.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "lsp/framing.h"
#include "lsp/protocol.h"
#include "lsp/session.h"

namespace {

using lw::lsp::Json;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_lsp_messages: %s\n", what);
    std::abort();
  }
}

class CountingOutput : public lw::lsp::Output {
 public:
  void SendText(std::string text) override {
    const Json message = Json::parse(text, nullptr, false);
    Check(message.is_object(), "a message that is no JSON object");
    if (answering && message.contains("id") && !message.contains("method")) ++replies[message["id"].dump()];
  }
  bool answering = false;  // the session is answering a message
  std::map<std::string, int> replies;
};

class AtOnce : public lw::lsp::DiagnosticsQueue {
 public:
  AtOnce(lw::lsp::Output& output, const lw::lsp::StyleSource& styles, lw::lsp::Log& log)
      : m_output(output), m_styles(styles), m_log(log) {}
  void Changed(lw::lsp::DiagnosticsJob job) override { m_output.Send(DiagnosticsMessage(job, m_styles, m_log)); }
  void Closed(const std::string& uri) override { m_output.Send(lw::lsp::ClearedDiagnostics(uri)); }

 private:
  lw::lsp::Output& m_output;
  const lw::lsp::StyleSource& m_styles;
  lw::lsp::Log& m_log;
};

const char* const OpenDocument =
    R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///f/a.bas",)"
    R"("languageId":"vb","version":1,"text":"Sub A()\r\nIf x Then ' c\r\ny = \"\u00e9\ud83d\ude00\"\r\nEnd If\r\n"}}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t chunk = 1 + (mode >> 3) % 17;

  std::ostringstream err;
  lw::lsp::Log log(err);
  CountingOutput output;
  const lw::lsp::StyleSource styles = [](const std::string&, const lw::StyleValues& flags, std::ostream&) {
    return lw::Result<lw::StyleInForce>(lw::CombineStyle(flags, {}, {}));
  };
  AtOnce diagnostics(output, styles, log);
  lw::lsp::Session session(output, diagnostics, styles, log, lw::lsp::DocumentLimits{1 << 20, 4 << 20, 64});
  std::map<std::string, int> requests;
  const auto handle = [&](const lw::lsp::Incoming& message) {
    if (message.kind == lw::lsp::Incoming::Kind::Request) ++requests[message.id.dump()];
    output.answering = true;
    session.Handle(message);
    output.answering = false;
  };
  if ((mode & 3) != 0) {
    const char* const initialize = (mode & 3) == 1
        ? R"({"jsonrpc":"2.0","id":"i","method":"initialize","params":{"capabilities":{}}})"
        : R"({"jsonrpc":"2.0","id":"i","method":"initialize","params":{"capabilities":{"general":{"positionEncodings":["utf-8"]}}}})";
    handle(*lw::lsp::ParseBody(initialize).message);
    handle(*lw::lsp::ParseBody(OpenDocument).message);
  }

  std::size_t at = 0;
  lw::lsp::MessageReader reader(
      [&](char* buffer, std::size_t room) {
        const std::size_t take = std::min({room, chunk, input.size() - at});
        std::copy_n(input.data() + at, take, buffer);
        at += take;
        return static_cast<long>(take);
      },
      1 << 20);
  while (!session.exited()) {
    lw::lsp::Frame frame = reader.Next();
    if (frame.kind == lw::lsp::Frame::Kind::End) break;
    if (frame.kind == lw::lsp::Frame::Kind::Bad) {
      Check(!frame.problem.empty(), "bad bytes without a reason");
      continue;
    }
    lw::lsp::ParsedBody parsed = lw::lsp::ParseBody(frame.body);
    Check(parsed.message.has_value() != parsed.reply.has_value(), "a body is neither a message nor an error");
    if (parsed.reply) {
      output.Send(*parsed.reply);
      continue;
    }
    handle(*parsed.message);
  }
  for (const auto& [id, count] : requests) {
    // A repeated id is answered once per request.
    Check(output.replies[id] == count, "a request without exactly one reply");
  }
  return 0;
}
