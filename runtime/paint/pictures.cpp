#include "runtime/paint/pictures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <list>
#include <mutex>
#include <unordered_map>

#include "runtime/application.h"
#include "runtime/controls.h"
#include "runtime/paint/jpeg_scans.h"

namespace pb::paint {
namespace {

// What the cache may hold: the largest picture twice over. A failure costs next to nothing but its entry.
constexpr qint64 kMaxCachedBytes = 2LL * kMaxPictureSide * kMaxPictureSide * 4;
// Pictures kept, and names remembered with the file each was found at.
constexpr std::size_t kMaxCachedFiles = 256;
constexpr std::size_t kMaxCachedNames = 1024;
// The reader's own bound on what it allocates for one picture, in MB: the largest picture's 32-bit pixels.
constexpr int kAllocationLimitMb = static_cast<int>(4LL * kMaxPictureSide * kMaxPictureSide / (1024 * 1024));

// A picture file (by its canonical path, so that every name it is found by shares it), the version of it
// that was read, and what reading that version gave (a null image for a file that is no picture or too
// large: it is not read again until the file changes, since a reader may spend a long time on such a file).
struct Cached {
  std::string path;
  QDateTime modified;
  qint64 size = -1;
  QImage image;
};

bool too_large(const QSize& size) {
  return size.width() > kMaxPictureSide || size.height() > kMaxPictureSide;
}

// The file's picture, decided by its content rather than its name, and refused when what the file claims
// or what decoding it gave is larger than a picture may be, or when it is a JPEG of more scans than a real
// picture has.
QImage read_picture(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  reader.setAllocationLimit(kAllocationLimitMb);
  const QSize claimed = reader.size();
  if (claimed.isValid() && too_large(claimed)) return {};
  if (reader.format() == "jpeg") {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || jpeg_scans(file) > kMaxJpegScans) return {};
  }
  QImage image = reader.read();
  if (image.isNull() || too_large(image.size())) return {};
  return image;
}

// The pictures read so far, the most recently used first, within kMaxCachedBytes and kMaxCachedFiles, and
// the files that names were found at.
class PictureCache {
 public:
  QImage find(const std::string& filename) {
    const std::string path = file_of(app().image_root() + '\n' + filename, filename);
    if (path.empty()) return {};
    auto at = index_.find(path);
    if (at == index_.end()) {
      entries_.push_front(Cached{path, {}, -1, {}});
      at = index_.emplace(path, entries_.begin()).first;
    } else {
      entries_.splice(entries_.begin(), entries_, at->second);
    }
    Cached& c = *at->second;
    const QFileInfo info(QString::fromStdString(path));
    if (c.size != info.size() || c.modified != info.lastModified()) {
      bytes_ -= c.image.sizeInBytes();
      c.size = info.size();
      c.modified = info.lastModified();
      c.image = read_picture(info.filePath());
      bytes_ += c.image.sizeInBytes();
    }
    QImage image = c.image;
    trim();
    return image;
  }

 private:
  // The canonical path of the file a name is found at in an image root ("" when there is none). Where it was
  // found is kept and resolved again each time, so a link turned to another file shows that file; the
  // name is searched for again once nothing is there.
  std::string file_of(const std::string& key, const std::string& filename) {
    auto canonical = [](const std::string& found) {
      return QFileInfo(QString::fromStdString(found)).canonicalFilePath().toStdString();
    };
    auto at = files_.find(key);
    if (at != files_.end())
      if (std::string path = canonical(at->second); !path.empty()) return path;
    const std::string found = find_image(filename);
    const std::string path = found.empty() ? std::string() : canonical(found);
    if (path.empty()) {
      if (at != files_.end()) files_.erase(at);
      return {};
    }
    if (files_.size() >= kMaxCachedNames) files_.clear();
    files_[key] = found;
    return path;
  }

  void trim() {
    while (entries_.size() > 1 && (bytes_ > kMaxCachedBytes || entries_.size() > kMaxCachedFiles)) {
      bytes_ -= entries_.back().image.sizeInBytes();
      index_.erase(entries_.back().path);
      entries_.pop_back();
    }
  }

  std::list<Cached> entries_;
  std::unordered_map<std::string, std::list<Cached>::iterator> index_;
  std::unordered_map<std::string, std::string> files_;
  qint64 bytes_ = 0;
};

}  // namespace

QImage report_picture(const std::string& filename) {
  if (filename.empty() || filename.back() == '!') return {};
  static std::mutex lock;
  static PictureCache cache;
  std::lock_guard guard(lock);
  return cache.find(filename);
}

}  // namespace pb::paint
