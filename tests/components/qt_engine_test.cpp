// The engine with Qt's fonts and outputs: fonts resolve, what is measured is
// what is painted, PDF files appear whole or not at all.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>

#include "components/layout_engine.h"
#include "components/page_painter.h"
#include "components/qt_outputs.h"
#include "components/qt_print_engine.h"
#include "components/qt_text_measurer.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::InChildProcess;
using testing::TempDir;

TEST(ListingFonts, WindowsNamesResolveToMetricCompatibleFonts) {
  struct Case {
    const char* asked;
    const char* resolved;
  };
  for (const Case& c : {Case{"Courier New", "Liberation Mono"}, Case{"Arial", "Liberation Sans"}}) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(QFontInfo(ListingFont(FontSpec{c.asked, 10, false, false})).family().toStdString(), c.resolved);
  }
  QtTextMeasurer measurer;
  // Courier New is 0.6 em wide: 6 points, 120 twips a character at 10 points.
  EXPECT_NEAR(measurer.Advance(FontSpec{"Courier New", 10, false, false}, "MMMMMMMMMM"), 1200, 1);
  EXPECT_NEAR(measurer.Advance(FontSpec{"Courier New", 10, true, true}, "MMMMMMMMMM"), 1200, 1);
  EXPECT_GT(measurer.Advance(FontSpec{"No Such Font 1234", 10, false, false}, "abc"), 0);
  const LineMetrics metrics = measurer.Metrics(FontSpec{"Courier New", 10, false, false});
  EXPECT_GT(metrics.lineSpacing, 200);  // taller than the 10 points of the font
  EXPECT_LT(metrics.lineSpacing, 300);
}

// Fixed-pitch fonts are measured from a table of character widths: the sum
// must be what shaping the whole text gives, where the font's own glyphs
// draw it (wide characters keep to two cells instead: below).
TEST(ListingFonts, TableWidthsOfFixedPitchFontsEqualShapedWidths) {
  const std::vector<std::string> texts = {
      "Private Sub cmdTotal_Click()", "x = \"it's\" ' caf\u00E9 \u00AB\u00BB", "WWWW iiii ....",
      "\u20AC \u00E9", "e\u0301t\u00E9", "", " "};
  QtTextMeasurer measurer;
  for (bool bold : {false, true}) {
    for (bool italic : {false, true}) {
      const FontSpec font{"Courier New", 10, bold, italic};
      const QFontMetricsF shaped(ListingFont(font));
      for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_NEAR(measurer.Advance(font, text), shaped.horizontalAdvance(QString::fromStdString(text)), 0.01);
      }
    }
  }
}

// In a fixed-pitch font a wide character takes two cells, whichever font
// draws it, so that the text after it keeps its columns; in another font
// text is as wide as its glyphs.
TEST(ListingFonts, WideCharactersTakeTwoCellsOfAFixedPitchFont) {
  struct Case {
    std::string text;
    int cells;
  };
  const std::vector<Case> cases = {
      {"\u65E5\u672C\u8A9E", 6}, {"\u4E2D\u6587\u6D4B\u8BD5", 8}, {"\uD55C\uAD6D\uC5B4", 6},
      {"x\u65E5y", 4},  {"\uFF76\uFF80", 2},  {"\uFF21\uFF22", 4},  {"e\u0301", 1},  {"a\u200Bb", 2},
  };
  QtTextMeasurer measurer;
  for (int codePage : {0, 932, 936, 949, 950}) {
    const FontSpec font{"Courier New", 10, false, false, codePage};
    const double cell = measurer.Advance(font, " ");
    ASSERT_NEAR(cell, 120, 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(codePage) + " " + c.text);
      EXPECT_NEAR(measurer.Advance(font, c.text), c.cells * cell, 0.01);
    }
  }
  const FontSpec arial{"Arial", 10, false, false, 936};
  const QString han = QString::fromUtf8("\u4E2D\u6587");
  EXPECT_NEAR(measurer.Advance(arial, "\u4E2D\u6587"), QFontMetricsF(ListingFont(arial)).horizontalAdvance(han), 0.01);
}

