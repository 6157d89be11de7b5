// The language server as an editor meets it: the built program started with
// pipes and spoken to over the protocol (lsp_client.h), its answers checked
// against `format --stdin` of the same text.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::ApplyEdits;
using testing::Json;
using testing::LspClient;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ShellQuoted;
using testing::TempDir;
using testing::WriteBytes;

const std::string Program = LW_LINEWRIGHT_BIN;

// Messy: code as typed, unindented, with a comment after code.
const std::string Messy = "Sub A()\r\nIf x Then ' why\r\ny = 1\r\nEnd If\r\nEnd Sub\r\n";

std::string Uri(const std::string& path) { return "file://" + path; }

Json FormattingParams(const std::string& uri, int tabSize = 2, bool spaces = true) {
  return Json{{"textDocument", {{"uri", uri}}}, {"options", {{"tabSize", tabSize}, {"insertSpaces", spaces}}}};
}

Json Range(std::size_t line1, std::size_t char1, std::size_t line2, std::size_t char2) {
  return Json{{"start", {{"line", line1}, {"character", char1}}}, {"end", {{"line", line2}, {"character", char2}}}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

bool OnlyBlanks(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

class LspServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    // No options file: the defaults apply, in the server as in format.
    ::setenv("LINEWRIGHT_INI", (m_dir / "absent.ini").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("LINEWRIGHT_INI"); }

  std::string Path(const std::string& name) const { return m_dir / name; }

  // Filtered: what `format --stdin --eol keep --assume-filename path` writes for text.
  std::string Filtered(const std::string& text, const std::string& path, const std::string& flags = "") {
    WriteBytes(m_dir / "input", text);
    const auto outcome = RunCommand(ShellQuoted(Program) + " format --stdin --eol keep --assume-filename " +
                                        ShellQuoted(path) + " " + flags + " <" + ShellQuoted(m_dir / "input"),
                                    m_dir.path());
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    return outcome.out;
  }
  // FilterErrors: the lines (from 0) format --stdin reports nesting errors on.
  std::vector<std::size_t> FilterErrors(const std::string& text) {
    WriteBytes(m_dir / "input", text);
    const auto outcome = RunCommand(ShellQuoted(Program) + " format --stdin <" + ShellQuoted(m_dir / "input"), m_dir.path());
    std::vector<std::size_t> lines;
    std::size_t at = 0;
    const std::string mark = "<stdin>:";
    while ((at = outcome.err.find(mark, at)) != std::string::npos) {
      at += mark.size();
      lines.push_back(std::stoul(outcome.err.substr(at)) - 1);
    }
    return lines;
  }

  std::unique_ptr<LspClient> Start(Json capabilities = Json::object()) {
    auto client = std::make_unique<LspClient>(Program, std::vector<std::string>{"lsp"}, m_dir / "log");
    EXPECT_TRUE(client->started());
    const Json reply = client->Initialize(std::move(capabilities));
    EXPECT_TRUE(reply.contains("result")) << reply;
    return client;
  }

  std::string Log() const { return ReadBytes(m_dir / "log"); }

  TempDir m_dir;
};

TEST_F(LspServerTest, InitializeTellsTheCapabilitiesAndTheServer) {
  LspClient client(Program, {"lsp"});
  const Json reply = client.Request("initialize", Json{{"capabilities", Json::object()}});
  const Json& result = reply["result"];
  EXPECT_EQ(result["serverInfo"]["name"], "linewright");
  EXPECT_TRUE(result["serverInfo"]["version"].is_string());
  const Json& capabilities = result["capabilities"];
  EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);
  EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
  EXPECT_EQ(capabilities["documentFormattingProvider"], true);
  EXPECT_EQ(capabilities["documentRangeFormattingProvider"]["rangesSupport"], true);
  EXPECT_EQ(capabilities["documentOnTypeFormattingProvider"]["firstTriggerCharacter"], "\n");
  EXPECT_EQ(capabilities["documentSymbolProvider"], true);
  EXPECT_EQ(capabilities["foldingRangeProvider"], true);
}

TEST_F(LspServerTest, TheLifeCycleEndsWithTheStatusTheProtocolGives) {
  struct Case {
    const char* name;
    bool initialize;
    bool shutdown;
    bool exit;  // else the input just ends
    int status;
  };
  const Case cases[] = {
      {"shutdown, exit", true, true, true, 0},
      {"exit without shutdown", true, false, true, 1},
      {"input ends without exit", true, false, false, 1},
      {"input ends after shutdown", true, true, false, 0},
      {"exit before initialize", false, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client(Program, {"lsp"});
    if (c.initialize) client.Initialize();
    if (c.shutdown) {
      const Json reply = client.Request("shutdown");
      EXPECT_TRUE(reply.contains("result") && reply["result"].is_null()) << reply;
    }
    if (c.exit) client.Notify("exit");
    client.CloseInput();
    EXPECT_EQ(client.ExitStatus(), c.status);
  }
}

TEST_F(LspServerTest, RequestsOutOfPlaceGetTheirErrors) {
  LspClient client(Program, {"lsp"});
  EXPECT_EQ(client.Request("textDocument/formatting", FormattingParams("file:///x.bas"))["error"]["code"], -32002);
  client.Notify("textDocument/didOpen", Json::object());  // before initialize: dropped
  client.Initialize();
  EXPECT_EQ(client.Request("initialize", Json{{"capabilities", Json::object()}})["error"]["code"], -32600);
  EXPECT_EQ(client.Request("textDocument/hover", Json::object())["error"]["code"], -32601);
  client.Notify("workspace/didChangeConfiguration", Json{{"settings", nullptr}});  // ignored
  client.Notify("$/unknownNotification");
  EXPECT_EQ(client.Request("textDocument/formatting", Json::object())["error"]["code"], -32602);
  EXPECT_EQ(client.Request("textDocument/formatting", FormattingParams("file:///not/open.bas"))["error"]["code"], -32602);
  client.Request("shutdown");
  EXPECT_EQ(client.Request("textDocument/formatting", FormattingParams("file:///x.bas"))["error"]["code"], -32600);
  client.Notify("exit");
  EXPECT_EQ(client.ExitStatus(), 0);
}

TEST_F(LspServerTest, BadFramingAndBadJsonGetAParseErrorAndTheServerReadsOn) {
  const std::string good = LspClient::Framed(R"({"jsonrpc":"2.0","id":"after","method":"shutdown"})");
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  const Case cases[] = {
      {"not JSON", LspClient::Framed("{not json"), -32700},
      {"invalid UTF-8 in a string", LspClient::Framed("{\"jsonrpc\":\"2.0\",\"method\":\"x\",\"params\":\"\xff\xfe\"}"), -32700},
      {"no Content-Length", "Content-Type: application/json\r\n\r\n{}", -32700},
      {"a Content-Length that is no number", "Content-Length: twelve\r\n\r\n{}", -32700},
      {"a header line without a colon", "hello there\r\n\r\n", -32700},
      {"an over-long header line", std::string(10000, 'x') + "\r\n\r\n", -32700},
      {"a JSON array", LspClient::Framed("[1,2]"), -32600},
      {"no method", LspClient::Framed(R"({"jsonrpc":"2.0","id":7})"), -32600},
      {"an id that is an object", LspClient::Framed(R"({"jsonrpc":"2.0","id":{},"method":"x"})"), -32600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client(Program, {"lsp"});
    client.Initialize();
    client.SendRaw(c.bytes);
    const Json error = client.WaitFor([](const Json& m) { return m.contains("error"); });
    EXPECT_EQ(error["error"]["code"], c.code) << error;
    EXPECT_TRUE(error["id"].is_null() || c.code == -32600);
    // The server reads on: the next message is answered.
    client.SendRaw(good);
    EXPECT_TRUE(client.ReplyTo("after").contains("result"));
    client.Notify("exit");
    EXPECT_EQ(client.ExitStatus(), 0);
  }
}

TEST_F(LspServerTest, MessagesSplitAnywhereOrSentTogetherAreRead) {
  LspClient client(Program, {"lsp"});
  const std::string bytes =
      LspClient::Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
      "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n" +
      LspClient::Framed(R"({"jsonrpc":"2.0","method":"initialized","params":{}})") +
      LspClient::Framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  for (const char c : bytes) client.SendRaw(std::string(1, c));
  EXPECT_TRUE(client.ReplyTo(1).contains("result"));
  EXPECT_TRUE(client.ReplyTo(2).contains("result"));
  client.Notify("exit");
  client.CloseInput();
  // Standard output held messages only: nothing is left after them.
  EXPECT_EQ(client.Rest(), "");
  EXPECT_EQ(client.ExitStatus(), 0);
}

// Formatting through the server gives what format --stdin --eol keep gives,
// in edits of blanks only, for every source of the example projects, with
// CR LF and with LF ends, and for tab sizes that become the indent.
TEST_F(LspServerTest, FormattingEqualsTheFilterOnTheExampleProjects) {
  auto client = Start();
  int version = 0;
  for (const auto& entry : fs::recursive_directory_iterator(LW_EXAMPLES_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file()) continue;
    if (ext == ".vbp" || ext == ".vbg" || ext == ".mak" || ext == ".MAK") continue;
    for (const bool lf : {false, true}) {
      std::string text = ReadBytes(entry.path());
      if (lf) {
        std::string unix;
        for (std::size_t i = 0; i < text.size(); ++i) {
          if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) unix += text[i];
        }
        text = unix;
      }
      for (const int tabSize : {2, 4}) {
        SCOPED_TRACE(entry.path().string() + (lf ? " LF" : " CRLF") + " tabSize " + std::to_string(tabSize));
        const std::string path = Path("copy" + ext);
        const std::string uri = Uri(path) + std::to_string(++version);
        client->Open(Uri(path), text, version);
        const Json reply = client->Request("textDocument/formatting", FormattingParams(Uri(path), tabSize));
        ASSERT_TRUE(reply["result"].is_array()) << reply;
        for (const Json& edit : reply["result"]) {
          EXPECT_EQ(edit["range"]["start"]["line"], edit["range"]["end"]["line"]) << edit;
          EXPECT_TRUE(OnlyBlanks(edit["newText"])) << edit;
        }
        EXPECT_EQ(ApplyEdits(text, reply["result"]), Filtered(text, path, "--indent " + std::to_string(tabSize)));
        client->Notify("textDocument/didClose", Json{{"textDocument", {{"uri", Uri(path)}}}});
      }
    }
  }
}

// The analysis after a change formats the text ahead in the style of the
// last formatting request; what a request then gets is the formatting of
// the text as it is now, in the style it asks for.
TEST_F(LspServerTest, FormattingMadeAheadIsThatOfTheTextAsItIsNow) {
  auto client = Start();
  const std::string path = Path("a.bas");
  const std::string uri = Uri(path);
  client->Open(uri, Messy, 1);
  client->Request("textDocument/formatting", FormattingParams(uri, 4));  // the tab size to format ahead in
  const Json change{{"textDocument", {{"uri", uri}, {"version", 2}}},
                    {"contentChanges", Json::array({Json{{"range", Range(2, 0, 2, 0)}, {"text", "For i = 1 To 2\r\n"}},
                                                    Json{{"range", Range(4, 0, 4, 0)}, {"text", "Next\r\n"}}})}};
  client->Notify("textDocument/didChange", change);
  client->Diagnostics(uri, 2);
  const std::string changed = "Sub A()\r\nIf x Then ' why\r\nFor i = 1 To 2\r\ny = 1\r\nNext\r\nEnd If\r\nEnd Sub\r\n";
  for (const int tabSize : {4, 3, 4}) {
    SCOPED_TRACE(tabSize);
    const Json reply = client->Request("textDocument/formatting", FormattingParams(uri, tabSize));
    EXPECT_EQ(ApplyEdits(changed, reply["result"]), Filtered(changed, path, "--indent " + std::to_string(tabSize)));
  }
  // Closed and opened again at the same version with another text.
  client->Notify("textDocument/didClose", Json{{"textDocument", {{"uri", uri}}}});
  const std::string other = "Function F()\r\nDo\r\nLoop\r\nEnd Function\r\n";
  client->Open(uri, other, 2);
  client->Diagnostics(uri, 2);
  const Json reply = client->Request("textDocument/formatting", FormattingParams(uri, 4));
  EXPECT_EQ(ApplyEdits(other, reply["result"]), Filtered(other, path, "--indent 4"));
}

TEST_F(LspServerTest, AProjectStyleFileWinsOverTheTabSize) {
  WriteBytes(m_dir / ".linewright.ini", "[Style]\r\nIndent=3\r\nIndentCase=1\r\n");
  auto client = Start();
  const std::string path = Path("Module1.bas");
  const std::string text = "Sub A()\r\nSelect Case x\r\nCase 1\r\ny = 1\r\nEnd Select\r\nEnd Sub\r\n";
  client->Open(Uri(path), text);
  const Json reply = client->Request("textDocument/formatting", FormattingParams(Uri(path), 8));
  EXPECT_EQ(ApplyEdits(text, reply["result"]), Filtered(text, path));
  EXPECT_NE(Filtered(text, path), Filtered(text, path, "--indent 8"));
}

TEST_F(LspServerTest, TabsAskedForAreAnsweredWithSpacesAndSaidOnce) {
  auto client = Start();
  const std::string uri = Uri(Path("a.bas"));
  client->Open(uri, Messy);
  for (int i = 0; i < 2; ++i) {
    const Json reply = client->Request("textDocument/formatting", FormattingParams(uri, 4, false));
    EXPECT_EQ(ApplyEdits(Messy, reply["result"]), Filtered(Messy, Path("a.bas"), "--indent 4"));
  }
  const Json said = client->WaitFor([](const Json& m) { return m.value("method", "") == "window/logMessage"; });
  EXPECT_NE(said["params"]["message"].get<std::string>().find("spaces"), std::string::npos);
  client->Request("shutdown");
  client->Notify("exit");
  client->CloseInput();
  EXPECT_EQ(client->Rest().find("window/logMessage"), std::string::npos);  // once only
}

TEST_F(LspServerTest, LineEndsStayAsTheyAreInAMixedDocument) {
  auto client = Start();
  const std::string uri = Uri(Path("mixed.bas"));
  const std::string text = "Sub A()\nIf x Then\r\ny = 1\rEnd If\nEnd Sub";
  client->Open(uri, text);
  const std::string formatted = ApplyEdits(text, client->Request("textDocument/formatting", FormattingParams(uri))["result"]);
  EXPECT_EQ(formatted, "Sub A()\n  If x Then\r\n    y = 1\r  End If\nEnd Sub");
}

TEST_F(LspServerTest, RangeFormattingChangesTheRangeToItsLinesOfTheWholeFormatting) {
  auto client = Start();
  const std::string uri = Uri(Path("a.bas"));
  const std::string text = "Sub A()\r\nFor i = 1 To 3\r\nIf x Then\r\ny = 1\r\nEnd If\r\nNext\r\nEnd Sub\r\n";
  client->Open(uri, text);
  const std::vector<std::string> whole = Lines(Filtered(text, Path("a.bas")));
  struct Case {
    const char* name;
    Json ranges;  // one range: rangeFormatting; several: rangesFormatting
    std::vector<std::size_t> changed;
  };
  const Case cases[] = {
      {"lines 3 and 4", Json::array({Range(2, 0, 3, 5)}), {2, 3}},
      {"ending at the start of a line leaves it out", Json::array({Range(3, 0, 5, 0)}), {3, 4}},
      {"two ranges", Json::array({Range(1, 0, 1, 3), Range(4, 2, 5, 1)}), {1, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json reply;
    if (c.ranges.size() == 1) {
      Json params = FormattingParams(uri);
      params["range"] = c.ranges[0];
      reply = client->Request("textDocument/rangeFormatting", params);
    } else {
      Json params = FormattingParams(uri);
      params["ranges"] = c.ranges;
      reply = client->Request("textDocument/rangesFormatting", params);
    }
    const std::vector<std::string> before = Lines(text);
    const std::vector<std::string> after = Lines(ApplyEdits(text, reply["result"]));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t line = 0; line < after.size(); ++line) {
      const bool inRange = std::find(c.changed.begin(), c.changed.end(), line) != c.changed.end();
      EXPECT_EQ(after[line], inRange ? whole[line] : before[line]) << "line " << line;
    }
  }
}

TEST_F(LspServerTest, OnTypeFormattingIndentsTheLineEndedAndTheNewLine) {
  auto client = Start();
  const std::string uri = Uri(Path("a.bas"));
  struct Case {
    const char* name;
    std::string text;
    Json position;
    std::string typed;
    std::string expected;
  };
  const Case cases[] = {
      {"after If x Then one level deeper", "Sub A()\nIf x Then\n\nEnd Sub\n", {{"line", 2}, {"character", 0}}, "\n",
       "Sub A()\n  If x Then\n    \nEnd Sub\n"},
      {"after End If at its If's level", "Sub A()\n  If x Then\n    y = 1\n    End If\n    \nEnd Sub\n",
       {{"line", 4}, {"character", 4}}, "\n", "Sub A()\n  If x Then\n    y = 1\n  End If\n  \nEnd Sub\n"},
      {"a new line with code on it", "Sub A()\nFor i = 1 To 2\ny = 1\nNext\nEnd Sub\n", {{"line", 2}, {"character", 0}},
       "\n", "Sub A()\n  For i = 1 To 2\n    y = 1\nNext\nEnd Sub\n"},
      {"the f of End If", "Sub A()\n  If x Then\n    y = 1\n    End If\nEnd Sub\n", {{"line", 3}, {"character", 10}}, "f",
       "Sub A()\n  If x Then\n    y = 1\n  End If\nEnd Sub\n"},
      {"an e that ends no block", "Sub A()\n  If x Then\n    y = Date\nEnd Sub\n", {{"line", 2}, {"character", 12}}, "e",
       "Sub A()\n  If x Then\n    y = Date\nEnd Sub\n"},
  };
  int version = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->Open(uri, c.text, ++version);
    const Json reply = client->Request(
        "textDocument/onTypeFormatting",
        Json{{"textDocument", {{"uri", uri}}}, {"position", c.position}, {"ch", c.typed}, {"options", {{"tabSize", 2}, {"insertSpaces", true}}}});
    ASSERT_TRUE(reply["result"].is_array()) << reply;
    EXPECT_EQ(ApplyEdits(c.text, reply["result"]), c.expected);
  }
}

TEST_F(LspServerTest, DiagnosticsAreTheNestingErrorsOfFormatAndClearWhenTheTextBalances) {
  auto client = Start();
  const std::string path = std::string(LW_EXAMPLES_DIR) + "/vb4/Report.bas";
  const std::string uri = Uri(path);
  const std::string text = ReadBytes(path);
  client->Open(uri, text, 1);
  const Json first = client->Diagnostics(uri, 1);
  const std::vector<std::size_t> expected = FilterErrors(text);
  ASSERT_FALSE(expected.empty());
  const Json& list = first["params"]["diagnostics"];
  ASSERT_EQ(list.size(), expected.size()) << first;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list[i]["range"]["start"]["line"], expected[i]);
    EXPECT_EQ(list[i]["severity"], 2);
    EXPECT_EQ(list[i]["source"], "linewright");
  }
  // The engine's words, as the reports of format have them.
  EXPECT_EQ(list[0]["message"], "`Sub` on line 7 has no `End Sub`; `Next` on line 12 closed `If` on line 10") << first;
  // The missing End If, typed in two incremental changes of one message.
  const std::size_t line = 11;  // "  Next i"
  ASSERT_EQ(Lines(text)[line].find("Next i") != std::string::npos, true);
  client->Notify("textDocument/didChange",
                 Json{{"textDocument", {{"uri", uri}, {"version", 2}}},
                      {"contentChanges", Json::array({Json{{"range", Range(line, 0, line, 0)}, {"text", "End "}},
                                                      Json{{"range", Range(line, 4, line, 4)}, {"text", "If\r\n"}}})}});
  const Json fixed = client->Diagnostics(uri, 2);
  EXPECT_TRUE(fixed["params"]["diagnostics"].empty()) << fixed;
  // Whole-text changes count as well: the old text again.
  client->Notify("textDocument/didChange", Json{{"textDocument", {{"uri", uri}, {"version", 3}}},
                                                {"contentChanges", Json::array({Json{{"text", text}}})}});
  EXPECT_EQ(client->Diagnostics(uri, 3)["params"]["diagnostics"].size(), expected.size());
  client->Notify("textDocument/didClose", Json{{"textDocument", {{"uri", uri}}}});
  EXPECT_TRUE(client->Diagnostics(uri)["params"]["diagnostics"].empty());
}

