#include "windows/help_window.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "windows/tip_button.h"
#include "windows/window_geometry.h"

namespace lw {
namespace {

constexpr int DefaultWidth = 640;  // pixels at 96 dpi
constexpr int DefaultHeight = 720;
constexpr int MinimumWidth = 400;  // narrowed to fit beside the asking window
constexpr int MinimumHeight = 360;
constexpr int BesideGapTwips = 120;  // a gap as a window manager leaves is still beside
// How long after showing itself without activation the window gives an
// activation it gets back to the window that had it (the platform's, not
// the user's, doing).
constexpr int GiveBackMs = 250;

// FrameMargins: how far widget's frame (the window manager's, once it has
// framed the window) reaches beyond it on each side.
QMargins FrameMargins(const QWidget* widget) {
  const QRect inner = widget->geometry();
  const QRect outer = widget->frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

QSize Extra(const QMargins& margins) {
  return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

// Mixed: the colour halfway between a and b.
QColor Mixed(const QColor& a, const QColor& b) {
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

}  // namespace

QString HelpStyleSheet(const QPalette& palette) {
  const auto name = [&palette](QPalette::ColorRole role) { return palette.color(QPalette::Active, role).name(); };
  const QString heading =
      Mixed(palette.color(QPalette::Active, QPalette::Text), palette.color(QPalette::Active, QPalette::Link)).name();
  return QStringLiteral(
             "body { color: %1; background-color: %2; }\n"
             "a { color: %3; }\n"
             "h1, h2, h3 { color: %4; }\n"
             "pre, th { color: %1; background-color: %5; }\n"
             "table { border-color: %6; }\n"
             "p.note { color: %7; background-color: %8; }\n")
      .arg(name(QPalette::Text), name(QPalette::Base), name(QPalette::Link), heading, name(QPalette::AlternateBase),
           name(QPalette::Mid), name(QPalette::ToolTipText), name(QPalette::ToolTipBase));
}

QList<QRect> WindowControls(const QWidget* window) {
  QList<QRect> controls;
  if (window == nullptr) return controls;
  const auto isControl = [](const QWidget* w) {
    return w->focusPolicy() != Qt::NoFocus || qobject_cast<const QLabel*>(w) != nullptr;
  };
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(window) || !isControl(w)) continue;
    // The parts of a control (a list's view, the page in the page view) are
    // in it already.
    bool part = false;
    for (const QWidget* up = w->parentWidget(); up != nullptr && up != window && !part; up = up->parentWidget()) {
      part = !up->isWindow() && up->focusPolicy() != Qt::NoFocus;
    }
    if (!part) controls.append(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
  }
  return controls;
}

// Browser serves the help document from the text the window has read, so the
// file is read once per path, by the window, which can report why it cannot.
class HelpWindow::Browser : public QTextBrowser {
 public:
  explicit Browser(QWidget* parent) : QTextBrowser(parent) {}

  void SetDocument(const QUrl& url, QString html) {
    m_url = url;
    m_html = std::move(html);
  }
  const QUrl& url() const { return m_url; }

  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::HtmlResource && name.adjusted(QUrl::RemoveFragment) == m_url) return m_html;
    return QTextBrowser::loadResource(type, name);
  }