// Characters the family lacks come from a font of the code page's language
// (those test.sh installs); the family asked for stays the one that draws
// the rest.
TEST(ListingFonts, TheFallbackFontIsOneOfTheCodePagesLanguage) {
  struct Case {
    int codePage;
    const char* fallback;
  } const cases[] = {
      {932, "IPAGothic"}, {936, "WenQuanYi Micro Hei Mono"}, {949, "NanumGothicCoding"},
      {950, "Droid Sans Fallback"}, {1252, ""}, {65001, ""}, {0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(FallbackFamily(c.codePage).toStdString(), c.fallback);
    const QFont font = ListingFont(FontSpec{"Courier New", 10, false, false, c.codePage});
    EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Mono");
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
  }
}

// Qt's own sum of advances overflows on very long text (negative widths past
// some 300,000 characters): a long line must still measure what its pieces do.
TEST(ListingFonts, VeryLongTextMeasuresTheSumOfItsCharacters) {
  QtTextMeasurer measurer;
  struct Case {
    const char* family;
    std::string character;  // one the fixed-pitch table does not serve, in Courier New
  };
  for (const Case& c : {Case{"Arial", "a"}, Case{"Courier New", "\u65E5"}, Case{"Arial", "\u65E5"}}) {
    SCOPED_TRACE(std::string(c.family) + " " + c.character);
    const FontSpec font{c.family, 10, false, false};
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += c.character;
    const double one = measurer.Advance(font, c.character);
    ASSERT_GT(one, 0);
    EXPECT_NEAR(measurer.Advance(font, text), one * 1000000, one * 1000000 * 0.001);
  }
}

// Covers asks the matched font itself, not the fallback fonts that draw
// what it lacks.
TEST(ListingFonts, CoversTellsWhatTheMatchedFontHas) {
  struct Case {
    const char* family;
    std::string text;
    bool covers;
  };
  const std::vector<Case> cases = {
      {"Courier New", "", true},
      {"Courier New", "Sub Main ()", true},
      {"Courier New", "café € Привет Příliš Łódź", true},
      {"Courier New", "日本", false},
      {"Courier New", "x = \"é日\"", false},
      {"Courier New", "ｶﾀ", false},  // half-width katakana
      // Controls and zero-width characters draw nothing in any font.
      {"Courier New", "\u0081\u009D\u200B\uFEFF", true},
      {"Arial", "«» А", true},
      {"Arial", "你好", false},
      {"IPAGothic", "日本語 ｶﾀ", true},
  };
  QtTextMeasurer measurer;
  for (int round = 0; round < 2; ++round) {  // the second from what is kept
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.family) + ": " + c.text);
      EXPECT_EQ(measurer.Covers(FontSpec{c.family, 10, false, false}, c.text), c.covers);
    }
  }
}

// Ink of the painted run ends where the measured width says it does, also
// where a fallback font draws some of its characters.
TEST(PageRendering, PaintedTextEndsWhereItWasMeasuredToEnd) {
  struct Case {
    const char* family;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"Courier New", "HHHHHHHHHHHHHHHHHHHH"},
      {"Arial", "HHHHHHHHHHHHHHHHHHHH"},
      {"Courier New", "HH日本語ですHH"},
      {"Arial", "HH计算总数HH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + ": " + c.text);
    QtTextMeasurer measurer;
    const FontSpec font{c.family, 20, false, false};
    const std::string& text = c.text;
    HeldPage page;
    TextRun run;
    run.x = 1440;
    run.top = 1440;
    run.baseline = 1440 + static_cast<int>(measurer.Metrics(font).ascent);
    run.width = static_cast<int>(measurer.Advance(font, text));
    run.text = text;
    page.runs.push_back(run);
    const int dpi = 288;  // 5 twips a pixel
    const QImage image = RenderPageImage(page, {font}, PaperSize{12240, 15840}, dpi);
    int leftInk = image.width();
    int rightInk = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) {
          leftInk = std::min(leftInk, x);
          rightInk = std::max(rightInk, x);
        }
      }
    }
    ASSERT_GE(rightInk, 0) << "nothing was painted";
    // H has side bearings of a few percent of its width: allow 60 twips.
    EXPECT_NEAR(leftInk * 5, run.x, 60);
    EXPECT_NEAR(rightInk * 5, run.x + run.width, 60);
  }
}

