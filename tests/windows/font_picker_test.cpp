// The font picker driven as the main window drives it: create it, write the
// current name, place it, exec() it, read the name back, with the test acting
// on the controls while the dialog is on show.

#include "windows/font_picker.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>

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

// PlainFamilies: the public families without their foundries, each once.
QStringList PlainFamilies() {
  QStringList families;
  for (const QString& entry : PublicFamilies()) families.append(FamilyName(entry));
  families.removeDuplicates();
  return families;
}

QStringList Listed(const QComboBox* list) {
  QStringList listed;
  for (int i = 0; i < list->count(); ++i) listed.append(list->itemText(i));
  return listed;
}

// AdvancesAlike: every character of "iImMW0 " advances alike in font.
bool AdvancesAlike(const QFont& font) {
  const QFontMetricsF metrics(font);
  const qreal first = metrics.horizontalAdvance(QLatin1Char('i'));
  for (const QChar c : QStringLiteral("IimMW0 ")) {
    if (std::abs(metrics.horizontalAdvance(c) - first) > first / 50) return false;
  }
  return true;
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
    // One entry per family: "C059 [urw]" and "C059 [UKWN]" are one "C059".
    for (const QString& name : listed) EXPECT_EQ(FamilyName(name), name);
    QStringList expected = PlainFamilies() + QStringList{"Arial", "Courier New"};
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

  const char* order[] = {"name_list", "fixed_pitch_chk", "btn_0", "btn_1"};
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
  EXPECT_FALSE(widgets[2]->geometry().intersects(widgets[3]->geometry()));
  EXPECT_LE(widgets[0]->geometry().bottom(), widgets[1]->geometry().top());
  EXPECT_LE(widgets[1]->geometry().bottom(), sample->geometry().top());
  EXPECT_LE(sample->geometry().bottom(), widgets[2]->geometry().top());

  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  widgets[0]->setFocus();
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widgets[i]) << order[i];
  }
  picker.reject();
}

TEST(FontFamilies, FamilyNameDropsTheFoundry) {
  const std::pair<const char*, const char*> cases[] = {
      {"C059 [UKWN]", "C059"},
      {"C059 [urw]", "C059"},
      {"Nimbus Sans [URW ]", "Nimbus Sans"},
      {"Nimbus Sans Narrow [urw]", "Nimbus Sans Narrow"},
      {"DejaVu Sans Mono", "DejaVu Sans Mono"},
      {"Courier New", "Courier New"},
      {"[urw]", "[urw]"},              // no family before the foundry
      {"Odd [1] Font", "Odd [1] Font"},  // brackets not at the end
      {"", ""},
  };
  for (const auto& [entry, family] : cases) EXPECT_EQ(FamilyName(QString::fromUtf8(entry)), QString::fromUtf8(family)) << entry;
}

TEST(FontFamilies, PreferredEntryIsTheResolvedOneElseTheRichestNamedFoundry) {
  const auto styles = [](const QString& entry) {
    if (entry == u"Nimbus Sans [urw]") return 4;
    if (entry == u"Nimbus Sans [URW ]" || entry == u"Nimbus Sans [UKWN]") return 2;
    return 4;
  };
  const QStringList nimbus{"Nimbus Sans [UKWN]", "Nimbus Sans [URW ]", "Nimbus Sans [urw]"};
  EXPECT_EQ(PreferredEntry(nimbus, QStringLiteral("Nimbus Sans [URW ]"), styles), u"Nimbus Sans [URW ]");
  EXPECT_EQ(PreferredEntry(nimbus, QStringLiteral("DejaVu Sans"), styles), u"Nimbus Sans [urw]");  // most styles
  const QStringList c059{"C059 [UKWN]", "C059 [urw]"};
  EXPECT_EQ(PreferredEntry(c059, QString(), styles), u"C059 [urw]");  // as many styles, a named foundry
  EXPECT_EQ(PreferredEntry({"Liberation Mono"}, QString(), styles), u"Liberation Mono");
  EXPECT_EQ(PreferredEntry({}, QString(), styles), QString());
}

