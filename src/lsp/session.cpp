#include "lsp/session.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <sstream>

#include "common/text.h"
#include "lsp/formatting.h"
#include "lsp/outline.h"
#include "platform/file_system.h"
#include "version.h"

namespace lw::lsp {
namespace {

// RequestError: a request that cannot be answered (code and message of the
// error reply).
struct RequestError {
  int code = ErrorCodes::RequestFailed;
  std::string message;
};

// Message types of window/showMessage and window/logMessage.
constexpr int ErrorMessage = 1;
constexpr int WarningMessage = 2;
constexpr int InfoMessage = 3;

// Symbol kinds, diagnostic severities and the text sync kind of the protocol.
constexpr int MethodKind = 6;
constexpr int FieldKind = 8;
constexpr int EnumKind = 10;
constexpr int FunctionKind = 12;
constexpr int ObjectKind = 19;
constexpr int EnumMemberKind = 22;
constexpr int StructKind = 23;
constexpr int ErrorSeverity = 1;
constexpr int WarningSeverity = 2;
constexpr int IncrementalTextDocumentSync = 2;

// Symbols nest at most this deep (forms inside forms); deeper ones stand
// beside the deepest.
constexpr std::size_t MaxSymbolDepth = 32;

Json PositionJson(std::size_t line, std::size_t character) { return Json{{"line", line}, {"character", character}}; }

Json RangeJson(std::size_t line1, std::size_t char1, std::size_t line2, std::size_t char2) {
  return Json{{"start", PositionJson(line1, char1)}, {"end", PositionJson(line2, char2)}};
}

// LineLength: the length of a line of text in encoding.
std::size_t LineLength(std::string_view text, const LineIndex& lines, std::size_t line, PositionEncoding encoding) {
  const std::string_view content = lines.Line(text, line);
  return ByteToColumn(content, content.size(), encoding);
}

Position PositionMember(const Json& object, std::string_view key, std::string_view path) {
  const Json& position = Member(object, key, path);
  const std::string where = std::string(path) + (path.empty() ? "" : ".") + std::string(key);
  return {CountMember(position, "line", where), CountMember(position, "character", where)};
}

Range RangeOf(const Json& range, std::string_view path) {
  return {PositionMember(range, "start", path), PositionMember(range, "end", path)};
}

// SpanOf: the lines a range covers; a range that ends at the start of a line
// leaves that line out.
LineSpan SpanOf(const Range& range) {
  LineSpan span{range.start.line, range.end.line};
  if (span.last < span.first) std::swap(span.first, span.last);
  if (range.end.character == 0 && range.end.line > range.start.line) --span.last;
  return span;
}

std::string UriOf(const Json& params) { return StringMember(Member(params, "textDocument", ""), "uri", "textDocument"); }


}  // namespace

void EditsWriter::Edits(std::string_view line, const std::vector<BlankEdit>& edits) {
  for (const BlankEdit& edit : edits) {
    Append(edit.line, ByteToColumn(line, edit.from, m_encoding), ByteToColumn(line, edit.to, m_encoding), edit.text);
  }
}

void EditsWriter::Indentation(std::string_view, std::size_t number, std::size_t to, std::string_view blanks) {
  // Blanks are one byte and one UTF-16 unit each: the columns are the offsets.
  Append(number, 0, to, blanks);
}

void EditsWriter::Append(std::size_t line, std::size_t from, std::size_t to, std::string_view text) {
  // A reply may hold tens of thousands of edits: each is put together in a
  // buffer of its own and appended at once.
  char buffer[256];
  char* out = buffer;
  const auto put = [&out](std::string_view part) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  };
  const auto number = [&out](std::size_t value) { out = std::to_chars(out, out + 24, value).ptr; };
  if (m_text.size() > 1) *out++ = ',';
  put(R"({"range":{"start":{"line":)");
  number(line);
  put(R"(,"character":)");
  number(from);
  put(R"(},"end":{"line":)");
  number(line);
  put(R"(,"character":)");
  number(to);
  put(R"(}},"newText":)");
  m_text.append(buffer, out);
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    // Blanks, as the engine writes them, need no escaping.
    m_text += '"';
    m_text += text;
    m_text += "\"}";
  } else {
    m_text += Serialized(Json(std::string(text)));
    m_text += '}';
  }
}

std::string EditsWriter::Text() {
  m_text += ']';
  return std::move(m_text);
}

