// The font picker driven as the main window drives it: create it, write the
// current name, place it, exec() it, read the name back, with the test acting
// on the controls while the dialog is on show.

#include "windows/font_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "windows/window_geometry.h"

// Failures show QStrings as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace lw {
namespace {

const QString Sample = QStringLiteral("AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890");

QStringList PublicFamilies() {
  QStringList families;
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::isPrivateFamily(family)) families.append(family);
  }
  return families;
}

class FontPickerTest : public ::testing::Test {
 protected:
  FontPickerTest() {
    main.resize(600, 400);
    main.move(100, 100);
    main.show();
    const QStringList families = PublicFamilies();
    if (!families.isEmpty()) installed = families.contains(QStringLiteral("Liberation Mono"))
                                             ? QStringLiteral("Liberation Mono")
                                             : families[families.size() / 2];
  }

  struct Shown {
    QComboBox* list;
    QLabel* sample;
    QPushButton* select;
    QPushButton* cancel;
  };

  // Pick runs the caller's exchange with current and returns the holder's
  // text afterwards; whileShown acts on the dialog on show and must end it.
  QString Pick(const QString& current, const std::function<void(FontPicker&, const Shown&)>& whileShown) {
    FontPicker picker(&main);
    picker.SetTempName(current);
    PlaceOver(&picker, &main);
    QTimer::singleShot(0, &picker, [&] {
      const Shown shown{picker.findChild<QComboBox*>(QStringLiteral("name_list")),
                        picker.findChild<QLabel*>(QStringLiteral("Label1")),
                        picker.findChild<QPushButton*>(QStringLiteral("btn_0")),
                        picker.findChild<QPushButton*>(QStringLiteral("btn_1"))};
      if (shown.list == nullptr || shown.sample == nullptr || shown.select == nullptr || shown.cancel == nullptr) {
        ADD_FAILURE() << "a control is missing";
      } else if (!QTest::qWaitForWindowActive(&picker)) {
        ADD_FAILURE() << "the picker did not become the active window";
      } else {
        whileShown(picker, shown);
      }
      if (picker.isVisible()) {
        ADD_FAILURE() << "the picker is still on show";
        picker.done(QDialog::Rejected);
      }
    });
    picker.exec();
    EXPECT_FALSE(picker.isVisible());
    return picker.TempName();
  }

  QWidget main;
  QString installed;  // a family of this machine
};

TEST_F(FontPickerTest, ListsEveryInstalledFamilyAndTheDefaultsOnceInAlphabeticalOrder) {
  const QStringList families = PublicFamilies();
  ASSERT_FALSE(families.isEmpty());
  Pick(installed, [&](FontPicker&, const Shown& shown) {
    EXPECT_FALSE(shown.list->isEditable());
    QStringList listed;
    for (int i = 0; i < shown.list->count(); ++i) listed.append(shown.list->itemText(i));
    for (int i = 1; i < listed.size(); ++i) {
      EXPECT_LT(QString::compare(listed[i - 1], listed[i], Qt::CaseInsensitive), 1) << listed[i - 1].toStdString();
      EXPECT_NE(listed[i - 1], listed[i]);
    }
    // The system's families, and the options' defaults, which it serves
    // through aliases (fonts-liberation).
    QStringList expected = families + QStringList{"Arial", "Courier New"};
    expected.removeDuplicates();
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    shown.cancel->click();
  });
}

// The holder's name finds its entry; "&Select" without touching the list
// returns it, and the sample shows it at 24 pt.
TEST_F(FontPickerTest, SelectReturnsTheEntryTheHeldNameFinds) {
  ASSERT_FALSE(installed.isEmpty());
  const QString first = [] {
    QStringList families = PublicFamilies() + QStringList{"Arial", "Courier New"};
    return *std::min_element(families.begin(), families.end(), [](const QString& a, const QString& b) {
      const int c = QString::compare(a, b, Qt::CaseInsensitive);
      return c != 0 ? c < 0 : a < b;
    });
  }();
  struct Case {
    QString current;
    QString found;
  };
  const std::vector<Case> cases = {
      {installed, installed},
      {QStringLiteral("  ") + installed + QStringLiteral(" "), installed},  // blanks around the stored name
      {installed.toLower(), installed},                                     // options file in other letter case
      {installed.toUpper(), installed},
      // A name the system does not have is kept: it prints in the fallback.
      {QStringLiteral("No Such Font Family"), QStringLiteral("No Such Font Family")},
      {QStringLiteral(" Lucida Console "), QStringLiteral("Lucida Console")},
      {QString(), first},  // an empty option still gets a list
      // The defaults, which the system serves through its aliases for the
      // metric-compatible Liberation fonts, are found and kept as they are.
      {QStringLiteral("Courier New"), QStringLiteral("Courier New")},
      {QStringLiteral(" Arial "), QStringLiteral("Arial")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current.toStdString());
    const QString chosen = Pick(c.current, [&](FontPicker&, const Shown& shown) {
      EXPECT_EQ(shown.list->currentText(), c.found);
      EXPECT_EQ(shown.sample->text(), Sample);
      EXPECT_EQ(shown.sample->font().family(), c.found);
      EXPECT_EQ(shown.sample->font().pointSize(), 24);
      // The sample shows an installed font: the one the name prints in.
      EXPECT_TRUE(PublicFamilies().contains(QFontInfo(shown.sample->font()).family()));
      shown.select->click();
    });
    EXPECT_EQ(chosen, c.found);
  }
}

