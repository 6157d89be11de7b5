// The printer setup window's keyboard: an access key for every labelled
// control and button, none used twice, each reaching its control; and its
// own help topic.

#include "windows/printer_setup_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPageSize>
#include <QTest>
#include <map>
#include <string>

#include "help/help_access.h"
#include "support/recording_messages.h"

namespace lw {
namespace {

// AccessKey: the letter after the single "&" of a caption, or 0.
QChar AccessKey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toLower();
    ++i;  // "&&" is an ampersand
  }
  return QChar();
}

TEST(PrinterSetupWindow, EveryControlHasAnAccessKeyOfItsOwnThatReachesIt) {
  testing::RecordingMessages messages;
  // PDF files chosen: the folder and paper can be reached.
  PrinterSetupWindow window(nullptr, {"Office", "Laser"}, "Laser", QStringLiteral("/tmp/listings"),
                            QPageSize(QPageSize::A4), messages);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  std::map<QChar, QString> owners;  // key: the caption that uses it
  std::map<QChar, QWidget*> targets;
  const auto take = [&](const QString& caption, QWidget* target) {
    const QChar key = AccessKey(caption);
    EXPECT_FALSE(key.isNull()) << "no access key: " << caption.toStdString();
    if (key.isNull()) return;
    const auto [at, added] = owners.emplace(key, caption);
    EXPECT_TRUE(added) << "Alt+" << QString(key).toStdString() << ": " << caption.toStdString() << " and "
                       << at->second.toStdString();
    targets.emplace(key, target);
  };
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->buddy() != nullptr) take(label->text(), label->buddy());
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    // OK and Cancel answer Enter and Esc.
    if (button->objectName() == u"ok_btn" || button->objectName() == u"cancel_btn") continue;
    take(button->text(), button);
  }
  EXPECT_EQ(owners.size(), 5u);  // printer list, folder, paper, Browse, Printer Settings

  // Each key of a label reaches its control (a button's would press it).
  int reached = 0;
  for (const auto& [key, target] : targets) {
    if (qobject_cast<QAbstractButton*>(target) != nullptr) continue;
    SCOPED_TRACE(QString(key).toStdString());
    window.findChild<QWidget*>("ok_btn")->setFocus();
    QTest::keyClick(&window, key.toLatin1(), Qt::AltModifier);
    EXPECT_TRUE(target->hasFocus()) << target->objectName().toStdString();
    ++reached;
  }
  EXPECT_EQ(reached, 3);
}

TEST(PrinterSetupWindow, HasAHelpTopicOfItsOwn) {
  testing::RecordingMessages messages;
  PrinterSetupWindow window(nullptr, {}, QString(), QString(), QPageSize(QPageSize::A4), messages);
  EXPECT_EQ(window.property("helpTopic").toInt(), HelpTopicPrinterSetup);
  EXPECT_NE(HelpTopicPrinterSetup, HelpTopicMainWindow);
}

}  // namespace
}  // namespace lw
