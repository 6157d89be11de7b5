// The help document and the help window that shows it: every topic the
// program asks for has its anchor, every link inside the document has a
// target, and the window loads, scrolls to, reuses and closes as HelpAccess
// expects.

#include "windows/help_window.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTextLayout>
#include <QTextList>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "components/layout_engine.h"
#include "help/help_access.h"
#include "mainfrm/help_key.h"
#include "support/fake_print_parts.h"
#include "support/recording_messages.h"
#include "windows/font_picker.h"
#include "windows/preview_window.h"
#include "windows/window_geometry.h"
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
  EXPECT_EQ(topics.size(), 12u);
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

// BesidePlacement's table: a 640 x 720 window (at least 400 x 360) beside
// the asking window's frame.
TEST(HelpPlacement, BesideTheAskingWindowOnTheSideWithRoom) {
  const QRect screen(0, 0, 1280, 1024);
  const QRect wide(0, 0, 1920, 1080);
  const QSize size(640, 720);
  const QSize least(400, 360);
  struct Case {
    const char* name;
    QRect screen;
    QRect asker;
    QRect expected;
  } const cases[] = {
      {"room right: to the right, tops level", screen, {100, 50, 500, 400}, {600, 50, 640, 720}},
      {"room right on a wide screen", wide, {200, 100, 900, 700}, {1100, 100, 640, 720}},
      {"moved up to stay on the screen", screen, {100, 600, 500, 400}, {600, 304, 640, 720}},
      {"room left only: to the left", screen, {700, 50, 560, 400}, {60, 50, 640, 720}},
      {"the asker partly off the screen's right", screen, {1000, 100, 600, 400}, {360, 100, 640, 720}},
      {"room below only: below, left edges level", screen, {100, 0, 1100, 250}, {100, 250, 640, 720}},
      {"room above only: above", screen, {100, 780, 1100, 244}, {100, 60, 640, 720}},
      {"room for a narrower one: narrowed to the right", screen, {0, 0, 800, 600}, {800, 0, 480, 720}},
      {"narrowed on the side keeping the most", screen, {500, 0, 380, 1024}, {0, 0, 500, 720}},
      {"lowered below when the sides are too narrow", screen, {0, 0, 1280, 600}, {0, 600, 640, 424}},
      // No room at all: the least of the window over the asker, narrowed or
      // lowered to the least size when that covers less of it.
      {"no room at all: the least overlap", screen, {100, 100, 1000, 800}, {880, 304, 400, 720}},
      {"the main window centred, 720 x 527", screen, {280, 248, 720, 527}, {640, 664, 640, 360}},
      {"a maximized asker: at the right edge", screen, {0, 0, 1280, 1024}, {640, 0, 640, 720}},
      {"a screen not at 0, 0 and smaller than the window", {1280, 0, 600, 500}, {1300, 10, 300, 200},
       {1280, 140, 600, 360}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = BesidePlacement(c.screen, c.asker, size, least);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(c.screen.contains(placed));
  }
  // Wherever there is room for both, the two never overlap.
  for (int x = 0; x <= 1280 - 400; x += 40) {
    for (int w : {200, 400, 600}) {
      const QRect asker(x, 80, w, 500);
      if (x + w > 1280) continue;
      SCOPED_TRACE(x);
      const QRect placed = BesidePlacement(screen, asker, size, least);
      EXPECT_FALSE(placed.intersects(asker)) << w;
      EXPECT_TRUE(screen.contains(placed));
    }
  }
}

TEST(HelpPlacement, OnAnotherScreenWhenTheAskersHasNoRoom) {
  const QList<QRect> screens{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
  const QSize size(640, 720);
  const QSize least(400, 360);
  // Room on the asker's own screen: there, though the other has more.
  EXPECT_EQ(BesidePlacement(screens, 0, {100, 50, 500, 400}, size, least), QRect(600, 50, 640, 720));
  // A maximized asker: on the screen next to it, against the near edge.
  EXPECT_EQ(BesidePlacement(screens, 0, {0, 0, 1280, 1024}, size, least), QRect(1280, 0, 640, 720));
  EXPECT_EQ(BesidePlacement(screens, 1, {1280, 0, 1920, 1080}, size, least), QRect(640, 0, 640, 720));
  // The asker's screen by the most of it when none is named.
  EXPECT_EQ(BesidePlacement(screens, -1, {1300, 0, 1900, 1080}, size, least), QRect(640, 0, 640, 720));
  // One screen only, no room: the least overlap on it.
  EXPECT_EQ(BesidePlacement(QList<QRect>{screens[0]}, 0, {0, 0, 1280, 1024}, size, least), QRect(640, 0, 640, 720));
}

// FreeOf: some place on screen for a window of size covers none of
// controls (tried every 2 pixels).
bool FreeOf(const QRect& screen, const QSize& size, const QList<QRect>& controls) {
  for (int y = screen.top(); y + size.height() <= screen.bottom() + 1; y += 2) {
    for (int x = screen.left(); x + size.width() <= screen.right() + 1; x += 2) {
      const QRect at(QPoint(x, y), size);
      if (std::none_of(controls.begin(), controls.end(), [&](const QRect& c) { return at.intersects(c); })) return true;
    }
  }
  return false;
}

// The help placement table: the help window asked from the main window, the
// progress window and the preview as they open on screens of 1920 x 1080,
// 1366 x 768 and 1280 x 1024 pixels at scales 1, 1.5 and 2 (placement works
// in device-independent pixels: a screen at scale 2 is half as many of
// them). Frames as a window manager's (openbox's) are round every window.
// The help window is always wholly on the screen; beside the asker, over
// none of it, wherever the screen has room for its least size there; else
// over none of the asker's buttons where a window of its least size could
// miss them all.
TEST(HelpPlacement, TableOfScreensScalesAndAskingWindows) {
  const QMargins frame(1, 20, 1, 5);  // left, top (title bar), right, bottom
  const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
  const auto framed = [&](const QRect& client) { return client.marginsAdded(frame); };
  const auto centred = [](QSize size, const QRect& over, const QRect& within) {
    size = size.boundedTo(within.size());
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over.center());
    r.moveLeft(std::clamp(r.left(), within.left(), within.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), within.top(), within.bottom() + 1 - r.height()));
    return r;
  };
  const QSize help = QSize(640, 720) + frameExtra;
  const QSize least = QSize(400, 360) + frameExtra;

  test::FakeMeasurer measurer;
  test::RecordingOutput output;
  LayoutEngine engine(measurer, output, nullptr);
  engine.Settings().preview = true;
  engine.StartDoc();
  engine.Paragraph("line");
  engine.EndDoc();
  testing::RecordingMessages messages;

  struct Screen {
    int width, height;
  } const screens[] = {{1920, 1080}, {1366, 768}, {1280, 1024}};
  int besideRows = 0;
  int freeRows = 0;
  for (const Screen& physical : screens) {
    for (double scale : {1.0, 1.5, 2.0}) {
      const QRect available(0, 0, static_cast<int>(physical.width / scale), static_cast<int>(physical.height / scale));
      const QRect inner = available.marginsRemoved(frame);  // where a client may be with its frame on the screen
      // The main window centred on the screen, the others over it.
      const QRect mainClient = centred(QSize(720, 527), available, inner);
      const QRect progressClient = centred(QSize(260, 225), mainClient, inner);
      PreviewWindow preview(engine, nullptr, messages);
      const QRect previewClient = centred(preview.OpeningSize(available.size() - frameExtra), mainClient, inner);
      preview.setGeometry(previewClient);
      const QList<QRect> previewControls = WindowControls(&preview);
      QList<QRect> previewButtons;
      for (const QPushButton* button : preview.findChildren<QPushButton*>()) {
        previewButtons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
      }
      ASSERT_EQ(previewButtons.size(), 8);
      // The progress window: its log above its two buttons.
      const QList<QRect> progressControls = {
          {progressClient.x() + 8, progressClient.y() + 8, progressClient.width() - 16, progressClient.height() - 56},
          {progressClient.x() + 40, progressClient.bottom() - 36, 80, 28},
          {progressClient.right() - 120, progressClient.bottom() - 36, 80, 28}};
      struct Asker {
        const char* name;
        QRect frame;
        QList<QRect> controls;
        QList<QRect> avoided;  // never covered when there is no room beside it
      } const askers[] = {
          {"main window", framed(mainClient), {}, {}},
          {"progress window", framed(progressClient), progressControls, progressControls.mid(1)},
          {"preview", framed(previewClient), previewControls, previewButtons},
      };
      for (const Asker& asker : askers) {
        SCOPED_TRACE(::testing::Message() << physical.width << "x" << physical.height << " at " << scale << ", "
                                        << asker.name);
        const QRect placed = BesidePlacement(QList<QRect>{available}, 0, asker.frame, help, least, asker.controls);
        EXPECT_TRUE(available.contains(placed)) << "placed " << ::testing::PrintToString(placed);
        EXPECT_GE(placed.width(), std::min(least.width(), available.width()));
        EXPECT_GE(placed.height(), std::min(least.height(), available.height()));
        const bool room = available.right() - asker.frame.right() >= least.width() ||
                          asker.frame.left() - available.left() >= least.width() ||
                          available.bottom() - asker.frame.bottom() >= least.height() ||
                          asker.frame.top() - available.top() >= least.height();
        if (room) {
          ++besideRows;
          EXPECT_TRUE(Beside(placed, asker.frame, 0)) << "placed " << ::testing::PrintToString(placed);
        } else if (FreeOf(available, least, asker.avoided)) {
          ++freeRows;
          // Where a window of the least size could lie on the screen over
          // none of them, it lies over none of them.
          for (const QRect& control : asker.avoided) {
            EXPECT_FALSE(placed.intersects(control)) << "over the control at " << ::testing::PrintToString(control)
                                                     << ", placed " << ::testing::PrintToString(placed);
          }
        }
      }
    }
  }
  // The table has rows of both kinds.
  EXPECT_GE(besideRows, 3);
  EXPECT_GE(freeRows, 3);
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

TEST_F(HelpWindowTest, PlaceBesideKeepsTheWindowOnTheScreenBesideTheAsker) {
  QWidget main;
  main.resize(200, 150);
  main.move(0, 0);
  main.show();
  window.PlaceBeside(&main);
  const QRect available = main.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window.frameGeometry()));
  EXPECT_FALSE(window.frameGeometry().intersects(main.frameGeometry()));
  EXPECT_LE(window.width(), HelpWindowDefaultSize(&window).width());
  EXPECT_GE(window.width(), std::min(HelpWindowMinimumSize(&window).width(), available.width() - 200));
}

