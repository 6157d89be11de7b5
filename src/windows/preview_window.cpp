#include "windows/preview_window.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "common/busy_pointer.h"
#include "common/message_service.h"
#include "windows/help_tips.h"
#include "components/page_painter.h"
#include "components/print_engine.h"
#include "help/help_access.h"
#include "windows/preview_layout.h"
#include "windows/tip_button.h"

namespace lw {
namespace {

// The window's twips layout: the size it was drawn at, the page area in it,
// and the margins the stretching controls keep to the right and bottom edges.
constexpr int WindowWidth = 4320;
constexpr int WindowHeight = 5235;
constexpr int ViewportLeft = 360;
constexpr int ViewportTop = 600;
constexpr int ViewportSize = 3615;
constexpr int RightMargin = 105;
constexpr double Zooms[4] = {1, 0.5, 0.25, 0.125};
// The page's margin in the page area, in twips of the screen.
constexpr int PageMargin = 120;
// The focus frame, in pixels; the page area keeps room for it round the view.
constexpr int FocusWidth = 2;
// The share of the available width the window may take when it opens.
constexpr double ScreenWidthShare = 0.95;

struct Spot {
  int left, top, width, height;
};

// The label, the selector and the page number end where the next control
// begins (they overlapped it by 15 twips).
constexpr Spot ZoomLabelSpot{120, 180, 600, 255};
constexpr Spot ScrollSpot{2760, 120, 1455, 240};
constexpr Spot PageLabelSpot{2760, 360, 1455, 240};
constexpr Spot PrintAllSpot{120, 4320, 960, 375};
constexpr Spot PrintPageSpot{1080, 4320, 1080, 375};
constexpr Spot CopySpot{2160, 4320, 1080, 375};
constexpr Spot CancelSpot{3240, 4320, 975, 375};
constexpr Spot CopiesLabelSpot{840, 4800, 1935, 255};
constexpr Spot CopiesSpot{2880, 4800, 375, 285};

constexpr Spot ZoomSpot(int i) { return {720 + 480 * i, 120, 480, 375}; }

void Place(TwipsLayout& layout, QWidget* widget, Spot spot) {
  layout.Place(widget, spot.left, spot.top, spot.width, spot.height);
}

QPushButton* PlacedButton(TwipsLayout& layout, QWidget* window, const char* name, const char* caption,
                          const char* tip, Spot spot) {
  QPushButton* button = TipButton(window, name, caption, tip);
  Place(layout, button, spot);
  return button;
}

// PlainKey: the key of a key press without modifiers (the keypad's allowed).
int PlainKey(const QKeyEvent* event) {
  return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier ? event->key() : 0;
}

// DrawFocusFrame draws the frame that shows widget has the focus, just
// inside around.
void DrawFocusFrame(QWidget* widget, const QRect& around) {
  QPainter painter(widget);
  QPen pen(widget->palette().color(QPalette::Active, QPalette::Highlight), FocusWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double half = FocusWidth / 2.0;
  painter.drawRect(QRectF(around).adjusted(half, half, -half, -half));
}

}  // namespace

// PageView draws the page on show, scaled to its own size.
class PreviewWindow::PageView : public QWidget {
 public:
  PageView(PrintEngine& engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setObjectName(QStringLiteral("vsp"));
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const auto& pages = m_engine.HeldPages();
    const int shown = m_engine.ShownPage();
    if (shown < 1 || shown > static_cast<int>(pages.size()) || m_engine.PaperWidth() <= 0) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(static_cast<double>(width()) / m_engine.PaperWidth(),
                  static_cast<double>(height()) / m_engine.PaperHeight());
    PaintPage(painter, pages[static_cast<std::size_t>(shown - 1)], m_engine.Fonts());
  }

 private:
  PrintEngine& m_engine;
};

// PageArea: the scrolling view of the page ("the page view" to the user).
// It takes the focus, turns pages with the paging keys (the arrow keys still
// scroll a zoomed page) and draws its focus frame in a ring kept free
// round the scrolled view.
class PreviewWindow::PageArea : public QScrollArea {
 public:
  PageArea(std::function<bool(int)> turn, QWidget* parent) : QScrollArea(parent), m_turn(std::move(turn)) {
    setObjectName(QStringLiteral("vsViewPort1"));
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(FocusWidth, FocusWidth, FocusWidth, FocusWidth);
  }

