// lsp_bench: the language server's answers against `format --stdin`, side by
// side, on a generated module of 20,000 lines (old indentation, blanks and
// tabs mixed, so that most lines change), and on the same module formatted
// already (no edit):
//
//   FormatStdinProcess   one `linewright format --stdin --eol keep` process
//                        on the text: start, input, output, exit
//   LspFormatting        one textDocument/formatting request to a running
//                        `linewright lsp` holding the document open, until
//                        its reply has arrived whole (edits: how many), after
//                        the analysis of the last change has run (it made the
//                        edits ahead, as when an editor formats on saving)
//   LspFormattingRightAfterAChange
//                        a didChange and a formatting request sent at once,
//                        before the analysis: the request runs the pass itself
//   LspDiagnostics       one didChange (an edit of one line) until the
//                        publishDiagnostics of its version has arrived; the
//                        server waits 15 ms after a change before it starts
//
// The program to run is LINEWRIGHT (default: the linewright built beside).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "lsp_client.h"
#include "vbgen.h"

extern char** environ;

namespace {

using lw::testing::Json;
using lw::testing::LspClient;

constexpr std::size_t kLines = 20000;
const char* const kUri = "file:///tmp/lw_lsp_bench/Module1.bas";

std::string Program() {
  const char* program = std::getenv("LINEWRIGHT");
  return program != nullptr ? program : LW_LINEWRIGHT_BIN;
}

const std::string& Messy() {
  static const std::string text = lw::GenerateModule(7, kLines, true, lw::Dialect::Vb4);
  return text;
}

// Filter runs format --stdin on text and returns its output.
std::string Filter(const std::string& text) {
  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = Program();
  std::string args[] = {program, "format", "--stdin", "--eol", "keep", "--assume-filename", "/tmp/lw_lsp_bench/Module1.bas"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), args[5].data(),
                  args[6].data(), nullptr};
  pid_t pid = 0;
  posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // The filter reads all its input before it writes: write, then read.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(in[1], text.data() + done, text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  ::close(in[1]);
  std::string result;
  char chunk[65536];
  ssize_t got;
  while ((got = ::read(out[0], chunk, sizeof chunk)) > 0) result.append(chunk, static_cast<std::size_t>(got));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return result;
}

const std::string& Tidy() {
  static const std::string text = Filter(Messy());
  return text;
}

const std::string& TextOf(const benchmark::State& state) { return state.range(0) == 0 ? Messy() : Tidy(); }

void FormatStdinProcess(benchmark::State& state) {
  const std::string& text = TextOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(Filter(text));
  state.SetLabel(state.range(0) == 0 ? "20000 lines to indent" : "20000 lines formatted already");
}

std::unique_ptr<LspClient> Server(const std::string& text) {
  auto client = std::make_unique<LspClient>(Program(), std::vector<std::string>{"lsp"});
  client->Initialize();
  client->Open(kUri, text);
  client->Diagnostics(kUri, 1);
  return client;
}

// Stop ends the server as a client does: shutdown, then exit.
void Stop(LspClient& client) {
  client.Request("shutdown");
  client.Notify("exit");
  client.ExitStatus();
}

const Json& FormattingParams() {
  static const Json params{{"textDocument", {{"uri", kUri}}}, {"options", {{"tabSize", 2}, {"insertSpaces", true}}}};
  return params;
}

// Change types a comment mark at the start of line 100, or takes it away
// again, as the next version.
void Change(LspClient& client, long long& version) {
  const bool add = version % 2 == 1;
  const Json range{{"start", {{"line", 100}, {"character", 0}}}, {"end", {{"line", 100}, {"character", add ? 0 : 1}}}};
  client.Notify("textDocument/didChange",
                Json{{"textDocument", {{"uri", kUri}, {"version", ++version}}},
                     {"contentChanges", Json::array({Json{{"range", range}, {"text", add ? "'" : ""}}})}});
}

// FormattingReply: the bytes of the reply to a formatting request.
std::size_t FormattingReply(LspClient& client) {
  client.SendRequest("textDocument/formatting", FormattingParams());
  return client.ReadBody(std::chrono::steady_clock::now() + LspClient::Patience).value_or("").size();
}

void Count(benchmark::State& state, LspClient& client, std::size_t bytes) {
  const Json reply = client.Request("textDocument/formatting", FormattingParams());
  state.counters["edits"] = static_cast<double>(reply["result"].size());
  state.counters["reply_bytes"] = static_cast<double>(bytes);
  state.SetLabel(state.range(0) == 0 ? "20000 lines to indent" : "20000 lines formatted already");
}

// LspFormatting: a formatting request after the analysis of the last change
// has run (as when the editor formats on saving, after the typing stopped):
// the edits were made ahead.
void LspFormatting(benchmark::State& state) {
  auto client = Server(TextOf(state));
  FormattingReply(*client);  // tells the server the tab size
  long long version = 1;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Change(*client, version);
    client->Diagnostics(kUri, version);
    state.ResumeTiming();
    bytes = FormattingReply(*client);
  }
  Count(state, *client, bytes);
  Stop(*client);
}

// LspFormattingRightAfterAChange: the change and a formatting request at
// once, before the analysis: the pass runs for the request.
void LspFormattingRightAfterAChange(benchmark::State& state) {
  auto client = Server(TextOf(state));
  FormattingReply(*client);
  long long version = 1;
  std::size_t bytes = 0;
  for (auto _ : state) {
    Change(*client, version);
    bytes = FormattingReply(*client);
    state.PauseTiming();
    client->Diagnostics(kUri, version);
    state.ResumeTiming();
  }
  Count(state, *client, bytes);
  Stop(*client);
}

void LspDiagnostics(benchmark::State& state) {
  auto client = Server(TextOf(state));
  FormattingReply(*client);  // the analysis formats ahead as well
  long long version = 1;
  for (auto _ : state) {
    Change(*client, version);
    client->Diagnostics(kUri, version);
  }
  state.SetLabel(state.range(0) == 0 ? "20000 lines to indent" : "20000 lines formatted already");
  Stop(*client);
}

}  // namespace

BENCHMARK(FormatStdinProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LspFormatting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LspFormattingRightAfterAChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LspDiagnostics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
