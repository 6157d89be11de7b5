// The file browser's three lists driven as the user drives them, over
// temporary directory trees with names in mixed letter case.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDrag>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <string>
#include <vector>

#include "mainfrm/directory_list.h"
#include "mainfrm/drive_list.h"
#include "mainfrm/file_list.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Volume = DriveList::Volume;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Returns the rows in display order, so a comparison with an expected vector checks the sorting as
// well as the contents.
std::vector<std::string> Texts(const QListWidget& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text().toStdString());
  return texts;
}

// The comparison is exact, letter case included, and the first match wins. The -1 for a missing
// text doubles as the proof that an entry is gone, and callers that go on to use the row assert
// that it is not negative.
int RowOf(const QListWidget& list, const QString& text) {
  for (int i = 0; i < list.count(); ++i) {
    if (list.item(i)->text() == text) return i;
  }
  return -1;
}

// sendEvent delivers synchronously, so the effects are there when this returns. button is the one
// that changed and held is the state after the event: a press passes the same button for both, a
// move passes NoButton with the button held, a release passes the button with nothing held.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A project directory with forms of project files, other files and
// subdirectories, hidden ones among them, and symbolic links.
class BrowserTree : public ::testing::Test {
 protected:
  BrowserTree() {
    for (const char* name : {"OrderDesk.VBP", "tally.mak", "notes.txt", ".hidden.mak", "Beta.Mak", "alpha.MAK"}) {
      dir.Write(std::string("proj/") + name, "x\r\n");
    }
    // "x.mak" is a directory although its name matches a project file pattern, so a FileList that
    // filtered by name alone would show it.
    for (const char* name : {"x.mak", "Zeta", "alpha", "Beta", ".git", "empty"}) {
      fs::create_directories(dir / (std::string("proj/") + name));
    }
    // The targets are relative and resolve from proj, where the links are. "gone.mak" is never
    // created, so dangling.mak matches "*.mak" by name but is neither a file nor a directory once
    // followed.
    fs::create_symlink("tally.mak", dir / "proj/link.vbp");
    fs::create_symlink("gone.mak", dir / "proj/dangling.mak");
    fs::create_symlink("Zeta", dir / "proj/linkdir");
    fs::create_symlink("tally.mak", dir / "proj/filelink");
  }

  // below is appended as plain text, so it has to bring its own leading slash.
  QString Proj(const std::string& below = "") const { return Q(dir / ("proj" + below)); }

  // Paths that cannot be listed. Root reads any directory, so the
  // unreadable one is there only for other users.
  std::vector<QString> Unlistable() const {
    // Despite being const this writes to the disk: for users other than root the call itself
    // creates proj/locked and takes away all its permissions.
    std::vector<QString> paths = {Proj("/notes.txt"), Proj("/missing")};
    if (::geteuid() != 0) {
      fs::create_directories(dir / "proj/locked");
      ::chmod((dir / "proj/locked").c_str(), 0);
      paths.push_back(Proj("/locked"));
    }
    return paths;
  }

  // A member of the base fixture, so it is destroyed after the lists that derived fixtures hold on
  // directories in it.
  testing::TempDir dir;
};

// --- ListDirectory

TEST_F(BrowserTree, ListDirectoryKeepsTheKindFollowsLinksAndSortsIgnoringCase) {
  // Hidden names and the dangling link turn up in neither result. The other links count as what
  // they point to: linkdir is among the directories, link.vbp and filelink among the files.
  const Result<QStringList> dirs = ListDirectory(Proj(), EntryKind::Directory);
  ASSERT_TRUE(dirs.ok()) << dirs.error().Message();
  EXPECT_EQ(dirs.value(), (QStringList{"alpha", "Beta", "empty", "linkdir", "x.mak", "Zeta"}));
  const Result<QStringList> files = ListDirectory(Proj(), EntryKind::RegularFile);
  ASSERT_TRUE(files.ok());
  // Plain byte order would put "Beta.Mak" and "OrderDesk.VBP" before "alpha.MAK", since capitals
  // have the lower codes.
  EXPECT_EQ(files.value(),
            (QStringList{"alpha.MAK", "Beta.Mak", "filelink", "link.vbp", "notes.txt", "OrderDesk.VBP", "tally.mak"}));
  // Names equal but for case keep a fixed order.
  dir.Write("case/b", "");
  dir.Write("case/B", "");
  dir.Write("case/a", "");
  // "b" was written before "B" but comes after it, so the order does not follow creation. "a"
  // before "B" shows that case is ignored first and only decides between names that are otherwise
  // equal. This needs a file system that tells the two names apart.
  EXPECT_EQ(ListDirectory(Q(dir / "case"), EntryKind::RegularFile).value(), (QStringList{"a", "B", "b"}));
}