 protected:
  bool event(QEvent* event) override {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
      DrawFocusFrame(this, viewport()->geometry().adjusted(-FocusWidth, -FocusWidth, FocusWidth, FocusWidth));
    }
    return handled;
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (m_turn(PlainKey(event))) return event->accept();
    QScrollArea::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QScrollArea::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QScrollArea::focusOutEvent(event);
    update();
  }

 private:
  std::function<bool(int)> m_turn;
};

// PageSelector: the scroll bar that chooses the page. Page Up and Page Down
// go back and forward as in the page view (a plain scroll bar has them the
// other way round), and so do the arrow keys; it shows its focus with a frame.
class PreviewWindow::PageSelector : public QScrollBar {
 public:
  PageSelector(std::function<bool(int)> turn, QWidget* parent)
      : QScrollBar(Qt::Horizontal, parent), m_turn(std::move(turn)) {
    setObjectName(QStringLiteral("scroll"));
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QScrollBar::paintEvent(event);
    if (hasFocus()) DrawFocusFrame(this, rect());
  }
  void keyPressEvent(QKeyEvent* event) override {
    int key = PlainKey(event);
    if (key == Qt::Key_Left || key == Qt::Key_Up) key = Qt::Key_PageUp;
    if (key == Qt::Key_Right || key == Qt::Key_Down) key = Qt::Key_PageDown;
    if (m_turn(key)) return event->accept();
    QScrollBar::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QScrollBar::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QScrollBar::focusOutEvent(event);
    update();
  }

 private:
  std::function<bool(int)> m_turn;
};

PreviewWindow::PreviewWindow(PrintEngine& engine, QPrinter* printer, MessageService& messages, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_printer(printer), m_messages(messages), m_layout(this) {
  setObjectName(QStringLiteral("vsview"));
  setWindowTitle(QStringLiteral("Print Preview"));
  setProperty("helpTopic", HelpTopicPreviewWindow);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);

  BuildZoomButtons();
  BuildPageView();
  BuildCommands();
  // The orientation in force when the window opened, restored at close.
  m_origOrient = new QLabel(QString::number(engine.PageOrientation()), this);
  m_origOrient->setObjectName(QStringLiteral("orig_orient"));
  m_origOrient->hide();

  QWidget* order[] = {m_zoomButtons[0], m_zoomButtons[1], m_zoomButtons[2], m_zoomButtons[3], m_printAll, m_printPage,
                      m_copy,           m_cancel,         m_viewport,       m_scroll,          m_copies};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  StartOnFirstPage();

  // The twips layout, grown evenly where the font needs it, is the smallest
  // size; the window opens larger to suit its screen.
  m_layout.Apply();
  setMinimumSize(m_layout.Px(WindowWidth), m_layout.Px(WindowHeight));
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  resize(OpeningSize(screen != nullptr ? screen->availableGeometry().size() : minimumSize()));
  LayOutControls();
}

void PreviewWindow::BuildZoomButtons() {
  m_zoomLabel = new QLabel(QStringLiteral("Zoom:"), this);
  m_zoomLabel->setObjectName(QStringLiteral("Label1"));
  Place(m_layout, m_zoomLabel, ZoomLabelSpot);
  // The buttons say how many times the full page they magnify it.
  const char* zoomCaptions[4] = {"&Full", "&2x", "&4x", "&8x"};
  const char* zoomTips[4] = {"Zoom to full page", "Magnify the full page 2 times", "Magnify the full page 4 times",
                             "Magnify the full page 8 times"};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "zoom_btn_" + std::to_string(i);
    m_zoomButtons[i] = PlacedButton(m_layout, this, name.c_str(), zoomCaptions[i], zoomTips[i], ZoomSpot(i));
    connect(m_zoomButtons[i], &QPushButton::clicked, this, [this, i] { Zoom(i); });
  }
}

