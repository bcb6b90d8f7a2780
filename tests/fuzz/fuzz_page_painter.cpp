// A report changed by an outside modify text and rows, drawn by the page painter: every page it has draws,
// whatever the fonts, colours, borders, sizes and pictures the text gives its objects.
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "runtime/paint/page_painter.h"
#include "tests/fuzz/engine.h"
#include "tests/fuzz/font_caches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_page_painter";
  static char* argv[] = {name, nullptr};
  static const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);  // unless told otherwise
  static QGuiApplication app(argc, argv);  // text is drawn only inside one
  (void)offscreen;
  fuzz::start_engine();
  const std::string input = fuzz::text_of(data, size);
  const std::size_t cut = input.find('\0');
  pb::DataStore ds;
  fuzz::check(ds.set_dataobject("d_emp") == 1, "d_emp loads");
  ds.importstring(cut == std::string::npos ? "1\tA\tD1\t10\n2\tB\tD1\t20\n" : input.substr(cut + 1));
  (void)ds.modify(input.substr(0, cut));
  QImage page(300, 400, QImage::Format_ARGB32_Premultiplied);
  const long pages = std::min(ds.page_count(), 3L);
  for (long p = 1; p <= pages; ++p) {
    QPainter painter(&page);
    fuzz::check(pb::paint::paint_page(painter, ds, p, {{0, 0}, 0.25, {}}), "a page the report has draws");
  }
  QPainter painter(&page);
  fuzz::check(!pb::paint::paint_page(painter, ds, ds.page_count() + 1, {{0, 0}, 0.25, {}}),
              "a page past the last draws nothing");
  return 0;
}
