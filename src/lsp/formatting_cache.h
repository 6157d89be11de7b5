#pragma once

// FormattingCache: the formatting replies of document versions made ahead.
// The analysis that follows every change runs the engine over the text
// anyway; in the style the last formatting request asked for, the same pass
// gives the edits, which wait here serialized. A formatting request of a
// version analysed already then costs no pass. It holds the few documents
// analysed last (MaxEntries), each reply only up to MaxBytes, and only for
// documents up to MaxTextBytes (larger ones are formatted when asked, not
// ahead); it forgets a document when it closes. Used from the session's thread and the analysis
// thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "format/format_style.h"
#include "lsp/positions.h"

namespace lw::lsp {

struct FormattingKey {
  std::string uri;
  std::uint64_t serial = 0;  // the text's (Document::serial)
  FormatStyle style;
  PositionEncoding encoding = PositionEncoding::Utf16;
  bool operator==(const FormattingKey&) const = default;
};

class FormattingCache {
 public:
  static constexpr std::size_t MaxEntries = 8;
  static constexpr std::size_t MaxBytes = std::size_t{64} << 20;
  static constexpr std::size_t MaxTextBytes = std::size_t{16} << 20;

  // Put keeps the serialized edits of key, in place of what the document had.
  void Put(FormattingKey key, std::shared_ptr<const std::string> edits);
  // Find: the serialized edits of key, or nullptr.
  std::shared_ptr<const std::string> Find(const FormattingKey& key);
  void Forget(const std::string& uri);

 private:
  struct Entry {
    FormattingKey key;
    std::shared_ptr<const std::string> edits;
  };
  std::mutex m_mutex;
  std::deque<Entry> m_entries;  // the last put first
};

}  // namespace lw::lsp
