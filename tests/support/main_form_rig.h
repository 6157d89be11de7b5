#pragma once

// What tests of the main window run it on: a layout engine over the fake
// measurer and a recording printer, recording messages and help, and an
// options file in the test's folder. OnModal acts on a dialog the window
// opens and waits for.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>

#include "components/layout_engine.h"
#include "help/help_access.h"
#include "mainfrm/main_form.h"
#include "support/fake_print_parts.h"
#include "support/recording_help_viewer.h"
#include "support/recording_messages.h"

namespace lw::testing {

struct MainFormRig {
  // folder holds the help file (if the test writes one) and kavro.ini.
  explicit MainFormRig(const std::string& folder) : engine(measurer, output) {
    help.HelpInit(&viewer, folder);
    services.messages = &messages;
    services.help = &help;
    services.engine = &engine;
    services.iniFile = folder + "/kavro.ini";
  }

  test::FakeMeasurer measurer;
  test::RecordingOutput output;
  LayoutEngine engine;
  RecordingMessages messages;
  RecordingHelpViewer viewer;
  HelpAccess help;
  MainFormServices services;
};

// Find: parent's child of that object name; a test failure when there is none.
template <typename T>
T* Find(const QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromUtf8(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// OnModal runs act on the next modal window that opens (a dialog the
// command under test shows and waits for).
inline void OnModal(QObject* context, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(context);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, context, [timer, act = std::move(act)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start();
}

}  // namespace lw::testing
