#include "windows/help_window.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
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

}  // namespace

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
  return Show(file, QString::fromStdString(anchor));
}

Status HelpWindow::ShowContents(const std::string& file) { return Show(file, QString()); }

void HelpWindow::Close() { close(); }

void HelpWindow::PlaceBeside(const QWidget* asker) {
  if (asker == nullptr) return;
  // Frame rectangles: the window manager's frame of this window is known
  // once it has been on show; before that it is taken to be as thick as the
  // asker's.
  const QRect askerFrame = asker->frameGeometry();
  const QSize askerFrameExtra = askerFrame.size() - asker->size();
  const QSize frameExtra = m_shownOnce ? frameGeometry().size() - size() : askerFrameExtra;
  const QSize client = m_userSize.isValid() ? m_userSize : HelpWindowDefaultSize(this);
  QList<QRect> screens;
  qsizetype own = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen == asker->screen()) own = screens.size();
    screens.append(screen->availableGeometry());
  }
  const QRect placed = BesidePlacement(screens, own, askerFrame, client + frameExtra,
                                       HelpWindowMinimumSize(this) + frameExtra);
  m_placedSize = placed.size() - frameExtra;
  resize(m_placedSize);
  move(placed.topLeft());  // a window's position is that of its frame
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size while on show that the placement did not give it is the user's
  // (or the window manager's on the user's behalf).
  if (isVisible() && m_shownOnce && size() != m_placedSize) m_userSize = size();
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

Status HelpWindow::Show(const std::string& file, const QString& anchor) {
  const bool another = file != m_file || m_file.empty();
  if (another) {
    if (Status loaded = Load(file); !loaded) return loaded;
  }
  PlaceForRequest();
  show();
  m_shownOnce = true;
  QUrl url = m_browser->url();
  if (!anchor.isEmpty()) url.setFragment(anchor);
  m_browser->setSource(url, QTextDocument::HtmlResource);
  // History entries of another file would be read from disk behind our back.
  if (another) m_browser->clearHistory();
  raise();
  activateWindow();
  return {};
}

void HelpWindow::ShowContentsOfLoaded() {
  // The contents list is at the top of the document.
  if (!m_file.empty()) m_browser->setSource(m_browser->url(), QTextDocument::HtmlResource);
}

}  // namespace lw
