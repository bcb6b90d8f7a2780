// Picture files as the page painter and the screen read them: any bytes under any picture name give an
// image no larger than a picture may be, or none; and of a JPEG the loader decodes, libjpeg (the decoder
// behind Qt's JPEG reader) starts no more scans than the loader counted, so no more than a real picture has.
// Seeds: tests/fuzz/seeds/pictures.
#include <unistd.h>

#include <csetjmp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <QBuffer>
#include <jpeglib.h>

#include "runtime/application.h"
#include "runtime/paint/jpeg_scans.h"
#include "runtime/paint/pictures.h"
#include "tests/fuzz/engine.h"

namespace {

struct Decoder {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf stop{};
  int most = 0;
  int scans = 0;
};

// The scans libjpeg starts decoding the bytes as Qt's reader does (header, every line, the end), stopping
// as soon as it starts more than `most`; 0 for a picture larger than the loader reads. (Held on the heap:
// libjpeg's errors jump back past the frame's automatic objects.)
int decoded_scans(const std::uint8_t* data, std::size_t size, int most) {
  const auto d = std::make_unique<Decoder>();
  d->most = most;
  d->info.err = jpeg_std_error(&d->errors);
  d->errors.error_exit = [](j_common_ptr info) { std::longjmp(static_cast<Decoder*>(info->client_data)->stop, 1); };
  d->errors.emit_message = [](j_common_ptr, int) {};
  d->progress.progress_monitor = [](j_common_ptr info) {
    auto* d = static_cast<Decoder*>(info->client_data);
    d->scans = std::max(d->scans, reinterpret_cast<j_decompress_ptr>(info)->input_scan_number);
    if (d->scans > d->most) std::longjmp(d->stop, 1);
  };
  jpeg_create_decompress(&d->info);
  d->info.client_data = d.get();
  d->info.progress = &d->progress;
  if (setjmp(d->stop) == 0) {
    jpeg_mem_src(&d->info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d->info, TRUE) == JPEG_HEADER_OK &&
        std::max(d->info.image_width, d->info.image_height) <= JDIMENSION{pb::paint::kMaxPictureSide}) {
      jpeg_start_decompress(&d->info);
      JSAMPARRAY row = (*d->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d->info), JPOOL_IMAGE,
                                                    d->info.output_width * d->info.output_components, 1);
      while (d->info.output_scanline < d->info.output_height) jpeg_read_scanlines(&d->info, row, 1);
      jpeg_finish_decompress(&d->info);
    }
  }
  d->scans = std::max(d->scans, d->info.input_scan_number);
  jpeg_destroy_decompress(&d->info);
  return d->scans;
}

}  // namespace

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
  const int counted = pb::paint::jpeg_scans(stream);
  if (counted <= pb::paint::kMaxJpegScans)
    fuzz::check(decoded_scans(data, size, counted) <= counted, "libjpeg starts no scan the loader did not count");
  std::remove((root + "/" + name).c_str());
  return 0;
}
