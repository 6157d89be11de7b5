#include "lsp/formatting_cache.h"

#include <algorithm>

namespace lw::lsp {

void FormattingCache::Put(FormattingKey key, std::shared_ptr<const std::string> edits) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  std::erase_if(m_entries, [&](const Entry& entry) { return entry.key.uri == key.uri; });
  if (edits == nullptr || edits->size() > MaxBytes) return;
  m_entries.push_front({std::move(key), std::move(edits)});
  if (m_entries.size() > MaxEntries) m_entries.pop_back();
}

std::shared_ptr<const std::string> FormattingCache::Find(const FormattingKey& key) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.key == key; });
  return found == m_entries.end() ? nullptr : found->edits;
}

void FormattingCache::Forget(const std::string& uri) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  std::erase_if(m_entries, [&](const Entry& entry) { return entry.key.uri == uri; });
}

}  // namespace lw::lsp
