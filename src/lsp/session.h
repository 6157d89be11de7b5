#pragma once

// Session: one client's conversation with the server, message by message:
// the life cycle, the open documents, and the requests on them. It runs on
// one thread; replies and notifications go to an Output, the texts whose
// diagnostics are due to a DiagnosticsQueue (server.h runs them on a thread
// of their own; tests and the fuzz target run them at once). A formatting
// request of a text whose analysis has run in its style is answered from
// what that analysis made (formatting_cache.h).

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/result.h"
#include "lsp/document.h"
#include "lsp/formatting.h"
#include "lsp/formatting_cache.h"
#include "lsp/positions.h"
#include "lsp/protocol.h"
#include "options/style_settings.h"

namespace lw::lsp {

// StyleSource: the style in force for a text that lives in folder (empty:
// a text that is no file, for which no project style file is looked for),
// flags over what the files set, as `format --stdin --assume-filename`
// finds it; what the search notes goes to notes.
using StyleSource =
    std::function<Result<StyleInForce>(const std::string& folder, const StyleValues& flags, std::ostream& notes)>;

// Output: where messages go (in order, whole; may be called from several
// threads). SendText takes a message serialized already.
class Output {
 public:
  virtual ~Output() = default;
  void Send(const Json& message) { SendText(Serialized(message)); }
  virtual void SendText(std::string message) = 0;
};

// Log: the server's log on standard error, one line at a time from any thread.
class Log {
 public:
  explicit Log(std::ostream& err) : m_err(err) {}
  void Line(std::string_view text);

 private:
  std::mutex m_mutex;
  std::ostream& m_err;
};

// FormattingStyleOf: the style of a formatting request with tabSize for a
// text in folder: the project style file's Indent wins; else tabSize (at
// most MaxIndent) is the indent, over the options file's. The notes of the
// style search go to log.
Result<FormatStyle> FormattingStyleOf(const StyleSource& styles, const std::string& folder, std::size_t tabSize,
                                      Log& log);

// EditsWriter serializes the TextEdits of a pass as they come, into a JSON
// array: a formatting reply may hold an edit for nearly every line of a long
// document, and written straight into text it takes a fraction of the time
// (and memory) a tree of JSON values, or a list of the edits, would.
class EditsWriter : public EditReceiver {
 public:
  explicit EditsWriter(PositionEncoding encoding) : m_encoding(encoding) { m_text = "["; }
  void Edits(std::string_view line, const std::vector<BlankEdit>& edits) override;
  void Indentation(std::string_view line, std::size_t number, std::size_t to, std::string_view blanks) override;
  // Text: the array, complete; the writer is left empty.
  std::string Text();

 private:
  // Append: one TextEdit of a line, its columns counted already.
  void Append(std::size_t line, std::size_t from, std::size_t to, std::string_view text);

  PositionEncoding m_encoding;
  std::string m_text;
};

// EditsText: the serialized list of TextEdits of edits, made on text.
std::string EditsText(std::string_view text, const LineIndex& lines, const std::vector<BlankEdit>& edits,
                      PositionEncoding encoding);

// DiagnosticsJob: a text whose diagnostics are due.
struct DiagnosticsJob {
  std::string uri;
  std::string folder;  // where its style is found (see StyleSource)
  std::shared_ptr<const std::string> text;
  long long version = 0;
  std::uint64_t serial = 0;  // the text's (Document::serial)
  PositionEncoding encoding = PositionEncoding::Utf16;
  // The tab size of the last formatting request, if one came: the analysis
  // then formats the text ahead, in its style, into cache.
  std::optional<std::size_t> tabSize;
  FormattingCache* cache = nullptr;
};

class DiagnosticsQueue {
 public:
  virtual ~DiagnosticsQueue() = default;
  // Changed: the document's text changed (or opened); its diagnostics are due.
  virtual void Changed(DiagnosticsJob job) = 0;
  // Closed: the document closed: what is due for it is dropped, and its
  // diagnostics are cleared.
  virtual void Closed(const std::string& uri) = 0;
};

// DiagnosticsMessage: the publishDiagnostics notification of job: one
// Warning per nesting error, or one Error for a style file that cannot be
// used or a text that holds a NUL byte. With a tab size in the job (and a
// text of at most FormattingCache::MaxTextBytes), the same pass puts the
// text's formatting in that style into job.cache.
Json DiagnosticsMessage(const DiagnosticsJob& job, const StyleSource& styles, Log& log);

// ClearedDiagnostics: the notification that clears uri's diagnostics.
Json ClearedDiagnostics(const std::string& uri);

// FolderOfUri: the folder of the file a file: URI names (percent-decoded),
// empty for any other URI.
std::string FolderOfUri(std::string_view uri);

class Session {
 public:
  Session(Output& output, DiagnosticsQueue& diagnostics, StyleSource styles, Log& log, DocumentLimits limits = {});

  // Handle answers one message (requests get exactly one reply).
  void Handle(const Incoming& message);

  bool exited() const { return m_exited; }
  // ExitCode: 0 after shutdown, 1 otherwise (an exit or an end of input
  // without shutdown first).
  int ExitCode() const { return m_shutdown ? 0 : 1; }
  const DocumentStore& documents() const { return m_documents; }

 private:
  // Answer: a request's result, as a value or (for long lists of edits)
  // serialized already.
  struct Answer {
    Json value;
    std::shared_ptr<const std::string> shared;  // when set, the result's serialized text (kept elsewhere too)
    std::string text;                           // else, when not empty, the result's serialized text
  };
  Answer Request(const std::string& method, const Json& params);
  void Notification(const std::string& method, const Json& params);
  Json Initialize(const Json& params);
  void DidOpen(const Json& params);
  void DidChange(const Json& params);
  void DidClose(const Json& params);
  Answer Formatting(const Json& params, const std::string& method);
  Answer OnTypeFormatting(const Json& params);
  Json DocumentSymbols(const Json& params);
  Json FoldingRanges(const Json& params);

  const Document& OpenDocument(const Json& params) const;
  FormatStyle FormattingStyle(const Document& document, const Json& options);
  FormatStyle StructureStyle(const Document& document);
  void ShowMessage(int type, const std::string& text);
  void LogMessage(int type, const std::string& text);
  void Due(const Document& document);

  Output& m_output;
  DiagnosticsQueue& m_diagnostics;
  StyleSource m_styles;
  Log& m_log;
  DocumentStore m_documents;
  FormattingCache m_formatted;
  std::optional<std::size_t> m_tabSize;  // of the last formatting request
  PositionEncoding m_encoding = PositionEncoding::Utf16;
  bool m_initialized = false;
  bool m_shutdown = false;
  bool m_exited = false;
  bool m_toldSpaces = false;  // said once that tabs are answered with spaces
};

}  // namespace lw::lsp