 private:
  QUrl m_url;  // without fragment
  QString m_html;
};

QSize HelpWindowDefaultSize(const QWidget* widget) {
  return {DefaultWidth * widget->logicalDpiX() / 96, DefaultHeight * widget->logicalDpiY() / 96};
}

bool Beside(const QRect& window, const QRect& asker, int gap) {
  if (window.intersects(asker)) return false;
  const int dx = std::max({0, window.left() - asker.right() - 1, asker.left() - window.right() - 1});
  const int dy = std::max({0, window.top() - asker.bottom() - 1, asker.top() - window.bottom() - 1});
  return std::max(dx, dy) <= gap && std::min(dx, dy) == 0;
}

QSize HelpWindowMinimumSize(const QWidget* widget) {
  return {MinimumWidth * widget->logicalDpiX() / 96, MinimumHeight * widget->logicalDpiY() / 96};
}

QWidget* AskingWindow(QWidget* widget) {
  QWidget* window = widget != nullptr ? widget->window() : nullptr;
  for (int hops = 0; window != nullptr && hops < 8; ++hops) {
    const Qt::WindowType type = window->windowType();
    if ((type != Qt::Popup && type != Qt::ToolTip) || window->parentWidget() == nullptr) break;
    window = window->parentWidget()->window();
  }
  return window;
}

HelpWindow::HelpWindow() : QWidget(nullptr) {
  setObjectName(QStringLiteral("help_window"));
  setWindowTitle(QStringLiteral("Linewright Help"));
  setProperty("helpTopic", HelpTopicHelpMenu);
  // Help stays beside the program but never keeps it running on its own.
  setAttribute(Qt::WA_QuitOnClose, false);

  m_contents = TipButton(this, "contents_btn", "&Contents", "Show the list of help topics");
  m_back = TipButton(this, "back_btn", "&Back", "Go back to the page shown before");
  m_forward = TipButton(this, "forward_btn", "F&orward", "Go forward again");
  auto* close = TipButton(this, "help_close_btn", "C&lose", "Close the help window");
  m_back->setEnabled(false);
  m_forward->setEnabled(false);

  m_browser = new Browser(this);
  m_browser->setObjectName(QStringLiteral("help_browser"));
  m_browser->setOpenLinks(true);
  m_browser->setOpenExternalLinks(true);
  m_browser->document()->setDefaultStyleSheet(HelpStyleSheet(palette()));

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  buttons->addWidget(m_contents);
  buttons->addWidget(m_back);
  buttons->addWidget(m_forward);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addLayout(buttons);
  layout->addWidget(m_browser, 1);

  connect(m_contents, &QPushButton::clicked, this, &HelpWindow::ShowContentsOfLoaded);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Esc and the system's close keys close the window too.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
  connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);

  setTabOrder(m_contents, m_back);
  setTabOrder(m_back, m_forward);
  setTabOrder(m_forward, close);
  setTabOrder(close, m_browser);
  m_placedSize = HelpWindowDefaultSize(this);
  resize(m_placedSize);
}

Status HelpWindow::ShowTopic(const std::string& file, const std::string& anchor) {
  return Show(file, QString::fromStdString(anchor), false);
}

Status HelpWindow::ShowContents(const std::string& file) { return Show(file, QString(), true); }

void HelpWindow::Close() { close(); }

void HelpWindow::PlaceBeside(const QWidget* asker) {
  if (asker == nullptr) return;
  // Frame rectangles: the window manager's frame of this window is known
  // once it has been framed; before that it is taken to be as thick as the
  // asker's. The window is then placed by its own (client) rectangle, which
  // every window manager keeps where it is put.
  const QRect askerFrame = asker->frameGeometry();
  const QMargins known = m_framed ? FrameMargins(this) : FrameMargins(asker);
  // At a fractional scale the frame, whole pixels of the screen, is known
  // only to the nearest device-independent pixel: a pixel more on each side
  // keeps all of it on the screen.
  const qreal ratio = devicePixelRatioF();
  const QMargins frame = known.isNull() || ratio == std::floor(ratio) ? known : known + QMargins(1, 1, 1, 1);
  const QSize frameExtra = Extra(frame);
  const QSize client = m_userSize.isValid() ? m_userSize : HelpWindowDefaultSize(this);
  QList<QRect> screens;
  qsizetype own = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen == asker->screen()) own = screens.size();
    screens.append(screen->availableGeometry());
  }
  const QRect placed = BesidePlacement(screens, own, askerFrame, client + frameExtra,
                                       HelpWindowMinimumSize(this) + frameExtra, WindowControls(asker));
  m_placedSize = placed.size() - frameExtra;
  m_placedFor = asker;
  m_placedClient = QRect(placed.topLeft() + QPoint(frame.left(), frame.top()), m_placedSize);
  m_placedMargins = known;
  setGeometry(m_placedClient);
}