// --- FileList

TEST_F(BrowserTree, FileListShowsTheMatchingRegularFilesSortedIgnoringCase) {
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  };
  // Parts are separated by ";", blanks around them are dropped and empty parts are ignored, so "
  // *.vbp ; ;" means the same as "*.vbp". Letter case does not matter: "*.MAK" finds tally.mak
  // too. The directory x.mak and the dangling link must stay out even where their names match.
  const std::vector<Case> cases = {
      {"*.mak;*.vbp", {"alpha.MAK", "Beta.Mak", "link.vbp", "OrderDesk.VBP", "tally.mak"}},
      {"*.MAK", {"alpha.MAK", "Beta.Mak", "tally.mak"}},
      {" *.vbp ; ;", {"link.vbp", "OrderDesk.VBP"}},
      {"t?lly.*", {"tally.mak"}},
      {"*.txt", {"notes.txt"}},
      {"*.bas", {}},
      {"", {"alpha.MAK", "Beta.Mak", "filelink", "link.vbp", "notes.txt", "OrderDesk.VBP", "tally.mak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    FileList list;
    // The pattern is set before there is a path, so the listing made by setPath has to apply it
    // already.
    list.setPattern(QString::fromUtf8(c.pattern));
    ASSERT_TRUE(list.setPath(Proj()).ok());
    EXPECT_EQ(Texts(list), c.expected);
    EXPECT_EQ(list.selectedFileName(), "");
  }
}

TEST_F(BrowserTree, FileListPatternPathAndSelection) {
  FileList list;
  QSignalSpy changed(&list, &FileList::pathChanged);
  list.setPattern("*.mak;*.vbp");
  ASSERT_TRUE(list.setPath(Proj("/./x.mak/..")).ok());
  // "/./x.mak/.." leads back to proj, and path() gives the cleaned form, not the text passed in.
  EXPECT_EQ(list.path(), Proj());
  EXPECT_EQ(list.pattern(), "*.mak;*.vbp");

  EXPECT_TRUE(list.selectFile("tally.mak"));
  EXPECT_EQ(list.selectedFileName(), "tally.mak");
  EXPECT_FALSE(list.selectFile("TALLY.MAK"));  // exact names only
  EXPECT_FALSE(list.selectFile("notes.txt"));  // there, but not listed
  // The two failed calls left the earlier choice in place.
  EXPECT_EQ(list.selectedFileName(), "tally.mak");

  // Refresh picks up new files and keeps the current one.
  dir.Write("proj/Added.vbp", "");
  list.Refresh();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Added.vbp", "alpha.MAK", "Beta.Mak", "link.vbp", "OrderDesk.VBP",
                                                   "tally.mak"}));
  // Added.vbp sorts first and pushes tally.mak from row 4 to row 5, so the current file has to be
  // found again by name and not by row number.
  EXPECT_EQ(list.selectedFileName(), "tally.mak");

  // A new pattern lists the directory again, with nothing current.
  list.setPattern("*.txt");
  EXPECT_EQ(Texts(list), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(list.selectedFileName(), "");
  // Only setPath counts as a change of path; listing again through Refresh or setPattern emits
  // nothing.
  EXPECT_EQ(changed.count(), 1);
}

// --- Both lists: errors and change signals

template <typename List>
class BrowserListTest : public BrowserTree {};
using BrowserLists = ::testing::Types<DirectoryList, FileList>;
// Each TYPED_TEST below runs once per list type. The fixture is a template there, so inherited
// members such as Proj must be reached through this->.
TYPED_TEST_SUITE(BrowserListTest, BrowserLists);

TYPED_TEST(BrowserListTest, PathChangesOncePerNewPath) {
  TypeParam list;
  QSignalSpy changed(&list, &TypeParam::pathChanged);
  struct Step {
    QString path;
    QString expected;
    // The total since the start, not the count for this step, because the spy is not cleared in
    // between.
    int changes;
  };
  // The steps share one list and build on each other, so their order matters. The last two lead to
  // the same directory on disk, yet moving from linkdir to Zeta counts as a change because paths
  // are compared after cleaning but without resolving links.
  const std::vector<Step> steps = {
      {this->Proj(), this->Proj(), 1},
      {this->Proj(), this->Proj(), 1},            // the same path again
      {this->Proj("/"), this->Proj(), 1},         // the same, written otherwise
      {this->Proj("/Zeta/.."), this->Proj(), 1},  // likewise
      {this->Proj("/linkdir"), this->Proj("/linkdir"), 2},  // not resolved to Zeta
      {this->Proj("/Zeta"), this->Proj("/Zeta"), 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path.toStdString());
    ASSERT_TRUE(list.setPath(step.path).ok());
    EXPECT_EQ(list.path(), step.expected);
    EXPECT_EQ(changed.count(), step.changes);
  }
  EXPECT_EQ(changed.last().at(0).toString(), this->Proj("/Zeta"));
}

