#include "platform/code_page_guess.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace lw {
namespace {

struct Detected {
  const char* name;  // as ICU names it
  int number;
};

// The detector's names of what SourceCodePages holds (GB18030 is GBK's
// superset; ISO-8859-1 and -2 stand for their Windows pages).
constexpr std::array<Detected, 10> Names = {{
    {"Shift_JIS", 932},
    {"GB18030", 936},
    {"Big5", 950},
    {"EUC-KR", 949},
    {"windows-1251", 1251},
    {"windows-1250", 1250},
    {"ISO-8859-2", 1250},
    {"UTF-8", 65001},
    {"windows-1252", 1252},
    {"ISO-8859-1", 1252},
}};

// Confident: the detector's confidence (0 to 100) a guess must have.
constexpr int Confident = 50;

struct CloseDetector {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

}  // namespace

int LikelyCodePage(std::string_view bytes, int current) {
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; })) {
    return 0;
  }
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, CloseDetector> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return 0;
  ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX)),
                 &status);
  const UCharsetMatch* best = ucsdet_detect(detector.get(), &status);
  if (U_FAILURE(status) || best == nullptr) return 0;
  const char* name = ucsdet_getName(best, &status);
  const int confidence = ucsdet_getConfidence(best, &status);
  if (U_FAILURE(status) || name == nullptr || confidence < Confident) return 0;
  for (const Detected& detected : Names) {
    if (std::strcmp(detected.name, name) == 0) return detected.number == current ? 0 : detected.number;
  }
  return 0;
}

}  // namespace lw