// Every family once, without foundries, each one printing in itself, and
// the fixed-pitch ones marked.
TEST(FontFamilies, InstalledFamiliesAreOneEachAndMarkFixedPitch) {
  const std::vector<FontFamily> families = InstalledFontFamilies();
  ASSERT_FALSE(families.empty());
  QStringList names;
  for (const FontFamily& family : families) {
    SCOPED_TRACE(family.name.toStdString());
    EXPECT_EQ(FamilyName(family.name), family.name);
    EXPECT_FALSE(names.contains(family.name, Qt::CaseInsensitive)) << "listed twice";
    names.append(family.name);
    EXPECT_EQ(FamilyName(family.entry), family.name);
    EXPECT_TRUE(PublicFamilies().contains(family.entry));
    // The plain name prints in that family, not in another one.
    if (family.name != u"Monospace" && family.name != u"Sans Serif" && family.name != u"Serif") {
      EXPECT_EQ(FamilyName(QFontInfo(QFont(family.name)).family()), family.name);
    }
    if (family.fixedPitch) { EXPECT_TRUE(QFontDatabase::isFixedPitch(family.entry) || AdvancesAlike(QFont(family.name))); }
    if (!family.fixedPitch) { EXPECT_FALSE(AdvancesAlike(QFont(family.name))); }
  }
  EXPECT_EQ(names.size(), PlainFamilies().size());
  const auto fixed = [&](const char* name) {
    for (const FontFamily& family : families) {
      if (family.name == QString::fromUtf8(name)) return std::optional<bool>(family.fixedPitch);
    }
    return std::optional<bool>();
  };
  // fonts-liberation and fonts-dejavu-core, which test.sh installs.
  for (const char* mono : {"Liberation Mono", "DejaVu Sans Mono", "Noto Mono", "Nimbus Mono PS", "Noto Sans Mono"}) {
    if (fixed(mono).has_value()) { EXPECT_TRUE(*fixed(mono)) << mono; }
  }
  for (const char* proportional : {"Liberation Sans", "Liberation Serif", "DejaVu Sans", "C059", "Nimbus Sans"}) {
    if (fixed(proportional).has_value()) { EXPECT_FALSE(*fixed(proportional)) << proportional; }
  }
  ASSERT_TRUE(fixed("Liberation Mono").has_value());
}

class FontPickerListTest : public FontPickerTest {
 protected:
  static bool Marked(const QComboBox* list, int row) { return list->itemData(row, FixedPitchRole).toBool(); }
  static int Row(const QComboBox* list, const QString& name) { return list->findText(name, Qt::MatchExactly); }

  // MarkPixels: the dark pixels in the right third of the row as the list's
  // drop-down draws it.
  static int MarkPixels(QComboBox* list, int row) {
    QStyleOptionViewItem option;
    option.initFrom(list->view());
    option.font = list->view()->font();
    option.rect = QRect(0, 0, 360, 22);
    option.state = QStyle::State_Enabled;
    option.features = QStyleOptionViewItem::HasDisplay;
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = image.width() * 2 / 3; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    }
    return dark;
  }
};

TEST_F(FontPickerListTest, FixedPitchFamiliesAreMarkedInTheList) {
  FontPicker picker(&main);
  picker.SetTempName(QStringLiteral("Liberation Sans"));
  auto* list = picker.findChild<QComboBox*>(QStringLiteral("name_list"));
  ASSERT_NE(list, nullptr);
  const int mono = Row(list, QStringLiteral("Liberation Mono"));
  const int sans = Row(list, QStringLiteral("Liberation Sans"));
  const int courier = Row(list, QStringLiteral("Courier New"));
  const int arial = Row(list, QStringLiteral("Arial"));
  ASSERT_GE(mono, 0);
  ASSERT_GE(sans, 0);
  EXPECT_TRUE(Marked(list, mono));
  EXPECT_FALSE(Marked(list, sans));
  if (courier >= 0) { EXPECT_TRUE(Marked(list, courier)); }  // Liberation Mono by its alias
  if (arial >= 0) { EXPECT_FALSE(Marked(list, arial)); }
  // The mark is drawn: "fixed pitch" at the right of the entry.
  EXPECT_GT(MarkPixels(list, mono), 20);
  EXPECT_EQ(MarkPixels(list, sans), 0);
  // The entry's text stays the plain name.
  EXPECT_EQ(list->itemText(mono), u"Liberation Mono");
}