bool HelpWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && m_giveBackTo != nullptr) {
    QWidget* back = m_giveBackTo;
    m_giveBackTo = nullptr;
    if (back->isVisible() && back->isEnabled()) back->activateWindow();
  }
  const bool handled = QWidget::event(event);
  if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible()) CheckFrame();
  return handled;
}

void HelpWindow::CheckFrame() {
  // A window manager frames a window after it is shown, and may put the
  // frame rather than the window where the window was asked to go. Once
  // framed, a window whose frame is not where the placement meant it (or
  // is not as thick as it was taken to be) is placed again, once, with the
  // frame it has, so that the whole frame is on the screen beside the asker.
  const QMargins frame = FrameMargins(this);
  if (frame.isNull()) return;  // not framed (yet)
  m_framed = true;
  const QWidget* asker = m_placedFor;
  m_placedFor = nullptr;
  if (asker == nullptr || !asker->isVisible() || (geometry() == m_placedClient && frame == m_placedMargins)) return;
  PlaceBeside(asker);
  m_placedFor = nullptr;  // once
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size while on show that the placement did not give it is the user's
  // (or the window manager's on the user's behalf).
  if (isVisible() && m_shownOnce && size() != m_placedSize) m_userSize = size();
}

void HelpWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) FollowPalette();
}

void HelpWindow::FollowPalette() {
  const QString sheet = HelpStyleSheet(palette());
  if (m_browser->document()->defaultStyleSheet() == sheet) return;
  m_browser->document()->setDefaultStyleSheet(sheet);
  // The page on show is laid out again in the new colours (only a page of
  // the loaded document: another would be read from disk).
  if (!m_file.empty() && m_browser->source().adjusted(QUrl::RemoveFragment) == m_browser->url()) m_browser->reload();
}

void HelpWindow::SetAsker(QWidget* asker) { m_asker = asker; }

void HelpWindow::PlaceForRequest() {
  QWidget* asker = m_asker != nullptr ? m_asker.data() : AskingWindow(QApplication::activeWindow());
  m_asker = nullptr;
  if (asker == nullptr || asker == this || !asker->isVisible()) return;
  if (isVisible() && Beside(frameGeometry(), asker->frameGeometry(), Twips(this, BesideGapTwips))) return;
  PlaceBeside(asker);
}

Status HelpWindow::Load(const std::string& file) {
  QFile in(QFile::decodeName(QByteArray::fromStdString(file)));
  if (!in.open(QIODevice::ReadOnly)) return Error{"cannot open help file", file, in.errorString().toStdString()};
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) return Error{"cannot open help file", file, in.errorString().toStdString()};
  const QUrl url = QUrl::fromLocalFile(QFileInfo(in.fileName()).absoluteFilePath());
  m_browser->SetDocument(url, QString::fromUtf8(bytes));
  m_file = file;
  return {};
}

Status HelpWindow::Show(const std::string& file, const QString& anchor, bool activate) {
  const bool another = file != m_file || m_file.empty();
  if (another) {
    if (Status loaded = Load(file); !loaded) return loaded;
  }
  QWidget* active = QApplication::activeWindow();
  PlaceForRequest();
  setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  show();
  m_shownOnce = true;
  QUrl url = m_browser->url();
  if (!anchor.isEmpty()) url.setFragment(anchor);
  m_browser->setSource(url, QTextDocument::HtmlResource);
  // History entries of another file would be read from disk behind our back.
  if (another) m_browser->clearHistory();
  raise();
  if (activate) {
    m_giveBackTo = nullptr;
    activateWindow();
  } else if (active != nullptr && active != this) {
    // A platform that activates what is shown all the same: the window gives
    // the activation back when it comes, soon after.
    if (QApplication::activeWindow() != active) active->activateWindow();
    m_giveBackTo = active;
    QTimer::singleShot(GiveBackMs, this, [this] { m_giveBackTo = nullptr; });
  }
  return {};
}

void HelpWindow::ShowContentsOfLoaded() {
  // The contents list is at the top of the document.
  if (!m_file.empty()) m_browser->setSource(m_browser->url(), QTextDocument::HtmlResource);
}

}  // namespace lw
