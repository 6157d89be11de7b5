#include "windows/help_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "windows/tip_button.h"

namespace lw {
namespace {

constexpr int DefaultWidth = 640;  // pixels at 96 dpi
constexpr int DefaultHeight = 720;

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

QRect BesideRect(const QRect& mainFrame, const QSize& size, const QRect& screen) {
  const QSize fitted = size.boundedTo(screen.size());
  const int screenRight = screen.x() + screen.width();  // exclusive
  const int screenBottom = screen.y() + screen.height();
  const int mainRight = mainFrame.x() + mainFrame.width();
  int left = 0;
  if (mainRight + fitted.width() <= screenRight) {
    left = mainRight;
  } else if (mainFrame.x() - fitted.width() >= screen.x()) {
    left = mainFrame.x() - fitted.width();
  } else if (screenRight - mainRight >= mainFrame.x() - screen.x()) {
    left = screenRight - fitted.width();  // over the main window, covering as little of it as can be
  } else {
    left = screen.x();
  }
  left = std::clamp(left, screen.x(), screenRight - fitted.width());
  const int top = std::clamp(mainFrame.y(), screen.y(), screenBottom - fitted.height());
  return {QPoint(left, top), fitted};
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
  resize(HelpWindowDefaultSize(this));
}

Status HelpWindow::ShowTopic(const std::string& file, const std::string& anchor) {
  return Show(file, QString::fromStdString(anchor));
}

Status HelpWindow::ShowContents(const std::string& file) { return Show(file, QString()); }

void HelpWindow::Close() { close(); }

void HelpWindow::PlaceBeside(const QWidget* mainWindow) {
  const QSize size = HelpWindowDefaultSize(this);
  const QScreen* screen = mainWindow->screen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
  const QRect placed = BesideRect(mainWindow->frameGeometry(), size, available);
  resize(placed.size());
  move(placed.topLeft());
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
  show();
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
