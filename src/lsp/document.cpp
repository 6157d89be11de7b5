#include "lsp/document.h"

#include <vector>

namespace lw::lsp {
namespace {

std::string Mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

Document::Document(std::string uri, std::string text, long long version)
    : m_uri(std::move(uri)), m_text(std::make_shared<std::string>(std::move(text))), m_version(version) {
  m_lines.Rebuild(*m_text);
}

Status Document::Apply(const TextChange& change, PositionEncoding encoding, std::size_t sizeLimit) {
  const std::string& old = *m_text;
  std::size_t from = 0;
  std::size_t to = old.size();
  if (change.range) {
    from = OffsetOf(old, m_lines, change.range->start, encoding);
    to = OffsetOf(old, m_lines, change.range->end, encoding);
    if (to < from) std::swap(from, to);
  }
  const std::size_t size = old.size() - (to - from) + change.text.size();
  if (size > sizeLimit) {
    return Error{"the change would make the document " + Mebibytes(size) + ", over the limit of " +
                     Mebibytes(sizeLimit),
                 m_uri, ""};
  }
  if (m_text.use_count() == 1) {
    // No snapshot shares the text: change it where it is.
    m_text->replace(from, to - from, change.text);
  } else {
    auto text = std::make_shared<std::string>();
    text->reserve(size);
    text->append(old, 0, from).append(change.text).append(old, to, std::string::npos);
    m_text = std::move(text);
  }
  m_lines.Rebuild(*m_text);
  return {};
}

Status DocumentStore::Open(const std::string& uri, std::string text, long long version) {
  Close(uri);
  if (text.size() > m_limits.documentBytes) {
    return Error{"the document holds " + Mebibytes(text.size()) + ", more than the limit of " +
                     Mebibytes(m_limits.documentBytes) + ": it is not kept",
                 uri, ""};
  }
  if (m_totalBytes + text.size() > m_limits.totalBytes) {
    return Error{"the open documents would hold more than " + Mebibytes(m_limits.totalBytes) +
                     ": this one is not kept (close others)",
                 uri, ""};
  }
  if (m_documents.size() >= m_limits.documents) {
    return Error{std::to_string(m_limits.documents) + " documents are open already: this one is not kept", uri, ""};
  }
  m_totalBytes += text.size();
  const auto placed = m_documents.insert_or_assign(uri, Document(uri, std::move(text), version));
  placed.first->second.SetSerial(++m_serials);
  return {};
}

Status DocumentStore::Change(const std::string& uri, const std::vector<TextChange>& changes, long long version,
                             PositionEncoding encoding) {
  const auto found = m_documents.find(uri);
  if (found == m_documents.end()) return Error{"the document is not open", uri, ""};
  Document& document = found->second;
  for (const TextChange& change : changes) {
    const std::size_t before = document.text().size();
    const std::size_t room = m_limits.totalBytes - (m_totalBytes - before);
    const Status applied = document.Apply(change, encoding, std::min(m_limits.documentBytes, room));
    m_totalBytes = m_totalBytes - before + document.text().size();
    document.SetSerial(++m_serials);
    if (!applied) return applied;
  }
  document.SetVersion(version);
  return {};
}

void DocumentStore::Close(const std::string& uri) {
  const auto found = m_documents.find(uri);
  if (found == m_documents.end()) return;
  m_totalBytes -= found->second.text().size();
  m_documents.erase(found);
}

const Document* DocumentStore::Find(const std::string& uri) const {
  const auto found = m_documents.find(uri);
  return found == m_documents.end() ? nullptr : &found->second;
}

}  // namespace lw::lsp