TYPED_TEST(BrowserListTest, ADirectoryThatCannotBeListedChangesNothing) {
  TypeParam list;
  ASSERT_TRUE(list.setPath(this->Proj()).ok());
  const std::vector<std::string> before = Texts(list);
  // Created after the first setPath, so the signal for that call is not counted and the total at
  // the end can be 0.
  QSignalSpy changed(&list, &TypeParam::pathChanged);
  for (const QString& path : this->Unlistable()) {
    SCOPED_TRACE(path.toStdString());
    const Status status = list.setPath(path);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().what, "cannot open directory");
    // The error names the path that was asked for, while the list goes on reporting the one it
    // still shows.
    EXPECT_EQ(status.error().path, path.toStdString());
    EXPECT_FALSE(status.error().reason.empty());
    EXPECT_EQ(list.path(), this->Proj());
    EXPECT_EQ(Texts(list), before);
  }
  EXPECT_FALSE(list.setPath("").ok());
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(BrowserTree, UnlistableDirectoriesGiveTheSystemsReason) {
  // These are the system's own texts for ENOTDIR, ENOENT and EACCES. The last needs an unreadable
  // directory, hence the same check of the user as in Unlistable.
  std::vector<std::pair<QString, std::string>> expected = {{Proj("/notes.txt"), "Not a directory"},
                                                           {Proj("/missing"), "No such file or directory"}};
  if (::geteuid() != 0) expected.emplace_back(Proj("/locked"), "Permission denied");
  // Called mainly for its side effect: it creates proj/locked, which the loop below needs. Of the
  // result only the size is used, to catch the two lists drifting apart: 3 entries for an ordinary
  // user, 2 for root.
  const std::vector<QString> paths = Unlistable();
  ASSERT_EQ(paths.size(), expected.size());
  for (const auto& [path, reason] : expected) {
    EXPECT_EQ(ListDirectory(path, EntryKind::Directory).error().reason, reason) << path.toStdString();
  }
}

// --- DirectoryList

struct ShownEntry {
  // The row's label: the last component of path, or "/" for the root. level counts down from the
  // root at 0, and open says which of the two folder icons the row should have.
  std::string text;
  QString path;
  int level;
  bool open;
};

// QIcon has no equality operator, so icons are compared by the pixels they draw at one fixed size.
QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// Compares row by row, then checks that current is the current item, is selected and is what
// highlightedPath() gives. The count is asserted first because the loop indexes expected by row. A
// failed ASSERT leaves only this function, not the test that called it.
void ExpectShape(const DirectoryList& list, const std::vector<ShownEntry>& expected, const QString& current) {
  ASSERT_EQ(list.count(), static_cast<int>(expected.size())) << ::testing::PrintToString(Texts(list));
  const QImage open = IconImage(list.style()->standardIcon(QStyle::SP_DirOpenIcon));
  const QImage closed = IconImage(list.style()->standardIcon(QStyle::SP_DirClosedIcon));
  // If the style drew both icons alike, the icon check below would pass whatever the list showed.
  ASSERT_NE(open, closed);
  for (int i = 0; i < list.count(); ++i) {
    SCOPED_TRACE(i);
    const QListWidgetItem* item = list.item(i);
    EXPECT_EQ(item->text().toStdString(), expected[i].text);
    EXPECT_EQ(item->data(DirectoryList::PathRole).toString(), expected[i].path);
    EXPECT_EQ(item->data(DirectoryList::LevelRole).toInt(), expected[i].level);
    EXPECT_EQ(IconImage(item->icon()), expected[i].open ? open : closed);
  }
  ASSERT_NE(list.currentItem(), nullptr);
  EXPECT_EQ(list.currentItem()->data(DirectoryList::PathRole).toString(), current);
  EXPECT_TRUE(list.currentItem()->isSelected());
  EXPECT_EQ(list.highlightedPath(), current);
}

