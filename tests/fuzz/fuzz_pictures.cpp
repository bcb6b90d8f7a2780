// Picture files as the page painter and the screen read them: any bytes under any picture name give an
// image no larger than a picture may be and from no JPEG of more scans than a real picture has, or none.
// Seeds: tests/fuzz/seeds/pictures.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <QBuffer>

#include "runtime/application.h"
#include "runtime/paint/jpeg_scans.h"
#include "runtime/paint/pictures.h"
#include "tests/fuzz/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = [] {
    char tmpl[] = "/tmp/fuzz-pictures-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  static const char* const kinds[] = {"gif", "bmp", "png", "jpg", "ico", "xpm"};
  static unsigned serial = 0;
  fuzz::start_engine();
  pb::app().set_image_root(root);
  // A new name each time: a file rewritten within the clock's resolution keeps its version.
  const std::string name = "p" + std::to_string(++serial % 1000) + "." + kinds[size % std::size(kinds)];
  if (std::FILE* f = std::fopen((root + "/" + name).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const QImage image = pb::paint::report_picture(name);
  fuzz::check(image.width() <= pb::paint::kMaxPictureSide && image.height() <= pb::paint::kMaxPictureSide,
              "no picture is larger than the limit");
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  fuzz::check(image.isNull() || pb::paint::jpeg_scans(stream) <= pb::paint::kMaxJpegScans,
              "no JPEG of more scans than a real picture has is decoded");
  std::remove((root + "/" + name).c_str());
  return 0;
}