void PreviewWindow::BuildPageView() {
  const auto turn = [this](int key) { return TurnPage(key); };
  m_scroll = new PageSelector(turn, this);
  SetTip(m_scroll, "Select page to view");
  Place(m_layout, m_scroll, ScrollSpot);

  m_pageLabel = new QLabel(this);
  m_pageLabel->setObjectName(QStringLiteral("page_lbl"));
  m_pageLabel->setAlignment(Qt::AlignCenter);
  Place(m_layout, m_pageLabel, PageLabelSpot);

  m_viewport = new PageArea(turn, this);
  Place(m_layout, m_viewport, {ViewportLeft, ViewportTop, ViewportSize, ViewportSize});
  m_canvas = new QWidget;
  m_canvas->setObjectName(QStringLiteral("canvas"));
  m_page = new PageView(m_engine, m_canvas);
  m_viewport->setWidget(m_canvas);
}

void PreviewWindow::BuildCommands() {
  // Each button has an access key of its own: Alt+P prints all pages, Alt+G
  // the page on show.
  m_printAll = PlacedButton(m_layout, this, "btn_0", "&Print All", "Print all pages", PrintAllSpot);
  m_printPage = PlacedButton(m_layout, this, "btn_2", "Print Pa&ge", "Print this page", PrintPageSpot);
  m_copy = PlacedButton(m_layout, this, "btn_3", "C&opy", "Copy page to clipboard as graphic", CopySpot);
  m_cancel = PlacedButton(m_layout, this, "btn_1", "&Cancel", "Return to main window", CancelSpot);
  connect(m_printAll, &QPushButton::clicked, this, [this] { PrintCommand(PageRange::AllPages); });
  connect(m_printPage, &QPushButton::clicked, this, [this] { PrintCommand(PageRange::ShownPage); });
  connect(m_copy, &QPushButton::clicked, this, &PreviewWindow::CopyPage);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  m_copiesLabel = new QLabel(QStringLiteral("&Number of Copies:"), this);
  m_copiesLabel->setObjectName(QStringLiteral("Label2"));
  m_copiesLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Place(m_layout, m_copiesLabel, CopiesLabelSpot);
  m_copies = new QLineEdit(QStringLiteral("1"), this);
  m_copies->setObjectName(QStringLiteral("Text1"));
  m_copies->setMaxLength(2);
  m_copies->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_copies));
  SetTip(m_copies, "Set number of copies to print");
  Place(m_layout, m_copies, CopiesSpot);
  m_copiesLabel->setBuddy(m_copies);
}

void PreviewWindow::StartOnFirstPage() {
  // A new preview starts on page 1 at full-page zoom.
  const int pages = std::max(1, m_engine.CurrentPage());
  {
    const QSignalBlocker quiet(m_scroll);
    m_scroll->setRange(1, pages);
    m_scroll->setPageStep(1);  // a thumb in proportion to one page of the listing
    m_scroll->setValue(1);
  }
  connect(m_scroll, &QScrollBar::valueChanged, this, &PreviewWindow::ShowPage);
  m_engine.SetShownPage(1);
  m_pageLabel->setText(QStringLiteral("Page 1 of %1").arg(pages));
}

QSize PreviewWindow::OpeningSize(const QSize& available) const {
  const QSize least = minimumSize();
  const int area = m_layout.Px(ViewportSize);
  const double scale = PreviewScale(available.height(), least.height(), area);
  const int grow = static_cast<int>(std::lround(area * (scale - 1)));
  const int widest = std::max(least.width(), static_cast<int>(available.width() * ScreenWidthShare));
  return QSize(std::min(least.width() + grow, widest), least.height() + grow);
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_shown) {
    m_shown = true;
    m_zoomButtons[0]->setFocus();
  }
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOutControls();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  // The paging keys that the control with the focus leaves unused.
  if (TurnPage(PlainKey(event))) return event->accept();
  QDialog::keyPressEvent(event);
}