// The open ancestors of path, "/" first.
std::vector<ShownEntry> Ancestors(const QString& path) {
  // The path itself is the last entry. For "/tmp/x/proj" the result is "/" at level 0, "/tmp" at
  // 1, "/tmp/x" at 2 and "/tmp/x/proj" at 3.
  std::vector<ShownEntry> entries = {{"/", "/", 0, true}};
  QString at;
  for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
    at += "/" + part;
    // The level is the number of entries before this one is added, which equals its depth because
    // "/" is already in.
    entries.push_back({part.toStdString(), at, static_cast<int>(entries.size()), true});
  }
  return entries;
}

TEST_F(BrowserTree, DirectoryListShowsAncestorsThenVisibleChildren) {
  struct Case {
    QString path;
    std::vector<std::string> children;
  };
  const std::vector<Case> cases = {
      {Proj(), {"alpha", "Beta", "empty", "linkdir", "x.mak", "Zeta"}},
      {Proj("/empty"), {}},
      {Proj("/linkdir"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    DirectoryList list;
    ASSERT_TRUE(list.setPath(c.path).ok());
    std::vector<ShownEntry> expected = Ancestors(c.path);
    // One deeper than the directory itself: "/tmp/x/proj" has four open entries, levels 0 to 3, so
    // its children are at level 4.
    const int level = static_cast<int>(expected.size());
    for (const std::string& child : c.children) expected.push_back({child, c.path + "/" + Q(child), level, false});
    ExpectShape(list, expected, c.path);
  }
}

// The root needs its own test because joining with path + "/" would give "//name" for its
// children. What is in "/" differs between machines, so the expected rows come from ListDirectory.
TEST(DirectoryList, TheRootHasItsChildrenOneStepDeeper) {
  DirectoryList list;
  ASSERT_TRUE(list.setPath("/").ok());
  EXPECT_EQ(list.path(), "/");
  const Result<QStringList> children = ListDirectory("/", EntryKind::Directory);
  ASSERT_TRUE(children.ok());
  std::vector<ShownEntry> expected = {{"/", "/", 0, true}};
  for (const QString& child : children.value()) {
    expected.push_back({child.toStdString(), "/" + child, 1, false});
  }
  // With no children the comparison would say nothing about their level or paths.
  ASSERT_GT(expected.size(), 1u);
  ExpectShape(list, expected, "/");
}

// A shown DirectoryList next to another control, so that focus can move on.
class DirectoryListUse : public BrowserTree {
 protected:
  // The window owns both controls as their parent, so the raw pointers are not deleted here. The
  // list is created first, which puts it before the line edit in Qt's tab order; the tests with
  // Tab and Backtab rely on that.
  DirectoryListUse() {
    auto* layout = new QVBoxLayout(&window);
    list = new DirectoryList(&window);
    other = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(other);
    window.resize(300, 600);
    window.show();
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a constructor.
    EXPECT_TRUE(list->setPath(Proj()).ok());
  }

  // Highlight clicks an entry once, as the user does.
  void Highlight(const char* text) {
    const int row = RowOf(*list, text);
    ASSERT_GE(row, 0) << text;
    // An entry scrolled out of sight has a rectangle outside the viewport, and a click at its
    // centre would miss it.
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    ASSERT_EQ(list->highlightedPath(), list->item(row)->data(DirectoryList::PathRole).toString());
  }
  void FocusOut(Qt::FocusReason reason) {
    // Only the event is sent; the focus itself does not move. That lets a test choose the reason,
    // which is what decides whether the highlight is applied.
    QFocusEvent event(QEvent::FocusOut, reason);
    QApplication::sendEvent(list, &event);
  }

  QWidget window;
  DirectoryList* list = nullptr;
  QLineEdit* other = nullptr;
};

// The list shows that it has the keyboard focus: its frame in the
// highlight colour, whatever the style draws for it.
TEST_F(DirectoryListUse, TheFocusShowsAsARingOfTheHighlightColour) {
  // A widget has the keyboard focus only in the active window, so without this the hasFocus checks
  // below could not hold.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
  // Samples two pixels of the frame: the middle of the left side and the middle of the top.
  const auto edge = [this] {
    const QImage image = list->grab().toImage();
    return std::pair{image.pixelColor(0, image.height() / 2), image.pixelColor(image.width() / 2, 0)};
  };
  other->setFocus();
  ASSERT_FALSE(list->hasFocus());
  EXPECT_NE(edge().first, highlight);
  EXPECT_NE(edge().second, highlight);

  QTest::keyClick(other, Qt::Key_Backtab);  // back to the list
  ASSERT_TRUE(list->hasFocus());
  EXPECT_EQ(edge().first, highlight);
  EXPECT_EQ(edge().second, highlight);
  // The line just inside the frame, over the contents' edge, is of that colour too.
  const QImage image = list->grab().toImage();
  // The pixel diagonally inside the bottom left corner of the frame: with a frame 1 wide and an
  // image 100 high, that is (1, 98).
  const QColor inside = image.pixelColor(list->frameWidth(), image.height() - list->frameWidth() - 1);
  EXPECT_NE(inside, list->palette().color(QPalette::Base));
  // A loose check, for a tint and not the exact highlight colour. It counts on a highlight with
  // more blue than red.
  EXPECT_GT(inside.blue(), inside.red());

  other->setFocus();
  EXPECT_NE(edge().first, highlight) << "gone with the focus";
}

TEST_F(DirectoryListUse, AHighlightedEntryIsAppliedWhenTheFocusMovesOn) {
  // The fixture has already called setPath, and the spy comes after it, so the count starts at 0.
  QSignalSpy changed(list, &DirectoryList::pathChanged);
  Highlight("Zeta");
  EXPECT_EQ(list->path(), Proj());  // a click only highlights
  EXPECT_EQ(changed.count(), 0);

  // The focus going to another window or a popup is not moving on.
  FocusOut(Qt::ActiveWindowFocusReason);
  FocusOut(Qt::PopupFocusReason);
  EXPECT_EQ(list->path(), Proj());

  FocusOut(Qt::TabFocusReason);
  EXPECT_EQ(list->path(), Proj("/Zeta"));
  EXPECT_EQ(changed.count(), 1);
  FocusOut(Qt::TabFocusReason);  // nothing new highlighted
  EXPECT_EQ(changed.count(), 1);
}

// Here a real Tab key goes through Qt's focus handling, where the other tests send the focus event
// by hand. That is why the window must be active first.
TEST_F(DirectoryListUse, TabbingToAnotherControlAppliesTheHighlight) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(list->hasFocus());
  Highlight("Beta");
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_TRUE(other->hasFocus());
  EXPECT_EQ(list->path(), Proj("/Beta"));
}

TEST_F(DirectoryListUse, EnterAppliesTheHighlightedEntry) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    // The second round starts in alpha, where the first one ended. Going back to proj makes its
    // row current again, so that Down reaches alpha both times.
    ASSERT_TRUE(list->setPath(Proj()).ok());
    QTest::keyClick(list, Qt::Key_Down);  // from the current directory to its first child
    EXPECT_EQ(list->path(), Proj());
    QTest::keyClick(list, key);
    EXPECT_EQ(list->path(), Proj("/alpha"));
  }
}

