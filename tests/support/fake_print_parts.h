#pragma once

// Test stand-ins for the print engine's measurer and output: every character
// (UTF-8 code point) is 100 twips wide, every line 200 twips tall with its
// baseline 160 below its top (the fonts may lack all but ASCII), and the
// output records what it is sent.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "components/page_output.h"
#include "components/text_measurer.h"

namespace lw::test {

inline constexpr int CharWidth = 100;
inline constexpr int LineHeight = 200;
inline constexpr int Ascent = 160;
inline constexpr PaperSize Letter{12240, 15840};

class FakeMeasurer : public TextMeasurer {
 public:
  double Advance(const FontSpec&, std::string_view utf8) override {
    double width = 0;
    for (char c : utf8) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += CharWidth;
    }
    return width;
  }
  LineMetrics Metrics(const FontSpec&) override { return LineMetrics{Ascent, LineHeight}; }
  bool Covers(const FontSpec&, std::string_view utf8) override {
    return !coversOnlyAscii || std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
  }

  bool coversOnlyAscii = false;  // true: the fonts lack every character beyond ASCII
};

class RecordingOutput : public PageOutput {
 public:
  PaperSize Paper(Orientation orientation) const override {
    return orientation == Orientation::Portrait ? Letter : PaperSize{Letter.height, Letter.width};
  }
  Status Begin(const std::string& name, Orientation) override {
    events.push_back("begin " + name);
    if (failBegin) return Error{"cannot open the printer", "Queue", "refused"};
    return {};
  }
  Status Page(const HeldPage& page, const std::vector<FontSpec>& fontTable) override {
    events.push_back("page " + std::to_string(page.number));
    pages.push_back(page);
    fonts = fontTable;
    if (failPage == page.number) return Error{"cannot write", "out.pdf", "No space left on device"};
    return {};
  }
  Status End() override {
    events.push_back("end");
    return {};
  }
  void Abandon() override { events.push_back("abandon"); }

  bool failBegin = false;
  int failPage = 0;
  std::vector<std::string> events;
  std::vector<HeldPage> pages;
  std::vector<FontSpec> fonts;
};

}  // namespace lw::test