// ExpectBeside: the help window is on show, on the screen, next to asker and
// over none of it.
void ExpectBeside(const HelpWindow& help, const QWidget& asker) {
  const QRect placed = help.frameGeometry();
  const QRect by = asker.frameGeometry();
  EXPECT_TRUE(help.isVisible());
  EXPECT_FALSE(placed.intersects(by)) << "over the asking window";
  EXPECT_TRUE(asker.screen()->availableGeometry().contains(placed));
  const bool touches = placed.left() == by.right() + 1 || placed.right() + 1 == by.left() ||
                       placed.top() == by.bottom() + 1 || placed.bottom() + 1 == by.top();
  EXPECT_TRUE(touches) << "not next to it: " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " by " << by.x() << "," << by.y() << " " << by.width() << "x" << by.height() << " screen " << asker.screen()->availableGeometry().width() << "x" << asker.screen()->availableGeometry().height();
}

// F1 in a window, and the Help menu, open the help window beside the window
// asked from: the main window, the preview, the progress window, the font
// picker, whichever it is.
TEST_F(HelpWindowTest, F1AndTheMenuOpenItBesideTheWindowAskedFrom) {
  HelpAccess help;
  help.HelpInit(&window, dir.path());
  testing::RecordingMessages messages;
  HelpKey key(help, messages, &window);

  QWidget main;
  main.setProperty("helpTopic", HelpTopicMainWindow);
  auto* mainField = new QLineEdit(&main);
  main.setGeometry(40, 40, 220, 200);
  QWidget preview(&main, Qt::Window);  // a top-level child, as the preview is
  preview.setProperty("helpTopic", HelpTopicPreviewWindow);
  auto* previewField = new QLineEdit(&preview);
  preview.setGeometry(420, 60, 300, 220);
  FontPicker picker(&main);
  picker.SetTempName(QStringLiteral("Liberation Mono"));
  main.show();
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));

  // F1 in the preview: beside the preview (left of it: no room right).
  QTest::keyClick(previewField, Qt::Key_F1);
  ASSERT_TRUE(messages.failures.empty()) << messages.failures[0];
  ExpectShown(QStringLiteral("topic-4333"));
  ExpectBeside(window, preview);
  EXPECT_LT(window.frameGeometry().left(), preview.frameGeometry().left());

  // F1 in the main window, which the help window now covers: beside it.
  QTest::keyClick(mainField, Qt::Key_F1);
  ExpectShown(QStringLiteral("topic-40"));
  ExpectBeside(window, main);

  // On show beside the asker already: left where it is.
  const QRect before = window.frameGeometry();
  QTest::keyClick(mainField, Qt::Key_F1);
  EXPECT_EQ(window.frameGeometry(), before);

  // F1 in the font picker's list, over the main window.
  PlaceOver(&picker, &main);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  QTest::keyClick(picker.findChild<QWidget*>(QStringLiteral("name_list")), Qt::Key_F1);
  ExpectShown(QStringLiteral("topic-4353"));
  ExpectBeside(window, picker);
  picker.hide();

  // F1 in the help window itself leaves it where it is.
  const QRect own = window.frameGeometry();
  QTest::keyClick(Browser(), Qt::Key_F1);
  EXPECT_EQ(window.frameGeometry(), own);

  // The Help menu: beside the active window.
  window.Close();
  preview.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &preview; }));
  ASSERT_TRUE(help.HelpContents().ok());
  ExpectBeside(window, preview);
}

