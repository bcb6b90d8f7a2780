#include "runtime/screen/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace pb::screen {

void install_qt_translations() {
  // One translator per application: a host may make a new one after its first has gone.
  static QPointer<QTranslator> installed;
  if (installed || !QCoreApplication::instance()) return;
  auto* translator = new QTranslator(QCoreApplication::instance());
  // The windows speak Chinese whatever the machine's locale says.
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
}

}  // namespace pb::screen