// A character beyond the basic plane takes two UTF-16 code units and four
// bytes: columns after it differ by encoding, both in the server's edits and
// in the client's changes.
TEST_F(LspServerTest, ColumnsAfterASurrogatePairCountInTheEncodingAgreed) {
  const std::string text = "Sub A()\n  s = \"\xF0\x9F\x98\x80\" ' c\nEnd Sub\n";
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "utf-8" : "utf-16");
    Json capabilities = Json::object();
    if (utf8) capabilities["general"]["positionEncodings"] = Json::array({"utf-16", "utf-8"});
    LspClient client(Program, {"lsp"});
    const Json init = client.Initialize(capabilities);
    EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], utf8 ? "utf-8" : "utf-16");
    const std::string uri = Uri(Path("a.bas"));
    client.Open(uri, text);
    const Json reply = client.Request("textDocument/formatting", FormattingParams(uri));
    ASSERT_EQ(reply["result"].size(), 1u) << reply;
    EXPECT_EQ(reply["result"][0]["range"]["start"]["character"], utf8 ? 12 : 10);
    EXPECT_EQ(ApplyEdits(text, reply["result"], utf8), Filtered(text, Path("a.bas")));
    // An insertion just after the closing quote, where the columns differ.
    const std::size_t column = utf8 ? 12 : 10;
    client.Notify("textDocument/didChange",
                  Json{{"textDocument", {{"uri", uri}, {"version", 2}}},
                       {"contentChanges", Json::array({Json{{"range", Range(1, column, 1, column)}, {"text", " & t"}}})}});
    const std::string changed = "Sub A()\n  s = \"\xF0\x9F\x98\x80\" & t ' c\nEnd Sub\n";
    const Json again = client.Request("textDocument/formatting", FormattingParams(uri));
    EXPECT_EQ(ApplyEdits(changed, again["result"], utf8), Filtered(changed, Path("a.bas")));
  }
}

