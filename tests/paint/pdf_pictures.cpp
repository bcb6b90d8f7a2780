/*
 * Has pdftoppm draw one page into a temporary directory and loads the picture before that
 * directory is deleted on return.
 */
#include "pdf_pictures.h"

#include <QProcess>
#include <QTemporaryDir>

namespace pb::painttest {

QImage pdf_picture(const std::string& path, int page, int dpi) {
  QTemporaryDir out;
  if (!out.isValid()) return {};
  const QString prefix = out.filePath(QStringLiteral("page"));
  QProcess p;
  // With -singlefile the name gets no page number, so the output is exactly the prefix plus .ppm.
  p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                       QString::number(page), QStringLiteral("-l"), QString::number(page),
                                       QStringLiteral("-singlefile"),
                                       QString::fromStdString(path), prefix});
  // False after 60 seconds, and also when pdftoppm could not be started.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QImage(prefix + QStringLiteral(".ppm")).convertToFormat(QImage::Format_RGB32);
}

}  // namespace pb::painttest
