#include "runtime/print/gui_application.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace pb::print {

bool ensure_gui_application(std::string* why) {
  if (QCoreApplication* running = QCoreApplication::instance()) {
    if (qobject_cast<QGuiApplication*>(running)) return true;
    if (why) *why = "Printing needs a QGuiApplication, and the program runs a Qt application without one";
    return false;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "printing";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: from now on it is the program's Qt application.
  static QGuiApplication* made = new QGuiApplication(argc, argv);
  return made != nullptr;
}

}  // namespace pb::print