TEST_F(LspServerTest, SymbolsAndFoldingFollowTheBlocks) {
  auto client = Start();
  const std::string uri = Uri(Path("Form1.frm"));
  const std::string text =
      "VERSION 4.00\r\n"                          // 0
      "Begin VB.Form Form1\r\n"                   // 1
      "   Caption = \"Form1\"\r\n"                // 2
      "   Begin VB.CommandButton Command1\r\n"    // 3
      "      Caption = \"OK\"\r\n"                // 4
      "   End\r\n"                                // 5
      "End\r\n"                                   // 6
      "' One\r\n' Two\r\n' Three\r\n"             // 7-9
      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\n"  // 10
      "Private Type Point\r\n  X As Long\r\n  Y As Long\r\nEnd Type\r\n"      // 11-14
      "Enum Colour\r\n  Red = 1\r\n  Green\r\nEnd Enum\r\n"                    // 15-18
      "Private Sub Command1_Click()\r\n"           // 19
      "If x Then\r\n  y = 1\r\nEnd If\r\n"         // 20-22
      "End Sub\r\n"                                // 23
      "Public Property Get Value() As Long\r\n"    // 24
      "End Property\r\n";                          // 25
  client->Open(uri, text);
  const Json symbols = client->Request("textDocument/documentSymbol", Json{{"textDocument", {{"uri", uri}}}})["result"];
  std::map<std::string, Json> byName;
  for (const Json& symbol : symbols) byName[symbol["name"]] = symbol;
  ASSERT_EQ(byName.count("Form1"), 1u) << symbols;
  EXPECT_EQ(byName["Form1"]["kind"], 19);
  EXPECT_EQ(byName["Form1"]["range"]["start"]["line"], 1);
  EXPECT_EQ(byName["Form1"]["range"]["end"]["line"], 6);
  EXPECT_EQ(byName["Form1"]["children"][0]["name"], "Command1");
  EXPECT_EQ(byName["GetTickCount"]["kind"], 12);
  EXPECT_EQ(byName["Point"]["kind"], 23);
  EXPECT_EQ(byName["Point"]["children"].size(), 2u);
  EXPECT_EQ(byName["Colour"]["kind"], 10);
  EXPECT_EQ(byName["Colour"]["children"][1]["name"], "Green");
  EXPECT_EQ(byName["Colour"]["children"][1]["kind"], 22);
  const Json& click = byName["Command1_Click"];
  EXPECT_EQ(click["kind"], 6);  // a form's procedures are methods
  EXPECT_EQ(click["range"]["start"]["line"], 19);
  EXPECT_EQ(click["range"]["end"]["line"], 23);
  EXPECT_EQ(click["selectionRange"], Range(19, 12, 19, 26));
  EXPECT_EQ(byName["Value"]["detail"], "Property Get");

  const Json folds = client->Request("textDocument/foldingRange", Json{{"textDocument", {{"uri", uri}}}})["result"];
  std::vector<std::pair<int, int>> ranges;
  bool comments = false;
  for (const Json& fold : folds) {
    ranges.emplace_back(fold["startLine"], fold["endLine"]);
    if (fold.value("kind", "") == "comment") comments = fold["startLine"] == 7 && fold["endLine"] == 9;
  }
  EXPECT_TRUE(comments) << folds;
  for (const auto& expected : std::vector<std::pair<int, int>>{{1, 5}, {3, 4}, {11, 13}, {15, 17}, {19, 22}, {20, 21}}) {
    EXPECT_NE(std::find(ranges.begin(), ranges.end(), expected), ranges.end()) << expected.first << "-" << expected.second;
  }
}

