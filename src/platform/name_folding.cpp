#include "platform/name_folding.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include "common/text.h"

namespace lw {

std::optional<std::string> FoldedName(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  icu::UnicodeString folded = nfd->normalize(text, status);
  folded.foldCase();
  const icu::UnicodeString composed = nfc->normalize(folded, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out;
  composed.toUTF8String(out);
  return out;
}

}  // namespace lw
