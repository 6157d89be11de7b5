#pragma once

// LayoutEngine: the print engine's layout, on any TextMeasurer and PageOutput.
//
// It implements the whole PrintEngine contract (components/print_engine.h) in
// plain C++: the Qt engine (components/qt_print_engine.h) is this class with
// Qt's font measurement and Qt outputs. In print mode each page goes to the
// output when it is complete and is then dropped, so a long listing needs no
// more memory than one page; in preview mode the pages are held as text runs.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "components/header_fields.h"
#include "components/line_builder.h"
#include "components/print_engine.h"
#include "components/text_measurer.h"

namespace lw {

class LayoutEngine : public PrintEngine {
 public:
  // measurer, output and copier (may be null: CopyShownPage then fails)
  // must outlive the engine.
  LayoutEngine(TextMeasurer& measurer, PageOutput& output, PageCopier* copier = nullptr);

  // SetOutput changes where the next document, or PrintPages, print.
  void SetOutput(PageOutput& output) { m_output = &output; }
  PageOutput& Output() const { return *m_output; }
  void SetPageObserver(std::function<void(int)> observer) override { m_observer = std::move(observer); }

  void StartDoc() override;
  void NewPage() override;
  Status EndDoc() override;
  void AbandonDocument() override;
  void CancelDocument() override;
  bool Cancelled() const override { return m_cancelled; }
  Status PrintPages(PageRange pages) override;
  Status CopyShownPage() override;
  void Text(std::string_view utf8) override;
  void Paragraph(std::string_view utf8) override;
  void Polyline(std::vector<int> points) override;
  void Link(LinkArea area) override;
  void MeasureText(std::string_view utf8) override;
  void MeasureParagraph(std::string_view utf8) override;

  int CurrentPage() const override { return m_pageNumber; }
  int PaperWidth() const override { return m_paper.width; }
  int PaperHeight() const override { return m_paper.height; }
  int PageOrientation() const override { return m_orientation == Orientation::Landscape ? 1 : 0; }
  void SetPageOrientation(int orientation) override;
  int ShownPage() const override { return m_shownPage; }
  void SetShownPage(int page) override;
  bool MissingGlyphs() const override { return m_missingGlyphs; }
  const std::vector<HeldPage>& HeldPages() const override { return m_held; }
  const std::vector<FontSpec>& Fonts() const override { return m_fonts; }

 private:
  // FittedFields: a header's or footer's fields as last fitted, for the
  // pages that show the same texts.
  struct FittedFields {
    std::array<std::string, 3> texts;
    double left = 0;
    double right = 0;
    FontSpec font;
    HeaderSpread spread = HeaderSpread::OneLine;
    HeaderLines fitted;
  };

  FontIndex BodyFont();
  FontIndex HeaderFont();
  // FontFor: the font's place in the table, added when new. Called for every
  // piece and measurement, so it compares in place rather than copying.
  FontIndex FontFor(const std::string& family, double pointSize, bool bold, bool italic);
  const LineMetrics& MetricsOf(FontIndex font);
  std::vector<PrintedLine> LayOut(const std::vector<ParagraphPiece>& pieces);
  void AlignLine(PrintedLine& line) const;
  void StartPage();
  void FinishPage();
  // FitFields: text's fields fitted between the margins, on as many lines
  // as spread allows and they need; nullptr when text is empty.
  const HeaderLines* FitFields(const std::string& text, HeaderSpread spread, FittedFields& fitted);
  void AddFields(const HeaderLines& lines, double top);
  // AddMarginLabel puts Settings().marginLabel right-aligned in the left
  // margin, on the line whose baseline is given.
  void AddMarginLabel(int baseline);
  // CheckCoverage asks the measurer whether the run's font has all its
  // characters, until one lacks some; plain ASCII is taken as covered.
  void CheckCoverage(const TextRun& run);
  void EndDocumentNow();
  void PrintHeld(int first, int last);
  void Fail(Error error);
  // Outcome: the first failure since the document, print or copy began.
  Status Outcome() const;

  TextMeasurer& m_measurer;
  PageOutput* m_output;
  PageCopier* m_copier;
  std::function<void(int)> m_observer;

  Orientation m_orientation = Orientation::Portrait;
  PaperSize m_paper;
  std::vector<FontSpec> m_fonts;
  std::vector<LineMetrics> m_metrics;

  bool m_open = false;
  bool m_outputOpen = false;
  int m_pageNumber = 0;
  HeldPage m_page;
  bool m_pageHasBody = false;
  double m_y = 0;
  double m_bodyTop = 0;  // where the page's body starts, below its header
  std::vector<ParagraphPiece> m_pending;
  std::vector<HeldPage> m_held;
  int m_shownPage = 1;

  bool m_failed = false;
  bool m_cancelled = false;
  Error m_error;
  bool m_missingGlyphs = false;
  FittedFields m_fittedHeader;
  FittedFields m_fittedFooter;
};

}  // namespace lw
