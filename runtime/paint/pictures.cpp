#include "runtime/paint/pictures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <map>
#include <mutex>

#include "runtime/application.h"
#include "runtime/controls.h"

namespace pb::paint {
namespace {

struct Cached {
  std::string path;
  QDateTime modified;
  qint64 size = -1;
  QImage image;
};

}  // namespace

QImage report_picture(const std::string& filename) {
  if (filename.empty() || filename.back() == '!') return {};
  static std::mutex lock;
  static std::map<std::string, Cached> cache;  // by image root and name
  std::lock_guard guard(lock);
  Cached& c = cache[app().image_root() + '\n' + filename];
  if (c.path.empty() || !QFileInfo::exists(QString::fromStdString(c.path))) c.path = find_image(filename);
  if (c.path.empty()) return {};
  const QFileInfo info(QString::fromStdString(c.path));
  if (c.size == info.size() && c.modified == info.lastModified()) return c.image;
  c.size = info.size();
  c.modified = info.lastModified();
  c.image = QImage();
  QImageReader reader(info.filePath());
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return c.image;
  c.image = reader.read();
  return c.image;
}

}  // namespace pb::paint
