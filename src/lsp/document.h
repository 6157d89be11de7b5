#pragma once

// The open documents of a session: each one's text as the client last sent
// it (UTF-8), its version and its line index. State is kept for open
// documents only, within limits on their number and their total size, so
// that memory stays bounded whatever a client sends.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "lsp/positions.h"

namespace lw::lsp {

// DocumentLimits: what the store accepts. A document larger than
// documentBytes, or one that would take the open documents over totalBytes
// or documents, is refused with a reason.
struct DocumentLimits {
  std::size_t documentBytes = std::size_t{256} << 20;
  std::size_t totalBytes = std::size_t{1} << 30;
  std::size_t documents = 20000;
};

// Range: from start up to (not including) end.
struct Range {
  Position start;
  Position end;
};

// TextChange: one content change of didChange: a range and its new text, or
// (no range) the whole new text.
struct TextChange {
  std::optional<Range> range;
  std::string text;
};

class Document {
 public:
  Document(std::string uri, std::string text, long long version);

  const std::string& uri() const { return m_uri; }
  long long version() const { return m_version; }
  std::string_view text() const { return *m_text; }
  // Snapshot: the text as it is now, shared with whoever keeps it (the
  // analysis of diagnostics); later changes do not touch it.
  std::shared_ptr<const std::string> Snapshot() const { return m_text; }
  const LineIndex& lines() const { return m_lines; }
  // Serial: tells this text from every other the store has held, under any
  // URI and version (a document reopened starts its versions again).
  std::uint64_t serial() const { return m_serial; }

  // Apply makes change, its positions counted in encoding; sizeLimit is the
  // most bytes the text may then hold (else nothing changes and the error
  // says why).
  Status Apply(const TextChange& change, PositionEncoding encoding, std::size_t sizeLimit);
  void SetVersion(long long version) { m_version = version; }
  void SetSerial(std::uint64_t serial) { m_serial = serial; }

 private:
  std::string m_uri;
  std::shared_ptr<std::string> m_text;  // changed in place while no snapshot shares it
  LineIndex m_lines;
  long long m_version = 0;
  std::uint64_t m_serial = 0;
};

class DocumentStore {
 public:
  explicit DocumentStore(DocumentLimits limits = {}) : m_limits(limits) {}

  // Open adds (or replaces) the document at uri; refused over the limits.
  Status Open(const std::string& uri, std::string text, long long version);
  // Change applies the changes in order, then takes version; a document not
  // open is an error. A change that fails leaves those before it made.
  Status Change(const std::string& uri, const std::vector<TextChange>& changes, long long version,
                PositionEncoding encoding);
  void Close(const std::string& uri);

  // Find: the open document at uri, or nullptr.
  const Document* Find(const std::string& uri) const;
  std::size_t count() const { return m_documents.size(); }
  std::size_t totalBytes() const { return m_totalBytes; }

 private:
  DocumentLimits m_limits;
  std::map<std::string, Document, std::less<>> m_documents;
  std::size_t m_totalBytes = 0;
  std::uint64_t m_serials = 0;  // the last serial given
};

}  // namespace lw::lsp
