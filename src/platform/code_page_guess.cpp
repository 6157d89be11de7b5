#include "platform/code_page_guess.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/code_page.h"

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

// Confident: the detector's confidence (0 to 100) a guess must have for a
// note that another code page is likely, and a detected single-byte code
// page other than the default: on a few accented words the detector ranks
// Windows-1250 above Windows-1252 for Western text.
constexpr int Confident = 50;

// Possible: the confidence the detector gives every multi-byte code page
// whose sequences the text does not break, however little of it there is;
// a detected code page must rank above it.
constexpr int Possible = 10;

struct CloseDetector {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

bool IsAsciiOnly(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

int NumberOf(const char* name) {
  if (name == nullptr) return 0;
  for (const Detected& detected : Names) {
    if (std::strcmp(detected.name, name) == 0) return detected.number;
  }
  return 0;
}

// Rank calls found with each match of the detector for bytes, best first,
// as the code page number (0: none of SourceCodePages) and the confidence,
// until found returns true.
template <typename Found>
void Rank(std::string_view bytes, Found found) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, CloseDetector> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return;
  ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX)),
                 &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  if (U_FAILURE(status) || matches == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    const char* name = ucsdet_getName(matches[i], &status);
    const int confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status) || found(NumberOf(name), confidence)) return;
  }
}

}  // namespace

void AddSampleLine(std::string& sample, std::string_view line) {
  if (sample.size() >= CodePageSampleSize || IsAsciiOnly(line)) return;
  sample.append(line.substr(0, CodePageSampleSize - sample.size()));
  sample += '\n';
}

int LikelyCodePage(std::string_view bytes, int current) {
  if (IsAsciiOnly(bytes)) return 0;
  int likely = 0;
  Rank(bytes, [&](int number, int confidence) {
    if (confidence >= Confident && number != current) likely = number;
    return true;  // only the best match counts
  });
  return likely;
}

int DetectedCodePage(std::string_view bytes) {
  if (IsAsciiOnly(bytes)) return DefaultCodePage;
  int detected = 0;
  int detectedConfidence = 0;
  bool twoByteFits = false;  // some two-byte code page reads the text without a fault
  Rank(bytes, [&](int number, int confidence) {
    const bool twoByte = number == 932 || number == 936 || number == 949 || number == 950;
    if (twoByte && confidence >= Possible) twoByteFits = true;
    const bool otherSingleByte = number == 1250 || number == 1251;
    if (detected == 0 && number != 0 && confidence > Possible && (!otherSingleByte || confidence >= Confident)) {
      detected = number;
      detectedConfidence = confidence;
    }
    return false;  // every match counts
  });
  // A few Shift-JIS names read as plausible Windows-1252 too, but seldom
  // hold none of the bytes Windows-1252 leaves undefined.
  const bool undefined = bytes.find_first_of("\x81\x8D\x8F\x90\x9D") != std::string_view::npos;
  if (detected == DefaultCodePage && twoByteFits && (detectedConfidence < Confident || undefined)) return 0;
  return detected;
}

}  // namespace lw
