#include "runtime/print/gui_application.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <mutex>
#include <new>

#include "platform/files/system_reason.h"

namespace pb::print {
namespace {

// What starting Qt takes at once: the platform's connection, the event loop's wakeup, fontconfig's
// configuration and caches. With fewer free Qt aborts (or fontconfig fails and Qt crashes); a process with
// fewer than this many free is about to run out anyway.
constexpr int kDescriptorsToStart = 16;

// 0 when that many descriptors can be opened now, else the errno of the open that failed.
int descriptors_short() {
  int taken[kDescriptorsToStart];
  int n = 0, err = 0;
  for (; n < kDescriptorsToStart; ++n) {
    taken[n] = ::open("/", O_PATH | O_CLOEXEC);
    if (taken[n] < 0) {
      err = errno;
      break;
    }
  }
  for (int i = 0; i < n; ++i) ::close(taken[i]);
  return err;
}

bool names(const QString& list, const QString& platform) {
  for (const QString& entry : list.split(u';', Qt::SkipEmptyParts))
    if (entry.section(u':', 0, 0).trimmed().compare(platform, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

std::string qt_platforms() {
  QString list = qEnvironmentVariable("QT_QPA_PLATFORM").trimmed();
  if (list.isEmpty()) {
    QStringList shown;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) shown << QStringLiteral("xcb");
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
      if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland") shown.prepend(QStringLiteral("wayland"));
      else shown << QStringLiteral("wayland");
    }
    list = shown.join(u';');
  }
  if (!names(list, QStringLiteral("offscreen"))) list += list.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral(";offscreen");
  return list.toStdString();
}

bool ensure_gui_application(std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  static std::mutex making;
  std::lock_guard guard(making);
  if (QCoreApplication* running = QCoreApplication::instance()) {
    if (qobject_cast<QGuiApplication*>(running)) return true;
    return fail("Printing needs a QGuiApplication, and the program runs a Qt application without one");
  }
  if (const int err = descriptors_short())
    return fail("Cannot start Qt to print: fewer than " + std::to_string(kDescriptorsToStart) +
                " file descriptors are free: " + platform::system_reason(err));
  // Passed as -platform, which Qt takes before QT_QPA_PLATFORM: the host's environment stays as it was.
  static std::string platforms;
  platforms = qt_platforms();
  static char name[] = "printing", option[] = "-platform";
  static int argc;
  static char* argv[4];
  argc = 3;
  argv[0] = name;
  argv[1] = option;
  argv[2] = platforms.data();
  argv[3] = nullptr;
  try {
    // Kept for the life of the process: from now on it is the program's Qt application.
    new QGuiApplication(argc, argv);
    // The faces are found now, while descriptors are known to be free: fontconfig short of them fails
    // in ways Qt does not survive.
    QFontDatabase::families();
  } catch (const std::bad_alloc&) {
    return fail("Not enough memory to start Qt to print");
  }
  return true;
}

}  // namespace pb::print
