// Every window's access keys: no two controls of one window answer the same
// Alt+key, and the commands people reach by keyboard have one.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPageSize>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mainfrm/main_form.h"
#include "support/main_form_rig.h"
#include "support/temp_dir.h"
#include "windows/font_picker.h"
#include "windows/help_window.h"
#include "windows/preview_window.h"
#include "windows/printer_setup_window.h"
#include "windows/printing_window.h"
#include "windows/progress_window.h"

namespace lw {
namespace {

// AccessKeys: the controls of window by the key their caption's "&" gives.
// A button whose shortcut was taken away (the key belongs to a menu item)
// has none; a label's key counts when it has a buddy to move to.
std::map<std::string, std::vector<std::string>> AccessKeys(const QWidget& window) {
  std::map<std::string, std::vector<std::string>> keys;
  const auto add = [&keys](const QString& caption, const QString& who) {
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty()) keys[key.toString().toStdString()].push_back(who.toStdString() + " \"" + caption.toStdString() + "\"");
  };
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->shortcut().isEmpty()) add(button->text(), button->objectName());
  }
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->buddy() != nullptr) add(label->text(), label->objectName());
  }
  for (const QMenuBar* bar : window.findChildren<QMenuBar*>()) {
    for (const QAction* action : bar->actions()) add(action->text(), action->objectName());
  }
  return keys;
}

void ExpectUnique(const QWidget& window, const char* name) {
  SCOPED_TRACE(name);
  const auto keys = AccessKeys(window);
  EXPECT_FALSE(keys.empty()) << "no access keys at all";
  for (const auto& [key, controls] : keys) {
    std::string all;
    for (const std::string& control : controls) all += " " + control;
    EXPECT_EQ(controls.size(), 1u) << key << " is the access key of" << all;
  }
}

TEST(AccessKeys, EveryWindowHasEachKeyOnce) {
  testing::TempDir dir;
  testing::MainFormRig rig(dir.path());
  MainForm main(rig.services);
  ExpectUnique(main, "main window");
  EXPECT_EQ(AccessKeys(main).count("Alt+T"), 1u) << "Printer Setup has no access key";

  ProgressWindow progress(dir.path(), rig.messages, nullptr);
  ExpectUnique(progress, "progress window");
  PreviewWindow preview(rig.engine, nullptr, rig.messages);
  ExpectUnique(preview, "preview");
  PrinterSetupWindow setup(nullptr, {QStringLiteral("office")}, QStringLiteral("office"), QString(),
                           QPageSize(QPageSize::A4), rig.messages);
  ExpectUnique(setup, "printer setup");
  FontPicker fonts;
  ExpectUnique(fonts, "font picker");
  HelpWindow help;
  ExpectUnique(help, "help window");
  PrintingWindow printing;
  const auto printingKeys = AccessKeys(printing);
  for (const auto& [key, controls] : printingKeys) EXPECT_EQ(controls.size(), 1u) << "printing window: " << key;
}

}  // namespace
}  // namespace lw
