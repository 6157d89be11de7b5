// The option defaults Arial and Courier New on a machine with only the
// Liberation and DejaVu fonts (fontconfig limited to those two folders):
// the window shows the stored names, the picker lists and keeps them with a
// sample in the font that prints, and a listing embeds that font.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include "mainfrm/main_form.h"
#include "support/main_form_rig.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

using testing::CaptureOutput;
using testing::OnModal;
using testing::ReadBytes;
using testing::ShellQuoted;
using testing::TempDir;

TEST(OnlyLiberationAndDejaVu, TheMachineHasNoOtherFonts) {
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  // Besides the two, only fontconfig's generic names.
  const QStringList generic = {"Monospace", "Sans Serif", "Serif"};
  for (const QString& family : families) {
    EXPECT_TRUE(family.startsWith(u"Liberation") || family.startsWith(u"DejaVu") || generic.contains(family))
        << family.toStdString();
  }
  EXPECT_FALSE(families.contains(u"Arial"));
  EXPECT_FALSE(families.contains(u"Courier New"));
}

class DefaultFontsTest : public ::testing::Test {
 protected:
  DefaultFontsTest() : rig(m_dir.path()) {}  // no options file yet: the defaults

  TempDir m_dir;
  testing::MainFormRig rig;
};

TEST_F(DefaultFontsTest, PickerKeepsTheStoredNamesAndShowsTheFontsThatPrint) {
  MainForm form(rig.services);
  form.show();
  struct Case {
    const char* button;
    const char* stored;
    const char* printsIn;
  };
  for (const Case& c : {Case{"font_btn_0", "Arial", "Liberation Sans"},
                        Case{"font_btn_1", "Courier New", "Liberation Mono"}}) {
    SCOPED_TRACE(c.button);
    auto* button = form.findChild<QPushButton*>(c.button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), c.stored);

    bool shown = false;
    OnModal(&form, [&](QWidget* picker) {
      shown = true;
      auto* names = picker->findChild<QComboBox*>("name_list");
      auto* sample = picker->findChild<QLabel*>("Label1");
      EXPECT_EQ(names->currentText(), c.stored);
      EXPECT_NE(names->findText(c.printsIn), -1);
      EXPECT_EQ(QFontInfo(sample->font()).family(), c.printsIn);
      picker->findChild<QPushButton*>("btn_0")->click();  // Select, the list untouched
    });
    button->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(button->text(), c.stored);
  }
  EXPECT_EQ(form.CurrentOptions().headerFont, "Arial");
  EXPECT_EQ(form.CurrentOptions().codeFont, "Courier New");
  form.close();
  const std::string saved = ReadBytes(rig.services.iniFile);
  EXPECT_NE(saved.find("HeaderFont=Arial\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("CodeFont=Courier New\r\n"), std::string::npos) << saved;
}

// The listing itself, printed with the defaults by the program, embeds the
// fonts the picker's sample showed.
TEST_F(DefaultFontsTest, AListingWithTheDefaultsEmbedsTheLiberationFonts) {
  if (std::system("command -v pdffonts >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdffonts is not installed";
  const std::string pdf = m_dir / "orders.pdf";
  const std::string project = std::string(LW_EXAMPLES_DIR) + "/vb4/OrderDesk.vbp";
  const int status = std::system(("LINEWRIGHT_INI=" + ShellQuoted(m_dir / "absent.ini") + " " +
                                  ShellQuoted(LW_LINEWRIGHT_BIN) + " print -o " + ShellQuoted(pdf) + " " +
                                  ShellQuoted(project) + " orders.bas >/dev/null")
                                     .c_str());
  ASSERT_EQ(status, 0);
  const std::string fonts = CaptureOutput("pdffonts " + ShellQuoted(pdf));
  EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find("DejaVu"), std::string::npos) << fonts;
}

}  // namespace
}  // namespace lw

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Before Qt and the program under test first ask fontconfig.
  setenv("FONTCONFIG_FILE", LW_FONTCONFIG_FILE, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
