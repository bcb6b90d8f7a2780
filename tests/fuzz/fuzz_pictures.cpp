// Picture files as the page painter and the screen read them: any bytes under any picture name give an
// image no larger than a picture may be, or none.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/application.h"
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
  std::remove((root + "/" + name).c_str());
  return 0;
}