TEST_F(FontPickerTest, CancelEscAndCloseKeepTheHeldName) {
  ASSERT_FALSE(installed.isEmpty());
  const QString current = QStringLiteral(" ") + installed.toLower();
  const std::vector<std::pair<const char*, std::function<void(FontPicker&, const Shown&)>>> ways = {
      {"Cancel", [](FontPicker&, const Shown& shown) { shown.cancel->click(); }},
      {"Alt+C",
       [](FontPicker& picker, const Shown&) {
         QTest::keyClick(&picker, Qt::Key_C, Qt::AltModifier);  // clicks after the button's press animation
         EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.isVisible(); }));
       }},
      {"Esc in the list", [](FontPicker&, const Shown& shown) { QTest::keyClick(shown.list, Qt::Key_Escape); }},
      {"Esc on Select", [](FontPicker&, const Shown& shown) { QTest::keyClick(shown.select, Qt::Key_Escape); }},
      {"window close", [](FontPicker& picker, const Shown&) { EXPECT_TRUE(picker.close()); }},
  };
  for (const auto& [name, end] : ways) {
    SCOPED_TRACE(name);
    const QString chosen = Pick(current, [&](FontPicker& picker, const Shown& shown) {
      // Another entry under the selection, then the dialog goes without it.
      shown.list->setCurrentIndex(shown.list->currentIndex() == 0 ? 1 : 0);
      end(picker, shown);
    });
    EXPECT_EQ(chosen, current);
  }
}

// The keyboard moves the selection; the sample follows it and "&Select"
// returns the new entry.
TEST_F(FontPickerTest, SampleFollowsTheSelection) {
  ASSERT_GE(PublicFamilies().size(), 2);
  QString second;
  const QString chosen = Pick(QString(), [&](FontPicker& picker, const Shown& shown) {
    ASSERT_GE(shown.list->count(), 2);
    ASSERT_EQ(shown.list->currentIndex(), 0);
    shown.list->setFocus();
    QTest::keyClick(shown.list, Qt::Key_Down);
    second = shown.list->itemText(1);
    EXPECT_EQ(shown.list->currentIndex(), 1);
    EXPECT_EQ(shown.sample->font().family(), second);
    QTest::keyClick(&picker, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.isVisible(); }));
  });
  EXPECT_EQ(chosen, second);
}

// A second write of another name selects that one and does not list any
// family twice; a name the system lacks is listed only while it is held.
TEST_F(FontPickerTest, AnotherNameReselectsWithoutDoubling) {
  const QStringList families = PublicFamilies();
  ASSERT_GE(families.size(), 2);
  FontPicker picker(&main);
  auto* list = picker.findChild<QComboBox*>(QStringLiteral("name_list"));
  ASSERT_NE(list, nullptr);
  picker.SetTempName(QString());
  const int count = list->count();
  EXPECT_EQ(list->currentIndex(), 0);
  picker.SetTempName(installed);
  EXPECT_EQ(list->count(), count);
  EXPECT_EQ(list->currentText(), installed);
  EXPECT_EQ(picker.TempName(), installed);
  picker.SetTempName(QStringLiteral("No Such Font Family"));
  EXPECT_EQ(list->count(), count + 1);
  EXPECT_EQ(list->currentText(), QStringLiteral("No Such Font Family"));
  picker.SetTempName(installed);
  EXPECT_EQ(list->count(), count);
}

TEST_F(FontPickerTest, WindowControlsFitAndTabInOrder) {
  FontPicker picker(&main);
  picker.SetTempName(installed);
  EXPECT_EQ(picker.objectName(), QStringLiteral("font_form"));
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Font"));
  EXPECT_EQ(picker.property("helpTopic").toInt(), 4353);
  auto* holder = picker.findChild<QLabel*>(QStringLiteral("tempname"));
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->isHidden());
  EXPECT_EQ(holder->text(), installed);

  const char* order[] = {"name_list", "btn_0", "btn_1"};
  std::vector<QWidget*> widgets;
  for (const char* name : order) {
    auto* widget = picker.findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(widget, nullptr) << name;
    widgets.push_back(widget);
  }
  auto* sample = picker.findChild<QLabel*>(QStringLiteral("Label1"));
  ASSERT_NE(sample, nullptr);
  widgets.push_back(sample);
  for (QWidget* widget : widgets) {
    SCOPED_TRACE(widget->objectName().toStdString());
    EXPECT_TRUE(picker.rect().contains(widget->geometry())) << "clipped";
    EXPECT_TRUE(widget->property("tip").isNull());
  }
  EXPECT_FALSE(widgets[1]->geometry().intersects(widgets[2]->geometry()));
  EXPECT_LE(widgets[0]->geometry().bottom(), sample->geometry().top());
  EXPECT_LE(sample->geometry().bottom(), widgets[1]->geometry().top());

  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  widgets[0]->setFocus();
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widgets[i]) << order[i];
  }
  picker.reject();
}

}  // namespace
}  // namespace lw