// F1 shows the topic without taking the keyboard focus from the window it
// was pressed in; the Help menu's contents go to the help window.
TEST_F(HelpWindowTest, F1LeavesTheFocusWhereItWasAndTheMenuTakesItToHelp) {
  HelpAccess help;
  help.HelpInit(&window, dir.path());
  testing::RecordingMessages messages;
  HelpKey key(help, messages, &window);
  QWidget main;
  main.setProperty("helpTopic", HelpTopicMainWindow);
  auto* field = new QLineEdit(&main);
  main.setGeometry(40, 40, 220, 200);
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  field->setFocus();

  QTest::keyClick(field, Qt::Key_F1);
  ASSERT_TRUE(messages.failures.empty()) << messages.failures[0];
  ExpectShown(QStringLiteral("topic-40"));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &main);
  EXPECT_EQ(QApplication::focusWidget(), field);
  // Again, with the help window on show already.
  QTest::keyClick(field, Qt::Key_F1);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), field);

  ASSERT_TRUE(help.HelpContents().ok());
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

// The page takes its colours from the window's palette: in a dark one the
// background is dark, the text light, and the list bullets are drawn in the
// text's colour; a light one gives a light page again.
TEST_F(HelpWindowTest, ThePageFollowsThePalette) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
  dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
  dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
  dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x60));
  dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
  QPalette light;
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::Text, QColor(0x10, 0x10, 0x10));
  light.setColor(QPalette::Link, QColor(0x00, 0x00, 0xcc));
  light.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf0, 0xf0));

  window.resize(640, 720);
  ASSERT_TRUE(window.ShowTopic(file, "topic-4343").ok());
  for (const QPalette* palette : {&dark, &light, &dark}) {
    SCOPED_TRACE(palette == &dark ? "dark" : "light");
    window.setPalette(*palette);
    QApplication::processEvents();
    const QColor base = palette->color(QPalette::Base);
    const QColor text = palette->color(QPalette::Text);
    QTextBrowser* browser = Browser();
    const QImage page = browser->viewport()->grab().toImage();
    ASSERT_FALSE(page.isNull());
    const auto near = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    EXPECT_EQ(page.pixelColor(2, page.height() / 2), base);
    long long ofBase = 0, ofText = 0, ofTheOther = 0;
    const QColor other = palette == &dark ? QColor(Qt::white) : QColor(Qt::black);
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        ofBase += c == base ? 1 : 0;
        ofText += near(c, text) ? 1 : 0;
        ofTheOther += near(c, other) ? 1 : 0;
      }
    }
    EXPECT_GT(ofBase * 2, static_cast<long long>(page.width()) * page.height());  // the background
    EXPECT_GT(ofText, 500);
    EXPECT_LT(ofTheOther, 50) << "the light theme's page in the dark one, or the other way round";

    // The first list item in view: its bullet, left of its text, is drawn in
    // the text's colour.
    QTextDocument* document = browser->document();
    const int scrolled = browser->verticalScrollBar()->value();
    bool bullet = false;
    bool seen = false;
    for (QTextBlock block = document->begin(); block.isValid() && !seen; block = block.next()) {
      const QRectF box = document->documentLayout()->blockBoundingRect(block);
      if (block.textList() == nullptr || box.top() < scrolled || box.bottom() > scrolled + page.height()) continue;
      seen = true;
      const QTextLine line = block.layout()->lineAt(0);
      const int textLeft = static_cast<int>(box.left() + line.x());
      const int top = static_cast<int>(box.top() + line.y()) - scrolled;
      for (int y = top; y < top + static_cast<int>(line.height()) && !bullet; ++y) {
        for (int x = std::max(0, textLeft - 24); x < textLeft && !bullet; ++x) bullet = near(page.pixelColor(x, y), text);
      }
    }
    EXPECT_TRUE(seen) << "no list item in view";
    EXPECT_TRUE(bullet);
  }
}

}  // namespace
}  // namespace lw
