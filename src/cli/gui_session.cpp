#include "cli/gui_session.h"

#include <QGuiApplication>
#include <QHashFunctions>
#include <cstdlib>

#include "components/qt_message_filter.h"

namespace lw {
namespace {

int g_argc = 1;
char g_name[] = "linewright";
char* g_argv[] = {g_name, nullptr};

}  // namespace

GuiSession::GuiSession() {
  if (QGuiApplication::instance() != nullptr) return;
  // The command line opens no window, whatever display the session has.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  InstallQtMessageFilter();
  // Qt orders the objects of a PDF by its hashes: one seed for every run, so
  // that the same listings give the same bytes.
  QHashSeed::setDeterministicGlobalSeed();
  m_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
}

GuiSession::~GuiSession() = default;

}  // namespace lw
