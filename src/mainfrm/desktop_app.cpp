/*
 * Checks that a display is configured, builds the application and its services as locals, and
 * lends them to the main window by pointer for the length of the event loop. Construction order
 * matters: the message filter precedes QApplication, and the form comes last, so it is destroyed
 * first while the services it points to still exist.
 */
#include "mainfrm/desktop_app.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "windows/help_tips.h"
#include "components/qt_message_filter.h"
#include "components/qt_outputs.h"
#include "components/qt_print_engine.h"
#include "help/help_access.h"
#include "mainfrm/help_key.h"
#include "mainfrm/main_form.h"
#include "mainfrm/qt_pointer_service.h"
#include "options/options_location.h"
#include "windows/help_window.h"
#include "windows/program_picture.h"
#include "windows/qt_message_service.h"

namespace lw {
namespace {

constexpr const char* CommandsHint = "The commands work without a window; see 'linewright --help'.\n";

// A variable that is set but empty counts as not set, so DISPLAY="" alone still leads to the
// message and exit code 2.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int RunDesktop(int argc, char** argv) {
  // QT_QPA_PLATFORM is enough by itself, since it can name a Qt platform that needs no display,
  // such as "offscreen".
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    std::fprintf(stderr, "linewright: no display to open the window on (DISPLAY is not set)\n%s", CommandsHint);
    return 2;
  }
  // A display that cannot be opened is said plainly, with the usual failure
  // status, instead of Qt's abort.
  InstallQtMessageFilter("cannot open the window", CommandsHint);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Linewright"));
  QApplication::setWindowIcon(ProgramIcon());

  QtPointerService pointer;
  SetPointerService(&pointer);
  QtMessageService messages;

  HelpWindow helpWindow;
  HelpAccess help;
  auto programDir = ProgramDirectory();
  help.HelpInit(&helpWindow, programDir ? programDir.value() : std::string("."));
  HelpKey helpKey(help, messages, &helpWindow);
  HelpTips tips;

  QtPrintEngine engine;
  MainFormServices services;
  services.messages = &messages;
  services.help = &help;
  services.engine = &engine;
  services.printer = &ApplicationPrinter();
  auto iniFile = OptionsFilePath("");
  if (iniFile) services.iniFile = iniFile.value();

  MainForm form(services);
  messages.SetParent(&form);
  // The project given is loaded before the window shows, so it appears with
  // its list filled.
  if (argc == 2) form.OpenPath(QString::fromLocal8Bit(argv[1]));
  form.show();
  helpWindow.PlaceBeside(&form);
  const int code = QApplication::exec();
  // The pointer service is a local, so it is unregistered before it goes out of scope.
  SetPointerService(nullptr);
  return code;
}

}  // namespace lw
