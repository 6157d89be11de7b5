// The "Forms and Modules" list: long entries, their tips beside the help
// tips of the controls, and the focus ring.

#include "mainfrm/project_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "windows/help_tips.h"

// Failures show QStrings as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace lw {
namespace {

const QString LongEntry = QStringLiteral("Module=A; Some\\Very\\Long\\Path\\ToA\\Module_with_a_really_long_name.bas");
const QString ListTip = QStringLiteral("Select files for printing or formatting");

// A window with the list (as wide as the main window's) above a text box.
class ProjectListTest : public ::testing::Test {
 protected:
  void Make() {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    list = new ProjectList(window.get());
    SetTip(list, "Select files for printing or formatting");
    list->setFixedSize(201, 145);
    other = new QLineEdit(window.get());
    layout->addWidget(list);
    layout->addWidget(other);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // MoveTo: the platform reports the pointer at at (viewport pixels). Qt
  // drops a move to where the pointer already is, so it comes from nearby.
  void MoveTo(QPoint at) const {
    QWindow* handle = window->windowHandle();
    const QPoint there = handle->mapFromGlobal(list->viewport()->mapToGlobal(at));
    QTest::mouseMove(handle, there + QPoint(1, 1));
    QTest::mouseMove(handle, there);
  }
  QPoint OnEntry(int row) const {
    const QRect entry = list->visualItemRect(list->item(row));
    return QPoint(entry.left() + 20, entry.center().y());
  }
  QPoint BelowTheEntries() const { return QPoint(list->viewport()->width() / 2, list->viewport()->height() - 5); }

  std::unique_ptr<QWidget> window;
  ProjectList* list = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(ProjectListTest, ALongEntryScrollsSideways) {
  Make();
  list->addItems({QStringLiteral("Form=mainfrm.frm"), QStringLiteral("Module=Orders; Orders.bas")});
  QApplication::processEvents();
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "short entries fit";

  list->addItem(LongEntry);
  QApplication::processEvents();
  ASSERT_TRUE(list->horizontalScrollBar()->isVisible());
  EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
  const QRect entry = list->visualItemRect(list->item(2));
  EXPECT_GE(entry.width(), list->fontMetrics().horizontalAdvance(LongEntry)) << "not cut short";
  // Scrolled to the end, the entry's end shows.
  list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
  EXPECT_LE(list->visualItemRect(list->item(2)).right(), list->viewport()->rect().right() + 1);
  EXPECT_GE(list->visualItemRect(list->item(2)).right(), list->viewport()->rect().right() - 10);
}

TEST_F(ProjectListTest, EachEntrysTipIsItsFullText) {
  Make();
  list->addItem(QStringLiteral("Form=mainfrm.frm"));
  list->addItems({LongEntry, QStringLiteral("Module=Orders; Orders.bas")});
  list->insertItem(0, QStringLiteral("Class=Ledger; Ledger.cls"));
  auto* made = new QListWidgetItem(QStringLiteral("Module=Report; Report.bas"));
  list->addItem(made);
  for (int row = 0; row < list->count(); ++row) {
    EXPECT_EQ(list->item(row)->data(Qt::ToolTipRole).toString(), list->item(row)->text()) << row;
  }
  made->setText(QStringLiteral("Module=Report; Reports\\Report.bas"));
  EXPECT_EQ(made->toolTip(), QStringLiteral("Module=Report; Reports\\Report.bas")) << "follows the text";
  list->clear();
  list->addItem(QStringLiteral("Form=other.frm"));
  EXPECT_EQ(list->item(0)->toolTip(), QStringLiteral("Form=other.frm"));

  // The item view shows it for the entry under the pointer.
  list->clear();
  list->addItems({QStringLiteral("Form=mainfrm.frm"), LongEntry});
  QApplication::processEvents();
  for (int row : {1, 0}) {
    const QPoint at = OnEntry(row);
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000)) << row;
    EXPECT_EQ(QToolTip::text(), list->item(row)->text()) << row;
  }
  QToolTip::hideText();
}

// The help tip of the list is for the list's room beside its entries: over
// an entry only the entry's own tip shows, whichever was made first, the
// list or the help tips.
TEST_F(ProjectListTest, TheListsHelpTipGivesWayToTheEntryTips) {
  TipSettings settings;
  settings.delay = 0;
  for (const bool tipsFirst : {true, false}) {
    SCOPED_TRACE(tipsFirst ? "help tips made first" : "list made first");
    std::unique_ptr<HelpTips> tips;
    if (tipsFirst) tips = std::make_unique<HelpTips>(settings);
    Make();
    if (!tipsFirst) tips = std::make_unique<HelpTips>(settings);
    list->addItems({QStringLiteral("Form=mainfrm.frm"), LongEntry});
    QApplication::processEvents();

    MoveTo(BelowTheEntries());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips->tipShown(); }, 2000));
    EXPECT_EQ(tips->shownText(), ListTip);

    MoveTo(OnEntry(1));
    EXPECT_FALSE(tips->tipShown()) << "hidden as the pointer reaches an entry";
    QTest::qWait(100);
    EXPECT_FALSE(tips->tipShown()) << "and not shown over it";
    MoveTo(OnEntry(0));
    QTest::qWait(100);
    EXPECT_FALSE(tips->tipShown());

    MoveTo(BelowTheEntries());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips->tipShown(); }, 2000)) << "back beside the entries";
    EXPECT_EQ(tips->shownText(), ListTip);

    // The other controls keep their tips.
    SetTip(other, "Another control");
    const QPoint onOther = window->windowHandle()->mapFromGlobal(other->mapToGlobal(other->rect().center()));
    QTest::mouseMove(window->windowHandle(), onOther + QPoint(1, 1));
    QTest::mouseMove(window->windowHandle(), onOther);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips->tipShown(); }, 2000));
    EXPECT_EQ(tips->shownText(), QStringLiteral("Another control"));

    // An empty list is all room beside the entries.
    list->clear();
    MoveTo(QPoint(20, 8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips->tipShown(); }, 2000));
    EXPECT_EQ(tips->shownText(), ListTip);
    tips.reset();
    window.reset();
  }
}

// The list shows that it has the keyboard focus, empty or not.
TEST_F(ProjectListTest, TheFocusShowsAsARingOfTheHighlightColour) {
  Make();
  const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
  const auto edges = [this] {
    const QImage image = list->grab().toImage();
    return std::vector<QColor>{image.pixelColor(0, image.height() / 2), image.pixelColor(image.width() / 2, 0),
                               image.pixelColor(image.width() - 1, image.height() / 2),
                               image.pixelColor(image.width() / 2, image.height() - 1)};
  };
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty" : "with entries");
    if (!empty) list->addItems({QStringLiteral("Form=mainfrm.frm"), LongEntry});
    other->setFocus();
    ASSERT_FALSE(list->hasFocus());
    for (const QColor& colour : edges()) EXPECT_NE(colour, highlight);

    QTest::keyClick(other, Qt::Key_Backtab);
    ASSERT_TRUE(list->hasFocus());
    for (const QColor& colour : edges()) EXPECT_EQ(colour, highlight);
    const QImage image = list->grab().toImage();
    const QColor inside = image.pixelColor(list->frameWidth(), image.height() / 2);
    EXPECT_NE(inside, list->palette().color(QPalette::Base)) << "a second line inside the frame";
  }
}

}  // namespace
}  // namespace lw