TEST_F(DirectoryListUse, DoubleClickAppliesTheEntryClicked) {
  const QString parent = Q(dir.path());
  struct Case {
    QString text;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"Beta", Proj("/Beta")},                           // a child
      {parent.section('/', -1), parent},                 // an ancestor
      {"/", "/"},                                        // the root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The case before has moved the list elsewhere, and the entries looked for are those shown for
    // proj. The spy is made afterwards so that it counts the double-click alone.
    ASSERT_TRUE(list->setPath(Proj()).ok());
    QSignalSpy changed(list, &DirectoryList::pathChanged);
    const int row = RowOf(*list, c.text);
    ASSERT_GE(row, 0);
    list->scrollToItem(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    EXPECT_EQ(list->path(), c.expected);
    EXPECT_EQ(changed.count(), 1);
  }
}

TEST_F(DirectoryListUse, AHighlightThatCannotBeOpenedFailsOnceAndKeepsThePath) {
  QSignalSpy failed(list, &DirectoryList::failed);
  QSignalSpy changed(list, &DirectoryList::pathChanged);
  Highlight("alpha");
  // The entry is highlighted while the directory exists and removed behind the list's back, so the
  // failure comes only when Return tries to open it.
  fs::remove(dir / "proj/alpha");
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(failed.count(), 1);
  const Status why = failed.first().at(0).value<Status>();
  EXPECT_EQ(why.error().what, "cannot open directory");
  EXPECT_EQ(why.error().path, (dir / "proj/alpha"));
  EXPECT_EQ(list->path(), Proj());
  EXPECT_EQ(list->highlightedPath(), Proj());  // back on the current directory
  FocusOut(Qt::TabFocusReason);                 // so moving on does not fail again
  EXPECT_EQ(failed.count(), 1);
  EXPECT_EQ(changed.count(), 0);

  // Refresh shows the directory as it is now.
  list->Refresh();
  EXPECT_EQ(RowOf(*list, "alpha"), -1);
  EXPECT_EQ(list->highlightedPath(), Proj());
}

