#include "windows/preview_window.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>

#include "common/busy_pointer.h"
#include "common/message_service.h"
#include "components/help_tips.h"
#include "components/page_painter.h"
#include "components/print_engine.h"
#include "help/help_access.h"
#include "windows/preview_layout.h"
#include "windows/tip_button.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

constexpr int WindowWidth = 4320;
constexpr int WindowHeight = 5235;
constexpr int ViewportSize = 3615;
constexpr double Zooms[4] = {1, 0.5, 0.25, 0.125};

struct Spot {
  int left, top, width, height;
};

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

PreviewWindow::PreviewWindow(PrintEngine& engine, QPrinter* printer, MessageService& messages, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_printer(printer), m_messages(messages) {
  setObjectName(QStringLiteral("vsview"));
  setWindowTitle(QStringLiteral("Print Preview"));
  setProperty("helpTopic", HelpTopicPreviewWindow);
  setFixedSize(Twips(this, WindowWidth), Twips(this, WindowHeight));

  const auto place = [this](QWidget* widget, Spot spot) {
    widget->setGeometry(PixelRect(this, spot.left, spot.top, spot.width, spot.height));
  };
  const auto button = [&](const char* name, const char* caption, const char* tip, Spot spot) {
    QPushButton* b = TipButton(this, name, caption, tip);
    place(b, spot);
    return b;
  };

  auto* zoomLabel = new QLabel(QStringLiteral("Zoom:"), this);
  zoomLabel->setObjectName(QStringLiteral("Label1"));
  place(zoomLabel, {120, 180, 615, 255});
  const char* zoomCaptions[4] = {"&Full", "1/&2", "1/&4", "1/&8"};
  const char* zoomTips[4] = {"Zoom to full page", "Zoom to 1/2 page", "Zoom to 1/4 page", "Zoom to 1/8 page"};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "zoom_btn_" + std::to_string(i);
    m_zoomButtons[i] = button(name.c_str(), zoomCaptions[i], zoomTips[i], {720 + 480 * i, 120, 480, 375});
    connect(m_zoomButtons[i], &QPushButton::clicked, this, [this, i] { Zoom(i); });
  }

  m_scroll = new QScrollBar(Qt::Horizontal, this);
  m_scroll->setObjectName(QStringLiteral("scroll"));
  SetTip(m_scroll, "Select page to view");
  place(m_scroll, {2760, 120, 1455, 255});
  connect(m_scroll, &QScrollBar::valueChanged, this, &PreviewWindow::ShowPage);

  m_pageLabel = new QLabel(this);
  m_pageLabel->setObjectName(QStringLiteral("page_lbl"));
  m_pageLabel->setAlignment(Qt::AlignCenter);
  place(m_pageLabel, {2760, 360, 1455, 255});

  m_viewport = new QScrollArea(this);
  m_viewport->setObjectName(QStringLiteral("vsViewPort1"));
  m_viewport->setWidgetResizable(false);
  place(m_viewport, {360, 600, ViewportSize, ViewportSize});
  m_canvas = new QWidget;
  m_canvas->setObjectName(QStringLiteral("canvas"));
  m_page = new PageView(engine, m_canvas);
  m_viewport->setWidget(m_canvas);

  m_printAll = button("btn_0", "&Print All", "Print all pages", {120, 4320, 960, 375});
  m_printPage = button("btn_2", "&Print Pa&ge", "Print this page", {1080, 4320, 1080, 375});
  m_copy = button("btn_3", "C&opy", "Copy page to clipboard as graphic", {2160, 4320, 1080, 375});
  m_cancel = button("btn_1", "&Cancel", "Return to main window", {3240, 4320, 975, 375});
  connect(m_printAll, &QPushButton::clicked, this, [this] { PrintCommand(PrintAllPages); });
  connect(m_printPage, &QPushButton::clicked, this, [this] { PrintCommand(PrintShownPage); });
  connect(m_copy, &QPushButton::clicked, this, &PreviewWindow::CopyPage);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* copiesLabel = new QLabel(QStringLiteral("&Number of Copies:"), this);
  copiesLabel->setObjectName(QStringLiteral("Label2"));
  copiesLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  place(copiesLabel, {840, 4800, 1935, 255});
  m_copies = new QLineEdit(QStringLiteral("1"), this);
  m_copies->setObjectName(QStringLiteral("Text1"));
  m_copies->setMaxLength(2);
  m_copies->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_copies));
  SetTip(m_copies, "Set number of copies to print");
  place(m_copies, {2880, 4800, 375, 285});
  copiesLabel->setBuddy(m_copies);

  // The orientation in force when the window opened, restored at close.
  m_origOrient = new QLabel(QString::number(engine.PageOrientation()), this);
  m_origOrient->setObjectName(QStringLiteral("orig_orient"));
  m_origOrient->hide();

  QWidget* order[] = {m_zoomButtons[0], m_zoomButtons[1], m_zoomButtons[2], m_zoomButtons[3], m_printAll,
                      m_printPage,      m_copy,           m_cancel,         m_scroll,          m_copies};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Activate();
}

void PreviewWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Activate();
}

void PreviewWindow::Activate() {
  BusyPointer busy;
  const int pages = std::max(1, m_engine.CurrentPage());
  {
    const QSignalBlocker quiet(m_scroll);
    m_scroll->setMaximum(pages);
    m_scroll->setMinimum(1);
    m_scroll->setPageStep(1);  // a thumb in proportion to one page of the listing
    m_scroll->setValue(1);
  }
  m_pageLabel->setText(QStringLiteral("Page 1 of %1").arg(pages));
  m_engine.SetShownPage(1);
  m_zoom = 1;
  LayOutPage();
  m_zoomButtons[0]->setFocus();
}

void PreviewWindow::LayOutPage() {
  BusyPointer busy;
  const int viewportWidth = ViewportSize;
  const int viewportHeight = ViewportSize;
  if (m_zoom == 1) {
    m_scale = FullPageScale(m_engine.PaperWidth(), m_engine.PaperHeight(), m_engine.PageOrientation() != 0,
                            viewportWidth, viewportHeight);
  }
  const PreviewPlacement p =
      PlacePreview(m_engine.PaperWidth(), m_engine.PaperHeight(), m_zoom, m_scale, viewportWidth, viewportHeight);
  m_canvas->resize(Twips(this, std::max(p.scrollWidth, p.left + p.width)), Twips(this, std::max(p.scrollHeight, p.top + p.height)));
  m_page->setGeometry(PixelRect(this, p.left, p.top, p.width, p.height));
  m_page->update();
}

void PreviewWindow::Zoom(int index) {
  m_zoom = Zooms[index];
  LayOutPage();
}

void PreviewWindow::ShowPage(int page) {
  m_engine.SetShownPage(page);
  m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(page).arg(m_scroll->maximum()));
  m_page->update();
}

void PreviewWindow::CopyPage() {
  BusyPointer busy;
  m_engine.DoCommand(CopyShownPage);
}

void PreviewWindow::PrintCommand(int command) {
  BusyPointer busy;
  m_engine.Settings().showAbortBox = true;
  if (m_copies->text().toInt() == 0) m_copies->setText(QStringLiteral("1"));
  const int copies = m_copies->text().toInt();
  // The printer makes the copies of one job.
  const int before = m_printer != nullptr ? m_printer->copyCount() : 1;
  if (m_printer != nullptr) m_printer->setCopyCount(copies);
  const int runs = m_printer != nullptr ? 1 : copies;
  for (int i = 0; i < runs; ++i) {
    m_engine.DoCommand(command);
    const int result = m_engine.ResultCode();
    if (result != 0 && result != ResultCancelled) {
      if (m_printer != nullptr) m_printer->setCopyCount(before);
      m_messages.Fail("Printing failed:\n" + m_engine.LastError().Message());
      reject();
      return;
    }
  }
  if (m_printer != nullptr) m_printer->setCopyCount(before);
}

void PreviewWindow::done(int result) {
  m_engine.SetPageOrientation(m_origOrient->text().toInt());
  QDialog::done(result);
}

}  // namespace lw