TEST_F(LspServerTest, ATextWithANulByteGetsAClearErrorAndNoEdits) {
  auto client = Start();
  const std::string uri = Uri(Path("a.bas"));
  std::string text = "Sub A()\nx = 1";
  text += '\0';
  text += "\nEnd Sub\n";
  client->Open(uri, text);
  const Json reply = client->Request("textDocument/formatting", FormattingParams(uri));
  EXPECT_EQ(reply["error"]["code"], -32803) << reply;
  EXPECT_NE(reply["error"]["message"].get<std::string>().find("NUL byte on line 2"), std::string::npos) << reply;
  const Json diagnostics = client->Diagnostics(uri, 1);
  ASSERT_EQ(diagnostics["params"]["diagnostics"].size(), 1u);
  EXPECT_EQ(diagnostics["params"]["diagnostics"][0]["severity"], 1);
}

TEST_F(LspServerTest, LongLinesAndManyDocumentsAreServed) {
  auto client = Start();
  // A line of 10 MB.
  std::string longLine = "Sub A()\nx = \"";
  longLine.append(10 << 20, 'a');
  longLine.append("\"   ' c\nEnd Sub\n");
  client->Open(Uri(Path("long.bas")), longLine);
  const Json reply = client->Request("textDocument/formatting", FormattingParams(Uri(Path("long.bas"))));
  ASSERT_EQ(reply["result"].size(), 2u);
  EXPECT_EQ(ApplyEdits(longLine, reply["result"]), Filtered(longLine, Path("long.bas")));
  client->Notify("textDocument/didClose", Json{{"textDocument", {{"uri", Uri(Path("long.bas"))}}}});
  // Thousands of documents open at once, never closed.
  for (int i = 0; i < 3000; ++i) client->Open(Uri(Path(std::string("m").append(std::to_string(i)).append(".bas"))), Messy);
  const Json last = client->Request("textDocument/formatting", FormattingParams(Uri(Path("m2999.bas"))));
  EXPECT_EQ(ApplyEdits(Messy, last["result"]), Filtered(Messy, Path("m2999.bas")));
  // A change of a document that is not open is passed over.
  client->Notify("textDocument/didChange", Json{{"textDocument", {{"uri", "file:///none.bas"}, {"version", 2}}},
                                                {"contentChanges", Json::array({Json{{"text", "x"}}})}});
  EXPECT_TRUE(client->Request("shutdown").contains("result"));
  client->Notify("exit");
  EXPECT_EQ(client->ExitStatus(), 0);
}