void PreviewWindow::LayOutControls() {
  const auto px = [this](int twips) { return m_layout.Px(twips); };
  // What the window has over its twips size goes to the page area; the
  // selector and its label widen with it, the rows below move down with it.
  // Edges are rounded rather than sizes, so controls that meet in twips
  // meet in pixels and never overlap.
  const int wider = std::max(0, width() - px(WindowWidth));
  const int taller = std::max(0, height() - px(WindowHeight));
  const auto at = [&](QWidget* widget, Spot spot, int dx, int dy, int grow = 0, int growDown = 0) {
    const int left = px(spot.left);
    const int top = px(spot.top);
    widget->setGeometry(left + dx, top + dy, px(spot.left + spot.width) - left + grow,
                        px(spot.top + spot.height) - top + growDown);
  };

  at(m_zoomLabel, ZoomLabelSpot, 0, 0);
  for (int i = 0; i < 4; ++i) at(m_zoomButtons[i], ZoomSpot(i), 0, 0);
  at(m_scroll, ScrollSpot, 0, 0, wider);
  at(m_pageLabel, PageLabelSpot, 0, 0, wider);
  at(m_viewport, {ViewportLeft, ViewportTop, ViewportSize, ViewportSize}, 0, 0, wider, taller);
  at(m_printAll, PrintAllSpot, 0, taller);
  at(m_printPage, PrintPageSpot, 0, taller);
  at(m_copy, CopySpot, 0, taller);
  // Cancel keeps to the right edge, as far from it as the selector.
  at(m_cancel, {WindowWidth - RightMargin - CancelSpot.width, CancelSpot.top, CancelSpot.width, CancelSpot.height},
     wider, taller);
  at(m_copiesLabel, CopiesLabelSpot, 0, taller);
  at(m_copies, CopiesSpot, 0, taller);
  LayOutPage();
}

void PreviewWindow::LayOutPage() {
  // The view without scroll bars, so that a zoomed page (which has them)
  // does not change the full-page size it is a multiple of.
  const QSize view = m_viewport->maximumViewportSize();
  const int margin = Twips(this, PageMargin);
  m_scale = FullPageScale(m_engine.PaperWidth(), m_engine.PaperHeight(), view.width(), view.height(), margin);
  const PreviewPlacement p =
      PlacePreview(m_engine.PaperWidth(), m_engine.PaperHeight(), m_zoom, m_scale, view.width(), view.height(), margin);
  m_canvas->resize(p.scrollWidth, p.scrollHeight);
  m_page->setGeometry(p.left, p.top, p.width, p.height);
  m_page->update();
}

void PreviewWindow::Zoom(int index) {
  m_zoom = Zooms[index];
  LayOutPage();
}

bool PreviewWindow::TurnPage(int key) {
  const int page = m_scroll->value();
  switch (key) {
    case Qt::Key_PageUp:
      m_scroll->setValue(page - 1);
      return true;
    case Qt::Key_PageDown:
      m_scroll->setValue(page + 1);
      return true;
    case Qt::Key_Home:
      m_scroll->setValue(m_scroll->minimum());
      return true;
    case Qt::Key_End:
      m_scroll->setValue(m_scroll->maximum());
      return true;
    default:
      return false;
  }
}

void PreviewWindow::ShowPage(int page) {
  m_engine.SetShownPage(page);
  m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(page).arg(m_scroll->maximum()));
  m_page->update();
}

void PreviewWindow::CopyPage() {
  BusyPointer busy;
  m_engine.CopyShownPage();  // a page that cannot be copied leaves the clipboard as it was
}

void PreviewWindow::PrintCommand(PageRange pages) {
  m_engine.Settings().showAbortBox = true;
  if (m_copies->text().toInt() == 0) m_copies->setText(QStringLiteral("1"));
  const int copies = m_copies->text().toInt();
  // The printer makes the copies of one job.
  const int before = m_printer != nullptr ? m_printer->copyCount() : 1;
  if (m_printer != nullptr) m_printer->setCopyCount(copies);
  const int runs = m_printer != nullptr ? 1 : copies;
  Status printed;
  {
    BusyPointer busy;
    for (int i = 0; i < runs && (printed || m_engine.Cancelled()); ++i) printed = m_engine.PrintPages(pages);
  }
  if (m_printer != nullptr) m_printer->setCopyCount(before);
  // The preview stays as it was, so that the user can print again.
  if (!printed && !m_engine.Cancelled()) m_messages.Fail("Printing failed:\n" + printed.error().Message());
}

void PreviewWindow::PrintsToPdfFiles() {
  static constexpr char Why[] = "PDF files are written once; print a PDF file as many times as you need";
  m_copies->setText(QStringLiteral("1"));
  m_copies->setEnabled(false);
  m_copiesLabel->setEnabled(false);
  SetTip(m_copies, Why);
  SetTip(m_copiesLabel, Why);
}

void PreviewWindow::done(int result) {
  m_engine.SetPageOrientation(m_origOrient->text().toInt());
  QDialog::done(result);
}

}  // namespace lw
