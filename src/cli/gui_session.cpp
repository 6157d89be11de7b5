#include "cli/gui_session.h"

#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace lw {
namespace {

int g_argc = 1;
char g_name[] = "linewright";
char* g_argv[] = {g_name, nullptr};

QtMessageHandler g_previous = nullptr;

// Qt warns when XDG_RUNTIME_DIR is unset (as in CI and under sudo) and then
// does without it; that says nothing to a user of the command line.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (g_previous != nullptr) {
    g_previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

GuiSession::GuiSession() {
  if (QGuiApplication::instance() != nullptr) return;
  // The command line opens no window, whatever display the session has.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_previous = qInstallMessageHandler(FilterMessages);
  m_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
}

GuiSession::~GuiSession() = default;

}  // namespace lw
