// The help document and the help window that shows it: every topic the
// program asks for has its anchor, every link inside the document has a
// target, and the window loads, scrolls to, reuses and closes as HelpAccess
// expects.

#include "windows/help_window.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "help/help_access.h"
#include "support/temp_dir.h"

// Readable QRects in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace lw {
namespace {

using testing::ReadBytes;
using testing::TempDir;

const std::string HelpDocument = LW_HELP_DOCUMENT;

QString DocumentText() { return QString::fromStdString(ReadBytes(HelpDocument)); }

std::set<QString> Captures(const QString& text, const char* pattern) {
  std::set<QString> found;
  const QRegularExpression re(QString::fromUtf8(pattern));
  for (auto it = re.globalMatch(text); it.hasNext();) found.insert(it.next().captured(1));
  return found;
}

// The topic numbers as help_access.h declares them, so a topic added there
// without a page here is caught.
std::vector<int> DeclaredTopics() {
  const QString header = QString::fromStdString(ReadBytes(LW_HELP_TOPICS_HEADER));
  std::vector<int> topics;
  for (const QString& number : Captures(header, R"re(constexpr int HelpTopic\w+ = (\d+);)re")) {
    topics.push_back(number.toInt());
  }
  return topics;
}

TEST(HelpDocument, HasAnAnchorForEveryTopicAndATargetForEveryLink) {
  const QString text = DocumentText();
  ASSERT_FALSE(text.isEmpty()) << HelpDocument;
  const std::set<QString> names = Captures(text, R"re(<a name="([^"]+)" id="\1">)re");

  const std::vector<int> topics = DeclaredTopics();
  EXPECT_EQ(topics.size(), 11u);
  for (int topic : topics) {
    EXPECT_TRUE(names.count(QString::fromStdString(TopicAnchor(topic)))) << "no anchor for topic " << topic;
  }
  EXPECT_TRUE(names.count(QStringLiteral("contents")));

  const std::set<QString> links = Captures(text, R"re(href="#([^"]*)")re");
  EXPECT_FALSE(links.empty());
  for (const QString& link : links) EXPECT_TRUE(names.count(link)) << "no target for #" << link.toStdString();
  // Every page can be reached from the contents.
  for (const QString& name : names) EXPECT_TRUE(name == u"contents" || links.count(name)) << name.toStdString();
}

TEST(HelpDocument, IsSelfContained) {
  const QString text = DocumentText();
  for (const char* outside : {"<script", "<link", "<img", "<iframe", "<object", "src=", "@import", "url("}) {
    EXPECT_FALSE(text.contains(QString::fromUtf8(outside), Qt::CaseInsensitive)) << outside;
  }
}

TEST(HelpPlacement, BesideTheMainWindowWhereItFits) {
  const QRect screen(0, 0, 1280, 1024);
  const QSize size(640, 720);
  struct Case {
    const char* name;
    QRect main;
    QRect expected;
  } const cases[] = {
      {"right of it", {100, 50, 500, 400}, {600, 50, 640, 720}},
      {"left of it when the right is too narrow", {700, 50, 600, 400}, {60, 50, 640, 720}},
      {"over it, on the side with more room", {300, 50, 700, 400}, {0, 50, 640, 720}},
      {"over it, at the right edge", {250, 50, 700, 400}, {640, 50, 640, 720}},
      {"moved up to stay on the screen", {100, 600, 500, 400}, {600, 304, 640, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BesideRect(c.main, size, screen), c.expected);
  }
  // A window larger than the screen is made to fit, on a screen not at 0, 0.
  EXPECT_EQ(BesideRect({1300, 10, 300, 200}, size, {1280, 0, 600, 500}), QRect(1280, 0, 600, 500));
}

class HelpWindowTest : public ::testing::Test {
 protected:
  HelpWindowTest() : file(dir / "kavro.html") { dir.Write("kavro.html", ReadBytes(HelpDocument)); }

  QTextBrowser* Browser() {
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("help_browser"));
    EXPECT_NE(browser, nullptr);
    return browser;
  }
  QPushButton* Button(const char* name) {
    auto* button = window.findChild<QPushButton*>(QString::fromUtf8(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
  }

  // AnchorTop: the top of the block holding the anchor, in document pixels.
  int AnchorTop(const QString& anchor) {
    QTextDocument* document = Browser()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().anchorNames().contains(anchor)) {
          return qRound(document->documentLayout()->blockBoundingRect(block).top());
        }
      }
    }
    ADD_FAILURE() << "no anchor " << anchor.toStdString();
    return -1;
  }

  // ExpectShown: the anchor's block is at the top of the view (or the view
  // is scrolled as far as it goes).
  void ExpectShown(const QString& anchor) {
    QTextBrowser* browser = Browser();
    const int top = AnchorTop(anchor);
    const int scrolled = browser->verticalScrollBar()->value();
    EXPECT_EQ(browser->source().fragment(), anchor);
    EXPECT_GT(top, 0);
    if (scrolled < browser->verticalScrollBar()->maximum()) {
      EXPECT_NEAR(scrolled, top, 2) << anchor.toStdString();
    } else {
      EXPECT_LE(scrolled, top);
    }
  }

  TempDir dir;
  std::string file;
  HelpWindow window;
};

TEST_F(HelpWindowTest, IsATopLevelWindowWithItsCaptionAndTopic) {
  EXPECT_EQ(window.objectName(), u"help_window");
  EXPECT_TRUE(window.isWindow());
  EXPECT_EQ(window.parentWidget(), nullptr);
  EXPECT_EQ(window.windowTitle(), u"Linewright Help");
  EXPECT_EQ(window.property("helpTopic").toInt(), HelpTopicHelpMenu);
  EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
  EXPECT_TRUE(Browser()->openExternalLinks());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(HelpWindowTest, ShowTopicScrollsToItsAnchorAndContentsToTheTop) {
  ASSERT_TRUE(window.ShowTopic(file, "topic-4333").ok());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(Browser()->source().toLocalFile(), QString::fromStdString(file));
  ExpectShown(QStringLiteral("topic-4333"));

  ASSERT_TRUE(window.ShowTopic(file, "topic-40").ok());
  ExpectShown(QStringLiteral("topic-40"));

  ASSERT_TRUE(window.ShowContents(file).ok());
  EXPECT_EQ(Browser()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(Browser()->source().fragment().isEmpty());

  // A topic the document lacks shows its beginning, not the page before.
  ASSERT_TRUE(window.ShowTopic(file, "topic-4333").ok());
  ASSERT_TRUE(window.ShowTopic(file, "topic-9999").ok());
  EXPECT_EQ(Browser()->verticalScrollBar()->value(), 0);
}

TEST_F(HelpWindowTest, ContentsBackAndForwardFollowTheLinks) {
  ASSERT_TRUE(window.ShowContents(file).ok());
  EXPECT_FALSE(Button("back_btn")->isEnabled());
  EXPECT_FALSE(Button("forward_btn")->isEnabled());

  // A link inside the document, as a click on it follows it.
  Browser()->setSource(QUrl(QStringLiteral("#topic-4353")));
  ExpectShown(QStringLiteral("topic-4353"));
  EXPECT_EQ(window.loadedFile(), file);

  ASSERT_TRUE(Button("back_btn")->isEnabled());
  QTest::mouseClick(Button("back_btn"), Qt::LeftButton);
  EXPECT_EQ(Browser()->verticalScrollBar()->value(), 0);
  ASSERT_TRUE(Button("forward_btn")->isEnabled());
  QTest::mouseClick(Button("forward_btn"), Qt::LeftButton);
  ExpectShown(QStringLiteral("topic-4353"));

  QTest::mouseClick(Button("contents_btn"), Qt::LeftButton);
  EXPECT_EQ(Browser()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(Browser()->toPlainText().contains(u"The progress window"));
}

TEST_F(HelpWindowTest, FileThatCannotBeOpenedIsAnErrorAndShowsNothing) {
  const std::string missing = dir / "gone.html";
  const Status shown = window.ShowTopic(missing, "topic-40");
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(shown.error().what, "cannot open help file");
  EXPECT_EQ(shown.error().path, missing);
  EXPECT_EQ(shown.error().reason, "No such file or directory");
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.loadedFile().empty());

  EXPECT_FALSE(window.ShowContents(dir.path()).ok());  // a directory
  EXPECT_FALSE(window.isVisible());
}

TEST_F(HelpWindowTest, LoadsAFileOnceAndAgainOnlyForAnotherPath) {
  ASSERT_TRUE(window.ShowTopic(file, "topic-40").ok());
  const QString first = Browser()->toPlainText();

  dir.Write("kavro.html", "<html><body><p>changed</p></body></html>");
  ASSERT_TRUE(window.ShowTopic(file, "topic-230").ok());
  EXPECT_EQ(Browser()->toPlainText(), first);
  ExpectShown(QStringLiteral("topic-230"));

  dir.Write("other.html", "<html><body><p>other help</p></body></html>");
  ASSERT_TRUE(window.ShowContents(dir / "other.html").ok());
  EXPECT_EQ(Browser()->toPlainText(), u"other help");
  EXPECT_FALSE(Button("back_btn")->isEnabled());  // the other file's history is gone
}

TEST_F(HelpWindowTest, CloseHidesAndShowingAgainReusesTheOneWindow) {
  ASSERT_TRUE(window.ShowTopic(file, "topic-4343").ok());
  QTextBrowser* browser = Browser();
  window.Close();
  EXPECT_FALSE(window.isVisible());
  window.Close();  // closing a closed window does nothing
  EXPECT_FALSE(window.isVisible());

  ASSERT_TRUE(window.ShowTopic(file, "topic-4333").ok());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(Browser(), browser);
  ExpectShown(QStringLiteral("topic-4333"));
  int helpWindows = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) helpWindows += top->objectName() == u"help_window" ? 1 : 0;
  EXPECT_EQ(helpWindows, 1);
}

TEST_F(HelpWindowTest, HelpAccessShowsTopicsThroughTheWindowAndQuitCloses) {
  HelpAccess help;
  help.HelpInit(&window, dir.path());
  ASSERT_TRUE(help.HelpContext(HelpTopicFontPicker).ok());
  EXPECT_TRUE(window.isVisible());
  ExpectShown(QStringLiteral("topic-4353"));
  ASSERT_TRUE(help.HelpContents().ok());
  EXPECT_EQ(Browser()->verticalScrollBar()->value(), 0);
  help.HelpQuit();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(HelpWindowTest, PlaceBesideKeepsTheDefaultSizeOnTheScreen) {
  QWidget main;
  main.resize(400, 300);
  main.move(0, 0);
  main.show();
  window.PlaceBeside(&main);
  const QSize expected = HelpWindowDefaultSize(&window).boundedTo(main.screen()->availableGeometry().size());
  EXPECT_EQ(window.size(), expected);
  EXPECT_TRUE(main.screen()->availableGeometry().contains(QRect(window.pos(), window.size())));
}

}  // namespace
}  // namespace lw
