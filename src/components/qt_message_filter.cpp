#include "components/qt_message_filter.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace lw {
namespace {

QtMessageHandler g_previous = nullptr;
const char* g_fatalWhat = nullptr;
const char* g_hint = "";

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (type == QtFatalMsg && g_fatalWhat != nullptr) {
    std::fprintf(stderr, "linewright: %s: %s\n%s", g_fatalWhat, qPrintable(message), g_hint);
    std::fflush(stderr);
    std::_Exit(2);
  }
  if (g_previous != nullptr) {
    g_previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

void InstallQtMessageFilter(const char* fatalWhat, const char* hint) {
  g_fatalWhat = fatalWhat;
  g_hint = hint != nullptr ? hint : "";
  const QtMessageHandler previous = qInstallMessageHandler(FilterMessages);
  if (previous != FilterMessages) g_previous = previous;
}

}  // namespace lw