TEST_F(FontPickerListTest, FixedPitchOnlyStartsClearAndFiltersWhenChecked) {
  FontPicker picker(&main);
  auto* list = picker.findChild<QComboBox*>(QStringLiteral("name_list"));
  auto* only = picker.findChild<QCheckBox*>(QStringLiteral("fixed_pitch_chk"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->text(), u"&Fixed pitch only");
  // The header font: the box is there, unchecked, and every family listed.
  EXPECT_FALSE(only->isChecked());
  EXPECT_FALSE(only->isHidden());
  EXPECT_FALSE(picker.fixedPitchOnly());
  picker.SetTempName(QStringLiteral("Liberation Sans"));
  const QStringList all = Listed(list);

  // The code font: checked, only fixed-pitch families and the held name.
  picker.SetFixedPitchOnly(true);
  EXPECT_TRUE(only->isChecked());
  EXPECT_TRUE(picker.fixedPitchOnly());
  const QStringList fixed = Listed(list);
  EXPECT_LT(fixed.size(), all.size());
  EXPECT_TRUE(fixed.contains(u"Liberation Mono"));
  EXPECT_TRUE(fixed.contains(u"DejaVu Sans Mono"));
  EXPECT_FALSE(fixed.contains(u"DejaVu Sans"));
  EXPECT_FALSE(fixed.contains(u"Arial"));
  EXPECT_EQ(list->currentText(), u"Liberation Sans");  // the user's font is still there to keep
  for (int i = 0; i < list->count(); ++i) {
    if (list->itemText(i) != u"Liberation Sans") { EXPECT_TRUE(Marked(list, i)) << list->itemText(i).toStdString(); }
  }

  // The selection stays where it is when the box is cleared again.
  list->setCurrentIndex(Row(list, QStringLiteral("Liberation Mono")));
  QTest::mouseClick(only, Qt::LeftButton, {}, QPoint(4, only->height() / 2));
  EXPECT_FALSE(only->isChecked());
  EXPECT_EQ(Listed(list), all);
  EXPECT_EQ(list->currentText(), u"Liberation Mono");
  // Checked with a proportional family selected: the held name's entry.
  list->setCurrentIndex(Row(list, QStringLiteral("DejaVu Sans")));
  only->setChecked(true);
  EXPECT_EQ(list->currentText(), u"Liberation Sans");
}

TEST_F(FontPickerListTest, FixedPitchOnlyBeforeTheNameAndThroughTheDialog) {
  const QString chosen = [&] {
    FontPicker picker(&main);
    picker.SetFixedPitchOnly(true);  // before the name, as well as after
    picker.SetTempName(QStringLiteral("Courier New"));
    auto* list = picker.findChild<QComboBox*>(QStringLiteral("name_list"));
    EXPECT_EQ(list->currentText(), u"Courier New");
    for (int i = 0; i < list->count(); ++i) EXPECT_TRUE(Marked(list, i)) << list->itemText(i).toStdString();
    list->setCurrentIndex(Row(list, QStringLiteral("DejaVu Sans Mono")));
    picker.findChild<QPushButton*>(QStringLiteral("btn_0"))->click();
    return picker.TempName();
  }();
  EXPECT_EQ(chosen, u"DejaVu Sans Mono");  // a plain family name, for the options file
}

// A family that two foundries make is chosen by its plain name and prints
// in that family.
TEST_F(FontPickerListTest, AFoldedFamilyIsChosenAndShownByItsPlainName) {
  QString folded;
  for (const QString& entry : PublicFamilies()) {
    if (FamilyName(entry) != entry) {
      folded = FamilyName(entry);
      break;
    }
  }
  if (folded.isEmpty()) GTEST_SKIP() << "no family from two foundries here (fonts-urw-base35 has some)";
  const QString chosen = Pick(QString(), [&](FontPicker&, const Shown& shown) {
    const int row = Row(shown.list, folded);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Listed(shown.list).count(folded), 1);
    shown.list->setCurrentIndex(row);
    EXPECT_EQ(FamilyName(QFontInfo(shown.sample->font()).family()), folded);
    shown.select->click();
  });
  EXPECT_EQ(chosen, folded);
}

// The sample at 24 points is never cut off, in any listed font: its box is
// as high as its lines need, wrapped to its width, and inside the window.
TEST_F(FontPickerListTest, TheSampleFitsItsBoxInEveryFont) {
  FontPicker picker(&main);
  picker.SetTempName(QString());
  auto* list = picker.findChild<QComboBox*>(QStringLiteral("name_list"));
  auto* sample = picker.findChild<FontSample*>(QStringLiteral("Label1"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->lines().join(QString()), Sample);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  for (int i = 0; i < list->count(); ++i) {
    list->setCurrentIndex(i);
    SCOPED_TRACE(list->currentText().toStdString());
    ASSERT_EQ(sample->font().pointSize(), 24);
    EXPECT_LE(sample->sizeHint().height(), sample->height());
    EXPECT_EQ(sample->sizeHint().width(), sample->width());
    // Measured apart from the box's own sums: each line wrapped anywhere
    // to the room inside the frame.
    const QRect inner = sample->contentsRect().adjusted(FontSample::Padding, FontSample::Padding,
                                                        -FontSample::Padding, -FontSample::Padding);
    const QFontMetrics metrics(sample->font());
    int needed = 0;
    for (const QString& line : sample->lines()) {
      const QRect used = metrics.boundingRect(QRect(0, 0, inner.width(), INT_MAX / 2),
                                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, line);
      EXPECT_LE(used.width(), inner.width());
      needed += used.height();
    }
    EXPECT_LE(needed, inner.height());
    EXPECT_TRUE(picker.rect().contains(sample->geometry()));
    EXPECT_LE(sample->geometry().bottom(), picker.findChild<QWidget*>(QStringLiteral("btn_0"))->geometry().top());
  }
  // Drawn: text on the first line's row, and the blank inside the frame at
  // the bottom and right stays blank (nothing runs into the frame).
  list->setCurrentIndex(Row(list, QStringLiteral("Liberation Mono")));
  const QImage image = sample->grab().toImage();
  int dark = 0;
  int edge = 0;
  for (int y = 1; y < image.height() - 1; ++y) {
    for (int x = 1; x < image.width() - 1; ++x) {
      const bool ink = qGray(image.pixel(x, y)) < 128;
      dark += ink ? 1 : 0;
      if (ink && (y >= image.height() - 1 - FontSample::Padding / 2 || x >= image.width() - 1 - FontSample::Padding / 2)) ++edge;
    }
  }
  EXPECT_GT(dark, 500);
  EXPECT_EQ(edge, 0);
  // The window fits the screen.
  EXPECT_LE(picker.width(), picker.screen()->availableGeometry().width());
  EXPECT_LE(picker.height(), picker.screen()->availableGeometry().height());
  picker.reject();
}

}  // namespace
}  // namespace lw