TEST_F(LspServerTest, ACancelledRequestStillQueuedIsAnsweredAsCancelled) {
  auto client = Start();
  // A large document keeps the server busy with the first request while
  // the second waits in the queue.
  std::string big;
  for (int i = 0; i < 40000; ++i) big += "Sub A()\nIf x Then\ny = 1\nEnd If\nEnd Sub\n";
  client->Open(Uri(Path("big.bas")), big);
  const Json formatting{{"jsonrpc", "2.0"}, {"id", 100}, {"method", "textDocument/formatting"},
                        {"params", FormattingParams(Uri(Path("big.bas")))}};
  const Json queued{{"jsonrpc", "2.0"}, {"id", 101}, {"method", "textDocument/formatting"},
                    {"params", FormattingParams(Uri(Path("big.bas")))}};
  const Json cancel{{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 101}}}};
  client->SendRaw(LspClient::Framed(formatting.dump()) + LspClient::Framed(queued.dump()) + LspClient::Framed(cancel.dump()));
  EXPECT_TRUE(client->ReplyTo(100).contains("result"));
  EXPECT_EQ(client->ReplyTo(101)["error"]["code"], -32800);
}

TEST_F(LspServerTest, HelpSaysWhatTheServerOffers) {
  const auto outcome = RunCommand(ShellQuoted(Program) + " lsp --help", m_dir.path());
  EXPECT_EQ(outcome.code, 0);
  for (const char* word : {"formatting", "range formatting", "on-type", "diagnostics", "symbols", "folding"}) {
    EXPECT_NE(outcome.out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(RunCommand(ShellQuoted(Program) + " lsp project.vbp", m_dir.path()).code, 2);
}

}  // namespace
}  // namespace lw