std::string EditsText(std::string_view text, const LineIndex& lines, const std::vector<BlankEdit>& edits,
                      PositionEncoding encoding) {
  EditsWriter writer(encoding);
  std::vector<BlankEdit> one(1);
  for (const BlankEdit& edit : edits) {
    one[0] = edit;
    writer.Edits(lines.Line(text, edit.line), one);
  }
  return writer.Text();
}

namespace {

int SymbolKind(const Block& block, bool methods) {
  switch (block.kind) {
    case BlockKind::Procedure: return methods ? MethodKind : FunctionKind;
    case BlockKind::Declare: return FunctionKind;
    case BlockKind::Type: return StructKind;
    case BlockKind::Enum: return EnumKind;
    case BlockKind::Form: return ObjectKind;
    case BlockKind::Member: return 0;
    case BlockKind::Statement: return 0;
  }
  return 0;
}

bool IsSymbol(const Block& block) { return block.kind != BlockKind::Statement; }

// ClassLike: a module whose procedures are methods (forms, classes, user
// controls, property pages, user documents, designers).
bool ClassLike(std::string_view uri) {
  for (const std::string_view suffix : {".frm", ".cls", ".ctl", ".pag", ".dob", ".dsr"}) {
    if (uri.size() >= suffix.size() && EqualsIgnoreCase(uri.substr(uri.size() - suffix.size()), suffix)) return true;
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void Send(Output& output, const Json& message) { output.Send(message); }

// ReplyHead: the start of the reply to id whose result follows, serialized
// already, and a "}" closes.
std::string ReplyHead(const Json& id) { return R"({"jsonrpc":"2.0","id":)" + Serialized(id) + R"(,"result":)"; }

std::shared_ptr<const std::string> Shared(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

void Log::Line(std::string_view text) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_err << "linewright lsp: " << text << '\n';
  m_err.flush();
}

std::string FolderOfUri(std::string_view uri) {
  constexpr std::string_view Scheme = "file://";
  if (uri.size() < Scheme.size() || !EqualsIgnoreCase(uri.substr(0, Scheme.size()), Scheme)) return {};
  uri.remove_prefix(Scheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && !EqualsIgnoreCase(host, "localhost")) return {};
  std::string path;
  for (std::size_t i = slash; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    } else if (uri[i] == '?' || uri[i] == '#') {
      break;
    } else {
      path += uri[i];
    }
  }
  if (path.find('\0') != std::string::npos) return {};
  const std::string folder = DirectoryOf(path);
  return folder.empty() ? std::string("/") : folder;
}

Json ClearedDiagnostics(const std::string& uri) {
  return NotificationMessage("textDocument/publishDiagnostics", Json{{"uri", uri}, {"diagnostics", Json::array()}});
}

Result<FormatStyle> FormattingStyleOf(const StyleSource& styles, const std::string& folder, std::size_t tabSize,
                                      Log& log) {
  std::stringstream projectNotes;
  const Result<StyleInForce> found = styles(folder, {}, projectNotes);
  if (found && found.value().OriginOf(StyleKey::Indent) == StyleOrigin::ProjectFile) {
    for (std::string line; std::getline(projectNotes, line);) log.Line(line);
    return found.value().style;
  }
  if (tabSize > static_cast<std::size_t>(MaxIndent)) {
    return Error{"tabSize " + std::to_string(tabSize) + " is wider than " + std::to_string(MaxIndent) +
                     ", the widest indent Linewright writes",
                 "", ""};
  }
  StyleValues flags;
  At(flags, StyleKey::Indent) = static_cast<int>(tabSize);
  std::stringstream notes;
  const Result<StyleInForce> style = styles(folder, flags, notes);
  for (std::string line; std::getline(notes, line);) log.Line(line);
  if (!style) return style.error();
  return style.value().style;
}

Json DiagnosticsMessage(const DiagnosticsJob& job, const StyleSource& styles, Log& log) {
  const std::string_view text = *job.text;
  Json diagnostics = Json::array();
  // In the style of the last formatting request, the pass formats the text
  // ahead as well.
  Result<FormatStyle> style = DefaultStyle;
  bool ahead = false;
  if (job.tabSize && job.cache != nullptr && text.size() <= FormattingCache::MaxTextBytes) {
    style = FormattingStyleOf(styles, job.folder, *job.tabSize, log);
    ahead = style.ok();
  }
  if (!ahead) {
    std::stringstream notes;
    const Result<StyleInForce> found = styles(job.folder, {}, notes);
    for (std::string line; std::getline(notes, line);) log.Line(line);
    style = found ? Result<FormatStyle>(found.value().style) : Result<FormatStyle>(found.error());
  }
  const auto whole = [&](std::string message) {
    diagnostics.push_back(Json{{"range", RangeJson(0, 0, 0, 0)},
                               {"severity", ErrorSeverity},
                               {"source", "linewright"},
                               {"message", std::move(message)}});
  };
  const LineIndex lines(text);
  std::optional<Result<std::vector<NestingProblem>>> pass;
  EditsWriter edits(job.encoding);
  if (style) pass = FormattingPass(text, lines, style.value(), ahead ? &edits : nullptr);
  if (!style) {
    whole("Linewright cannot format this file: " + style.error().Message());
  } else if (!pass->ok()) {
    whole("Linewright cannot format this file: " + pass->error().Message());
  } else {
    if (ahead) job.cache->Put({job.uri, job.serial, style.value(), job.encoding}, Shared(edits.Text()));
    for (const NestingProblem& problem : pass->value()) {
      const std::size_t line = std::min(problem.line, lines.LineCount() - 1);
      const std::string_view content = lines.Line(text, line);
      std::size_t from = 0;
      while (from < content.size() && (content[from] == ' ' || content[from] == '\t')) ++from;
      diagnostics.push_back(Json{{"range", RangeJson(line, ByteToColumn(content, from, job.encoding), line,
                                                     ByteToColumn(content, content.size(), job.encoding))},
                                 {"severity", WarningSeverity},
                                 {"source", "linewright"},
                                 {"message", problem.message}});
    }
  }
  return NotificationMessage("textDocument/publishDiagnostics",
                             Json{{"uri", job.uri}, {"version", job.version}, {"diagnostics", std::move(diagnostics)}});
}

Session::Session(Output& output, DiagnosticsQueue& diagnostics, StyleSource styles, Log& log, DocumentLimits limits)
    : m_output(output), m_diagnostics(diagnostics), m_styles(std::move(styles)), m_log(log), m_documents(limits) {}

void Session::Handle(const Incoming& message) {
  if (message.kind == Incoming::Kind::Response) return;  // the server asks nothing it waits for
  const bool request = message.kind == Incoming::Kind::Request;
  try {
    if (request) {
      Answer answer = Request(message.method, message.params);
      if (answer.shared != nullptr) {
        m_output.SendText(ReplyHead(message.id) + *answer.shared + "}");
      } else if (!answer.text.empty()) {
        // In place: a reply of many edits is not copied again.
        answer.text.insert(0, ReplyHead(message.id)).append("}");
        m_output.SendText(std::move(answer.text));
      } else {
        Send(m_output, ResultReply(message.id, std::move(answer.value)));
      }
    } else {
      Notification(message.method, message.params);
    }
    return;
  } catch (const RequestError& error) {
    if (request) Send(m_output, ErrorReply(message.id, error.code, error.message));
    else m_log.Line(message.method + ": " + error.message);
  } catch (const ParamError& error) {
    if (request) Send(m_output, ErrorReply(message.id, ErrorCodes::InvalidParams, error.what));
    else m_log.Line(message.method + ": " + error.what);
  } catch (const Json::exception& error) {
    if (request) Send(m_output, ErrorReply(message.id, ErrorCodes::InvalidParams, error.what()));
    else m_log.Line(message.method + ": " + error.what());
  } catch (const std::bad_alloc&) {
    if (request) Send(m_output, ErrorReply(message.id, ErrorCodes::InternalError, "out of memory"));
    else m_log.Line(message.method + ": out of memory");
  }
}

Session::Answer Session::Request(const std::string& method, const Json& params) {
  if (method == "initialize") {
    if (m_initialized) throw RequestError{ErrorCodes::InvalidRequest, "initialize was sent before"};
    return {Initialize(params), nullptr, {}};
  }
  if (!m_initialized) throw RequestError{ErrorCodes::ServerNotInitialized, "the server has not been initialized"};
  if (m_shutdown) throw RequestError{ErrorCodes::InvalidRequest, "the server has been shut down: only exit is taken"};
  if (method == "shutdown") {
    m_shutdown = true;
    return {nullptr, nullptr, {}};
  }
  if (method == "textDocument/formatting" || method == "textDocument/rangeFormatting" ||
      method == "textDocument/rangesFormatting") {
    return Formatting(params, method);
  }
  if (method == "textDocument/onTypeFormatting") return OnTypeFormatting(params);
  if (method == "textDocument/documentSymbol") return {DocumentSymbols(params), nullptr, {}};
  if (method == "textDocument/foldingRange") return {FoldingRanges(params), nullptr, {}};
  throw RequestError{ErrorCodes::MethodNotFound, "no method " + method};
}

void Session::Notification(const std::string& method, const Json& params) {
  if (method == "exit") {
    m_exited = true;
    return;
  }
  if (!m_initialized || m_shutdown) return;
  if (method == "textDocument/didOpen") DidOpen(params);
  else if (method == "textDocument/didChange") DidChange(params);
  else if (method == "textDocument/didClose") DidClose(params);
  // initialized, didSave, $/cancelRequest of a request already answered and
  // any other notification: nothing to do.
}

Json Session::Initialize(const Json& params) {
  m_initialized = true;
  const Json* capabilities = OptionalMember(params, "capabilities");
  if (const Json* general = capabilities != nullptr ? OptionalMember(*capabilities, "general") : nullptr) {
    if (const Json* encodings = OptionalMember(*general, "positionEncodings"); encodings && encodings->is_array()) {
      for (const Json& encoding : *encodings) {
        if (encoding == "utf-8") m_encoding = PositionEncoding::Utf8;
      }
    }
  }
  Json triggers = Json::array();
  for (const char c : OnTypeTriggers()) triggers.push_back(std::string(1, c));
  Json offered{
      {"positionEncoding", m_encoding == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", IncrementalTextDocumentSync}}},
      {"documentFormattingProvider", true},
      {"documentRangeFormattingProvider", {{"rangesSupport", true}}},
      {"documentOnTypeFormattingProvider", {{"firstTriggerCharacter", "\n"}, {"moreTriggerCharacter", triggers}}},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
  };
  return Json{{"capabilities", std::move(offered)},
              {"serverInfo", {{"name", "linewright"}, {"version", LINEWRIGHT_VERSION}}}};
}

void Session::ShowMessage(int type, const std::string& text) {
  m_log.Line(text);
  Send(m_output, NotificationMessage("window/showMessage", Json{{"type", type}, {"message", text}}));
}

void Session::LogMessage(int type, const std::string& text) {
  m_log.Line(text);
  Send(m_output, NotificationMessage("window/logMessage", Json{{"type", type}, {"message", text}}));
}

void Session::Due(const Document& document) {
  m_diagnostics.Changed({document.uri(), FolderOfUri(document.uri()), document.Snapshot(), document.version(),
                         document.serial(), m_encoding, m_tabSize, &m_formatted});
}

void Session::DidOpen(const Json& params) {
  const Json& item = Member(params, "textDocument", "");
  const std::string uri = StringMember(item, "uri", "textDocument");
  const Json& text = Member(item, "text", "textDocument");
  if (!text.is_string()) throw ParamError{"textDocument.text must be a string"};
  const long long version = IntegerMember(item, "version", "textDocument");
  if (const Status opened = m_documents.Open(uri, text.get<std::string>(), version); !opened) {
    m_diagnostics.Closed(uri);
    ShowMessage(ErrorMessage, opened.error().Message());
    return;
  }
  Due(*m_documents.Find(uri));
}

void Session::DidChange(const Json& params) {
  const Json& item = Member(params, "textDocument", "");
  const std::string uri = StringMember(item, "uri", "textDocument");
  const long long version = IntegerMember(item, "version", "textDocument");
  const Json& list = Member(params, "contentChanges", "");
  if (!list.is_array()) throw ParamError{"contentChanges must be an array"};
  std::vector<TextChange> changes;
  for (const Json& change : list) {
    TextChange taken;
    if (const Json* range = OptionalMember(change, "range")) taken.range = RangeOf(*range, "contentChanges.range");
    taken.text = StringMember(change, "text", "contentChanges");
    changes.push_back(std::move(taken));
  }
  if (m_documents.Find(uri) == nullptr) {
    LogMessage(WarningMessage, uri + ": a change of a document that is not open is passed over");
    return;
  }
  if (const Status changed = m_documents.Change(uri, changes, version, m_encoding); !changed) {
    // The text is no longer the client's: forget it rather than answer on a
    // wrong one.
    m_documents.Close(uri);
    m_diagnostics.Closed(uri);
    ShowMessage(ErrorMessage, changed.error().Message() + "; Linewright no longer follows this document (reopen it)");
    return;
  }
  Due(*m_documents.Find(uri));
}

void Session::DidClose(const Json& params) {
  const std::string uri = UriOf(params);
  m_documents.Close(uri);
  m_formatted.Forget(uri);
  m_diagnostics.Closed(uri);
}

const Document& Session::OpenDocument(const Json& params) const {
  const std::string uri = UriOf(params);
  const Document* document = m_documents.Find(uri);
  if (document == nullptr) throw RequestError{ErrorCodes::InvalidParams, uri + ": the document is not open"};
  return *document;
}

FormatStyle Session::FormattingStyle(const Document& document, const Json& options) {
  const std::size_t tabSize = CountMember(options, "tabSize", "options");
  const Json* spaces = OptionalMember(options, "insertSpaces");
  if (spaces != nullptr && *spaces == false && !m_toldSpaces) {
    m_toldSpaces = true;
    LogMessage(InfoMessage, "Linewright indents with spaces: insertSpaces false is answered with spaces");
  }
  const Result<FormatStyle> style = FormattingStyleOf(m_styles, FolderOfUri(document.uri()), tabSize, m_log);
  if (!style) throw RequestError{ErrorCodes::RequestFailed, style.error().Message()};
  m_tabSize = tabSize;
  return style.value();
}

FormatStyle Session::StructureStyle(const Document& document) {
  std::stringstream notes;
  const Result<StyleInForce> style = m_styles(FolderOfUri(document.uri()), {}, notes);
  return style ? style.value().style : DefaultStyle;
}

Session::Answer Session::Formatting(const Json& params, const std::string& method) {
  const Document& document = OpenDocument(params);
  const FormatStyle style = FormattingStyle(document, Member(params, "options", ""));
  const FormattingKey key{document.uri(), document.serial(), style, m_encoding};
  if (method == "textDocument/formatting") {
    if (auto ahead = m_formatted.Find(key)) return {nullptr, std::move(ahead), {}};
  }
  std::vector<LineSpan> spans;
  if (method == "textDocument/rangeFormatting") spans.push_back(SpanOf(RangeOf(Member(params, "range", ""), "range")));
  if (method == "textDocument/rangesFormatting") {
    const Json& ranges = Member(params, "ranges", "");
    if (!ranges.is_array()) throw ParamError{"ranges must be an array"};
    for (const Json& range : ranges) spans.push_back(SpanOf(RangeOf(range, "ranges")));
    if (spans.empty()) return {nullptr, nullptr, "[]"};
  }
  for (LineSpan& span : spans) span.last = std::min(span.last, document.lines().LineCount() - 1);
  std::string text;
  if (spans.empty()) {
    EditsWriter edits(m_encoding);
    const auto pass = FormattingPass(document.text(), document.lines(), style, &edits);
    if (!pass) throw RequestError{ErrorCodes::RequestFailed, pass.error().Message()};
    text = edits.Text();
  } else {
    const auto edits = FormattingEdits(document.text(), document.lines(), style, spans);
    if (!edits) throw RequestError{ErrorCodes::RequestFailed, edits.error().Message()};
    text = EditsText(document.text(), document.lines(), edits.value(), m_encoding);
  }
  if (!spans.empty() || text.size() > FormattingCache::MaxBytes) return {nullptr, nullptr, std::move(text)};
  auto shared = Shared(std::move(text));
  m_formatted.Put(key, shared);
  return {nullptr, std::move(shared), {}};
}

Session::Answer Session::OnTypeFormatting(const Json& params) {
  const Document& document = OpenDocument(params);
  const Position position = PositionMember(params, "position", "");
  const std::string typed = StringMember(params, "ch", "");
  const std::string_view text = document.text();
  const LineIndex& lines = document.lines();
  if (position.line >= lines.LineCount()) return {nullptr, nullptr, "[]"};
  Result<std::vector<BlankEdit>> edits = std::vector<BlankEdit>{};
  if (typed == "\n" || typed == "\r\n") {
    if (position.line == 0) return {nullptr, nullptr, "[]"};
    edits = OnTypeEdits(text, lines, FormattingStyle(document, Member(params, "options", "")), position.line - 1);
  } else {
    const std::string_view line = lines.Line(text, position.line);
    if (!ClosesBlockTyped(line, ColumnToByte(line, position.character, m_encoding))) return {nullptr, nullptr, "[]"};
    const std::vector<LineSpan> spans{{position.line, position.line}};
    edits = FormattingEdits(text, lines, FormattingStyle(document, Member(params, "options", "")), spans);
  }
  if (!edits) throw RequestError{ErrorCodes::RequestFailed, edits.error().Message()};
  return {nullptr, nullptr, EditsText(text, lines, edits.value(), m_encoding)};
}

Json Session::DocumentSymbols(const Json& params) {
  const Document& document = OpenDocument(params);
  const std::string_view text = document.text();
  const LineIndex& lines = document.lines();
  const std::vector<Block> blocks = Outline(text, lines, StructureStyle(document));
  const bool methods = ClassLike(document.uri());
  // Each symbol under the nearest symbol around it, at most MaxSymbolDepth deep.
  std::vector<int> owner(blocks.size(), -1);
  std::vector<std::size_t> depth(blocks.size(), 0);
  std::vector<std::vector<std::size_t>> children(blocks.size());
  std::vector<std::size_t> roots;
  std::vector<Json> nodes(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    int parent = blocks[i].parent;
    // Blocks come after their parents, whose owners are known already.
    if (parent >= 0 && !IsSymbol(blocks[static_cast<std::size_t>(parent)])) parent = owner[static_cast<std::size_t>(parent)];
    while (parent >= 0 && depth[static_cast<std::size_t>(parent)] + 1 >= MaxSymbolDepth) {
      parent = owner[static_cast<std::size_t>(parent)];
    }
    owner[i] = parent;
    depth[i] = parent >= 0 ? depth[static_cast<std::size_t>(parent)] + 1 : 0;
    if (!IsSymbol(blocks[i])) continue;
    const Block& block = blocks[i];
    int kind = SymbolKind(block, methods);
    if (block.kind == BlockKind::Member) {
      kind = parent >= 0 && blocks[static_cast<std::size_t>(parent)].kind == BlockKind::Enum ? EnumMemberKind : FieldKind;
    }
    const std::size_t endCharacter = LineLength(text, lines, block.end, m_encoding);
    Json range = RangeJson(block.start, 0, block.end, endCharacter);
    Json selection = range;
    std::string name = block.name;
    if (!name.empty()) {
      const std::string_view line = lines.Line(text, block.nameLine);
      selection = RangeJson(block.nameLine, ByteToColumn(line, block.nameFrom, m_encoding), block.nameLine,
                            ByteToColumn(line, block.nameTo, m_encoding));
    } else {
      name = "(" + block.detail + ")";
    }
    nodes[i] = Json{{"name", std::move(name)}, {"detail", block.detail}, {"kind", kind},
                    {"range", std::move(range)}, {"selectionRange", std::move(selection)}};
    if (parent >= 0) children[static_cast<std::size_t>(parent)].push_back(i);
    else roots.push_back(i);
  }
  // Children come after their parents: complete them from the last block up.
  for (std::size_t i = blocks.size(); i-- > 0;) {
    if (children[i].empty()) continue;
    Json list = Json::array();
    for (const std::size_t child : children[i]) list.push_back(std::move(nodes[child]));
    nodes[i]["children"] = std::move(list);
  }
  Json symbols = Json::array();
  for (const std::size_t root : roots) symbols.push_back(std::move(nodes[root]));
  return symbols;
}

Json Session::FoldingRanges(const Json& params) {
  const Document& document = OpenDocument(params);
  const std::string_view text = document.text();
  const LineIndex& lines = document.lines();
  Json ranges = Json::array();
  for (const Block& block : Outline(text, lines, StructureStyle(document))) {
    if (block.kind == BlockKind::Member || block.kind == BlockKind::Declare) continue;
    // A closed block folds up to the line before its closing line, which
    // stays in sight.
    const std::size_t end = block.closed && block.end > block.start ? block.end - 1 : block.end;
    if (end > block.start) ranges.push_back(Json{{"startLine", block.start}, {"endLine", end}});
  }
  for (const CommentRun& run : CommentRuns(text, lines)) {
    ranges.push_back(Json{{"startLine", run.first}, {"endLine", run.last}, {"kind", "comment"}});
  }
  return ranges;
}

}  // namespace lw::lsp