TEST_F(DirectoryListUse, RefreshKeepsTheHighlightedEntry) {
  Highlight("Zeta");
  fs::create_directories(dir / "proj/Added");
  list->Refresh();
  EXPECT_GE(RowOf(*list, "Added"), 0);
  // "Added" sorts before "alpha" and moves Zeta down a row, so the highlight has to follow the
  // path and not the row. Refreshing does not apply it either: path() is still proj.
  EXPECT_EQ(list->highlightedPath(), Proj("/Zeta"));
  EXPECT_EQ(list->path(), Proj());
}

// --- FileList as a drag source

class FileListDrag : public BrowserTree {
 protected:
  FileListDrag() : carrying(16, 16), overTarget(16, 16) {
    // Two plain colours, so that the test can tell from the pixels which picture a drag shows.
    carrying.fill(Qt::red);
    overTarget.fill(Qt::blue);
    list.setPattern("*.mak;*.vbp");
    list.setDragPictures(carrying, overTarget);
    list.resize(200, 300);
    list.show();
    QObject::connect(&list, &FileList::dragStarting, [this](QDrag* drag) { drags.push_back(drag); });
  }

  // Press at from, then move by distance to the right, holding button.
  void PressAndMove(QPoint from, int distance, Qt::MouseButton button) {
    // Events go to the viewport, which is the widget that receives the mouse in an item view. The
    // move is a single jump, so distance alone decides whether the drag threshold is passed.
    SendMouse(list.viewport(), QEvent::MouseButtonPress, from, button, button);
    SendMouse(list.viewport(), QEvent::MouseMove, from + QPoint(distance, 0), Qt::NoButton, button);
  }
  QPoint CentreOf(const char* name) const { return list.visualItemRect(list.item(RowOf(list, name))).center(); }

  QPixmap carrying;
  QPixmap overTarget;
  FileList list;
  // A QPointer turns null when its drag is deleted, so a drag that is gone too early shows up as a
  // failed check and not as a dangling pointer.
  std::vector<QPointer<QDrag>> drags;
};