class PdfOutputTest : public ::testing::Test {
 protected:
  // Prints pages of "line N" to output through a Qt-measured engine.
  static Status PrintPages(PdfFileOutput& output, int lines, bool abandon = false) {
    QtTextMeasurer measurer;
    LayoutEngine engine(measurer, output);
    engine.Settings().documentName = "test listing";
    engine.StartDoc();
    for (int i = 0; i < lines; ++i) engine.Paragraph("line " + std::to_string(i));
    if (abandon) {
      engine.AbandonDocument();
      return {};
    }
    return engine.EndDoc();
  }
  TempDir dir;
};

TEST_F(PdfOutputTest, WritesTheFileOnlyWhenTheDocumentEnds) {
  PdfFileOutput output(dir / "a.pdf", QPageSize(QPageSize::A4));
  const PaperSize a4 = output.Paper(Orientation::Portrait);
  EXPECT_EQ(a4.width, 11906);  // 210 mm
  EXPECT_EQ(a4.height, 16838);
  EXPECT_EQ(output.Paper(Orientation::Landscape).width, 16838);

  ASSERT_TRUE(PrintPages(output, 200));
  const std::string pdf = dir.Read("a.pdf");
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

  // An abandoned document leaves the earlier file as it was, and no other.
  ASSERT_TRUE(PrintPages(output, 10, true));
  EXPECT_EQ(dir.Read("a.pdf"), pdf);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(PdfOutputTest, FailuresNameTheFileAndTheReason) {
  PdfFileOutput missing(dir / "no/such/dir/a.pdf", QPageSize(QPageSize::A4));
  Status status = PrintPages(missing, 1);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().path, dir / "no/such/dir/a.pdf");
  EXPECT_EQ(status.error().what, "cannot write");
  EXPECT_FALSE(status.error().reason.empty());

  // A full disk: the document fails and leaves nothing behind.
  const int code = InChildProcess(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        PdfFileOutput output(dir / "full.pdf", QPageSize(QPageSize::A4));
        return PrintPages(output, 3000) ? 1 : 0;
      },
      false);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 0);
}

TEST(PrinterOutput, NoPrinterIsAClearError) {
  // Where printers exist this would print on one of them (Qt ignores a name
  // it does not know); the command line checks names itself.
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "printers are set up here";
  QPrinter printer;
  printer.setOutputFormat(QPrinter::NativeFormat);
  printer.setPrinterName(QStringLiteral("No Such Printer 1234"));
  PrinterOutput output(printer);
  EXPECT_GT(output.Paper(Orientation::Portrait).width, 0);
  QtTextMeasurer measurer;
  LayoutEngine engine(measurer, output);
  engine.StartDoc();
  engine.Paragraph("x");
  const Status printed = engine.EndDoc();
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error().what, "cannot print");
}

TEST(QtPrintEngine, HoldsPagesInPreviewAndCopiesThemToTheClipboard) {
  QtPrintEngine engine;
  engine.Settings().preview = true;
  engine.StartDoc();
  engine.Paragraph("Sub Main()");
  engine.EndDoc();
  ASSERT_EQ(engine.HeldPages().size(), 1u);
  EXPECT_TRUE(engine.CopyShownPage());
}

}  // namespace
}  // namespace lw
