// The printing window driven as a print command's observer drives it: the
// listing in progress, the bar of listings done, the pages, and the three
// ways of cancelling.

#include "windows/printing_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>

// Failures show QStrings as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace lw {
namespace {

// The pointers belong to the window they were looked up in, so a Parts must not be used after that
// window is destroyed.
struct Parts {
  QLabel* name;
  QProgressBar* bar;
  QLabel* pages;
  QPushButton* cancel;
};

Parts Find(const PrintingWindow& window) {
  // The lookup goes by object name and widget type together; findChild gives null if either
  // differs, so renaming a control in the window fails the check below.
  Parts parts{window.findChild<QLabel*>("name_lbl"), window.findChild<QProgressBar*>("files_bar"),
              window.findChild<QLabel*>("pages_lbl"), window.findChild<QPushButton*>("cancel_btn")};
  EXPECT_TRUE(parts.name && parts.bar && parts.pages && parts.cancel);
  return parts;
}

TEST(PrintingWindow, FollowsTheListingsAndPagesOfTheWholeCommand) {
  QWidget main;
  main.resize(600, 400);
  main.show();
  // Declared after main, so it is destroyed first, while main still exists.
  PrintingWindow window(&main);
  const Parts parts = Find(window);
  window.Begin("Printing", 3);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Printing");
  EXPECT_EQ(window.windowModality(), Qt::WindowModal);
  EXPECT_EQ(parts.bar->maximum(), 3);
  EXPECT_EQ(parts.bar->text(), "0 of 3 files");
  EXPECT_TRUE(parts.cancel->isDefault());

  // The index counts from 0 and equals the listings already finished: Listing(1) below shows "1 of
  // 3 files" and puts the page text back to "Starting...".
  window.Listing(0, "mainfrm.frm");
  EXPECT_EQ(parts.name->text(), "mainfrm.frm");
  EXPECT_TRUE(window.PageDone(1));
  EXPECT_TRUE(window.PageDone(2));
  EXPECT_EQ(parts.pages->text(), "Page 2");
  window.Listing(1, "orders.bas");
  EXPECT_EQ(parts.name->text(), "orders.bas");
  EXPECT_EQ(parts.bar->text(), "1 of 3 files");
  EXPECT_EQ(parts.pages->text(), "Starting...");
  // Listings of a batch are done together, after they were started.
  window.Listing(2, "report.bas");
  // This takes a count, not an index, so 3 fills the bar of three, which a last index of 2 could
  // not do.
  window.ListingsDone(3);
  EXPECT_EQ(parts.bar->text(), "3 of 3 files");
  window.ListingsDone(2);  // never backwards
  EXPECT_EQ(parts.bar->value(), 3);
  window.End();
  EXPECT_FALSE(window.isVisible());
}

TEST(PrintingWindow, ALongNameKeepsItsEndAndShowsWholeInItsTip) {
  PrintingWindow window;
  const Parts parts = Find(window);
  window.Begin("Printing", 1);
  // 200 letters and the 11 of "/orders.bas" make 211 characters, too long for the label, so the
  // start has to give way to the file name.
  const QString name = QString(200, QLatin1Char('d')) + QStringLiteral("/orders.bas");
  window.Listing(0, name);
  EXPECT_TRUE(parts.name->text().endsWith("orders.bas")) << parts.name->text().toStdString();
  EXPECT_LE(parts.name->fontMetrics().horizontalAdvance(parts.name->text()), parts.name->width());
  EXPECT_EQ(parts.name->toolTip(), name);
  window.End();
}

TEST(PrintingWindow, ItsTextsFitTheirControls) {
  PrintingWindow window;
  const Parts parts = Find(window);
  // Three-digit counts and a five-digit page make the texts long, so that a control sized for
  // small numbers shows up here.
  window.Begin("Printing", 175);
  window.ListingsDone(175);
  window.PageDone(12345);
  // The casts give the braced list one element type, which the loop needs to deduce it.
  for (QWidget* part : {static_cast<QWidget*>(parts.name), static_cast<QWidget*>(parts.pages),
                        static_cast<QWidget*>(parts.cancel), static_cast<QWidget*>(parts.bar)}) {
    SCOPED_TRACE(part->objectName().toStdString());
    EXPECT_TRUE(window.rect().contains(part->geometry())) << part->geometry().x() << "," << part->geometry().y();
    EXPECT_GE(part->height(), part->fontMetrics().height());
  }
  // Multiplying before dividing keeps the integer arithmetic close: a hint of 90 asks for at least
  // 67.
  EXPECT_GE(parts.cancel->width(), parts.cancel->sizeHint().width() * 3 / 4);
  EXPECT_GE(parts.bar->width(), parts.bar->fontMetrics().horizontalAdvance(parts.bar->text()));
  window.End();
}

// Cancel, Esc and the window's close all stop the command at its next page;
// the window stays until the command ends it.
TEST(PrintingWindow, CancelEscAndCloseStopTheCommand) {
  // Each way of cancelling is a function of the window, so all three run through the same checks,
  // each on a new window.
  struct Case {
    const char* name;
    std::function<void(PrintingWindow&)> cancel;
  };
  const Case cases[] = {
      {"Cancel", [](PrintingWindow& w) { Find(w).cancel->click(); }},
      {"Esc", [](PrintingWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"close", [](PrintingWindow& w) { w.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintingWindow window;
    const Parts parts = Find(window);
    window.Begin("Printing", 2);
    window.Listing(0, "orders.bas");
    EXPECT_TRUE(window.PageDone(1));
    c.cancel(window);
    EXPECT_TRUE(window.Cancelled());
    // The result of PageDone tells the command whether to go on; after a cancel it is false, and
    // the label keeps "Cancelling..." instead of showing "Page 2".
    EXPECT_FALSE(window.PageDone(2));
    EXPECT_EQ(parts.pages->text(), "Cancelling...");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(parts.cancel->isEnabled());
    window.End();
    // The next command starts afresh.
    window.Begin("Printing", 1);
    // Begin has to clear the cancelled state of the reused window, or the next command would stop
    // at its first page.
    EXPECT_FALSE(window.Cancelled());
    EXPECT_TRUE(window.PageDone(1));
    EXPECT_TRUE(parts.cancel->isEnabled());
    window.End();
  }
}

}  // namespace
}  // namespace lw