TEST_F(FileListDrag, PressingAndMovingStartsADragWithTheSelectedPath) {
  ASSERT_TRUE(list.setPath(Proj()).ok());
  // Just past Qt's threshold. With a distance of 10 this moves 11 pixels, and the test for small
  // moves uses 9.
  const int far = QApplication::startDragDistance() + 1;
  struct Case {
    const char* pressOn;  // nullptr: below the entries
    Qt::MouseButton button;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {"tally.mak", Qt::LeftButton, dir / "proj/tally.mak"},
      {"OrderDesk.VBP", Qt::RightButton, dir / "proj/OrderDesk.VBP"},
      {nullptr, Qt::LeftButton, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressOn ? c.pressOn : "nothing");
    drags.clear();
    // Clears the choice left by the previous case, so that the payload can only come from this
    // press.
    list.setCurrentRow(-1);
    const QPoint from = c.pressOn ? CentreOf(c.pressOn) : QPoint(10, list.viewport()->height() - 5);
    PressAndMove(from, far, c.button);
    ASSERT_EQ(drags.size(), 1u);
    QDrag* drag = drags.front();
    ASSERT_NE(drag, nullptr);
    // The list's own format is the only one offered, with no URLs, so a target has to know this
    // type to make use of the drag.
    EXPECT_EQ(drag->mimeData()->formats(), QStringList{FileList::DragMimeType()});
    EXPECT_EQ(drag->mimeData()->data(FileList::DragMimeType()).toStdString(), c.payload);
    EXPECT_FALSE(drag->mimeData()->hasUrls());
    // The carrying picture belongs to IgnoreAction, when nothing under the pointer takes the drop.
    // The other picture is set for copy and move alike, although the drag itself offers only
    // copying.
    EXPECT_EQ(drag->dragCursor(Qt::IgnoreAction).toImage(), carrying.toImage());
    EXPECT_EQ(drag->dragCursor(Qt::CopyAction).toImage(), overTarget.toImage());
    EXPECT_EQ(drag->dragCursor(Qt::MoveAction).toImage(), overTarget.toImage());
    EXPECT_EQ(drag->supportedActions(), Qt::CopyAction);
    // The press still selected the entry under it.
    EXPECT_EQ(list.selectedFileName(), c.pressOn ? c.pressOn : "");
    SendMouse(list.viewport(), QEvent::MouseButtonRelease, from, c.button, Qt::NoButton);
    // No event loop runs between the cases, so objects waiting for deleteLater are deleted here,
    // before the next drag starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// There is no entry to press on, yet the drag carries the list's format with no data, so a target
// can recognise where it comes from.
TEST_F(FileListDrag, AnEmptyListStillStartsADrag) {
  ASSERT_TRUE(list.setPath(Proj("/empty")).ok());
  ASSERT_EQ(list.count(), 0);
  PressAndMove(QPoint(20, 20), QApplication::startDragDistance() + 1, Qt::LeftButton);
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_TRUE(drags.front()->mimeData()->hasFormat(FileList::DragMimeType()));
  EXPECT_TRUE(drags.front()->mimeData()->data(FileList::DragMimeType()).isEmpty());
}

TEST_F(FileListDrag, ClicksAndSmallMovesSelectWithoutADrag) {
  ASSERT_TRUE(list.setPath(Proj()).ok());
  QSignalSpy doubleClicked(&list, &FileList::doubleClicked);
  const QPoint at = CentreOf("Beta.Mak");
  PressAndMove(at, QApplication::startDragDistance() - 1, Qt::LeftButton);
  SendMouse(list.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  // Moving with no button held after the release starts nothing either.
  SendMouse(list.viewport(), QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(drags.empty());
  EXPECT_EQ(list.selectedFileName(), "Beta.Mak");

  // Double-clicks anywhere are told.
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, CentreOf("tally.mak"));
  EXPECT_EQ(list.selectedFileName(), "tally.mak");
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 5));
  // One double-click hit an entry and the other the empty space below the last one; both are
  // counted.
  EXPECT_EQ(doubleClicked.count(), 2);
  EXPECT_TRUE(drags.empty());
}

// --- DriveList

std::vector<std::string> Roots(const QList<Volume>& volumes) {
  std::vector<std::string> roots;
  for (const Volume& v : volumes) roots.push_back(v.root.toStdString());
  return roots;
}

TEST(DriveList, FilterVolumesKeepsRootAndReadyRemovableMedia) {
  struct Case {
    const char* name;
    QList<Volume> volumes;
    std::vector<std::string> roots;
  };
  // "/" comes first even when it is not among the volumes, and the rest are sorted by path. Kept
  // are ready volumes at or below /media, /mnt and /run/media. The match is by whole component:
  // "/mediastore" begins with "/media" but is not below it. "/media/usb/" and "/media/usb" count
  // as one root.
  const std::vector<Case> cases = {
      {"nothing mounted", {}, {"/"}},
      {"root comes first",
       {{"/media/ann/USB", "USB", true}, {"/", "", true}},
       {"/", "/media/ann/USB"}},
      {"the media folders, at and below",
       {{"/run/media/bob/CARD", "CARD", true},
        {"/mnt", "", true},
        {"/mnt/backup", "", true},
        {"/media/ann/B", "", true},
        {"/media/ann/A", "", true}},
       {"/", "/media/ann/A", "/media/ann/B", "/mnt", "/mnt/backup", "/run/media/bob/CARD"}},
      {"system mounts are left out",
       {{"/boot/efi", "", true}, {"/home", "", true}, {"/run/user/1000", "", true}, {"/snap/core/1", "", true}},
       {"/"}},
      {"prefixes count by component",
       {{"/mediastore", "", true}, {"/mntx/a", "", true}, {"/run/mediax", "", true}},
       {"/"}},
      {"not ready is left out", {{"/media/cdrom", "", false}, {"/media/usb", "", true}}, {"/", "/media/usb"}},
      {"a root mounted twice is listed once",
       {{"/media/usb", "USB", true}, {"/media/usb/", "USB", true}, {"/", "", true}, {"/", "", true}},
       {"/", "/media/usb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Roots(DriveList::FilterVolumes(c.volumes)), c.roots);
  }
}

TEST(DriveList, ItemTextAddsANameOfItsOwn) {
  struct Case {
    Volume volume;
    QString text;
  };
  // The name is added in brackets only when it says more than the root does; an empty name or one
  // equal to the root is left out.
  const std::vector<Case> cases = {
      {{"/media/ann/USB", "USB", true}, "/media/ann/USB [USB]"},
      {{"/media/ann/USB", "/media/ann/USB", true}, "/media/ann/USB"},
      {{"/mnt", "", true}, "/mnt"},
      {{"/", "", true}, "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveList::ItemText(c.volume), c.text) << c.text.toStdString();
}

class DriveListTest : public ::testing::Test {
 protected:
  DriveListTest() {
    // The source hands out a copy of volumes each time it is asked, so a test that changes volumes
    // sees no effect until the list reads them again. Setting the source already fills the list,
    // as the tests use it without calling Refresh.
    drives.setVolumeSource([this] { return volumes; });
  }
  // Declared before drives and so destroyed after it, which keeps the data alive as long as the
  // list whose source reads it.
  QList<Volume> volumes = {{"/", "", true}, {"/media/usb", "USB", true}, {"/media/usb2", "", true}, {"/mnt", "", true}};
  DriveList drives;
};

TEST_F(DriveListTest, DriveOfIsTheLongestRootPrefixByComponent) {
  // "/media/usb2/x" also begins with the text "/media/usb", but the next character is no slash, so
  // only "/media/usb2" fits. The path is cleaned before matching: "/media/usb/../usb2/a" becomes
  // "/media/usb2/a". What lies under no other root belongs to "/".
  const std::vector<std::pair<QString, QString>> cases = {
      {"/media/usb2/x", "/media/usb2"}, {"/media/usb/x", "/media/usb"}, {"/media/usb", "/media/usb"},
      {"/media/usb/", "/media/usb"},    {"/media/usbx", "/"},           {"/media", "/"},
      {"/home/ann", "/"},               {"/mnt", "/mnt"},               {"/media/usb/../usb2/a", "/media/usb2"},
      {"/", "/"},                       {"", "/"},
  };
  for (const auto& [path, drive] : cases) EXPECT_EQ(drives.DriveOf(path), drive) << path.toStdString();
}

TEST_F(DriveListTest, ListsTheVolumesAndChoosesQuietlyBySetDrive) {
  std::vector<std::string> texts;
  for (int i = 0; i < drives.count(); ++i) texts.push_back(drives.itemText(i).toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"/", "/media/usb [USB]", "/media/usb2", "/mnt"}));
  EXPECT_EQ(drives.drive(), "/");

  QSignalSpy chosen(&drives, &DriveList::driveChosen);
  EXPECT_TRUE(drives.setDrive("/media/usb2"));
  EXPECT_EQ(drives.drive(), "/media/usb2");
  EXPECT_EQ(drives.currentText(), "/media/usb2");
  // An unknown root is refused and the earlier choice stays.
  EXPECT_FALSE(drives.setDrive("/media/gone"));
  EXPECT_EQ(drives.drive(), "/media/usb2");
  EXPECT_EQ(chosen.count(), 0);
}

TEST_F(DriveListTest, TheUserChoosingAnotherVolumeIsTold) {
  QSignalSpy chosen(&drives, &DriveList::driveChosen);
  QTest::keyClick(&drives, Qt::Key_Down);
  ASSERT_EQ(chosen.count(), 1);
  // The signal carries the root, not the text shown, which is "/media/usb [USB]".
  EXPECT_EQ(chosen.first().at(0).toString(), "/media/usb");
  EXPECT_EQ(drives.drive(), "/media/usb");
  // Choosing the volume already shown is no change.
  emit drives.activated(drives.currentIndex());
  // A combo box emits activated even when the entry picked is the current one, so DriveList has to
  // compare with the volume it shows before telling anyone.
  EXPECT_EQ(chosen.count(), 1);
}

TEST_F(DriveListTest, OpeningTheListReadsTheVolumesAgain) {
  ASSERT_TRUE(drives.setDrive("/media/usb2"));
  // Only the source changes here; the list learns of it when showPopup reads the volumes again.
  volumes.append({"/media/cam", "CAM", true});
  drives.resize(200, 30);
  drives.show();
  drives.showPopup();
  EXPECT_EQ(drives.itemText(1), "/media/cam [CAM]");
  // "/media/cam" takes row 1 and pushes "/media/usb2" from row 2 to row 3, so the choice is kept
  // by root and not by index.
  EXPECT_EQ(drives.drive(), "/media/usb2");
  drives.hidePopup();

  // The volume shown goes away: back to "/", quietly.
  QSignalSpy chosen(&drives, &DriveList::driveChosen);
  volumes.removeIf([](const Volume& v) { return v.root == "/media/usb2"; });
  drives.Refresh();
  EXPECT_EQ(drives.drive(), "/");
  EXPECT_EQ(drives.currentText(), "/");
  // Falling back to "/" emits no driveChosen, so code that only listens for that signal does not
  // hear of it.
  EXPECT_EQ(chosen.count(), 0);
}

}  // namespace
}  // namespace lw
