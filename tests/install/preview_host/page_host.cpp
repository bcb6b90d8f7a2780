// A host program built against the installed page painter: draws the first page of a report of its own into
// an image, as a preview on screen or a print would.
//   page_host <folder of the host's report definitions> <PNG file to write>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <iostream>
#include <string>

#include "host_check.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/paint/page_painter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: page_host <report folder> <png>\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication qt(argc, argv);
  pb::dw::add_search_directory(argv[1]);
  pb::DataStore items;
  items.set_dataobject("d_items");
  items.importstring("1\t铅笔\t2.5\n2\t橡皮\t1\n3\t尺子\t3.2\n");

  // A4 at 96 per inch on a grey desk: the paper is the white part, the report's texts the dark ones.
  const QColor desk(128, 128, 128);
  QImage image(814, 1143, QImage::Format_RGB32);
  image.fill(desk);
  bool first = false, second = true;
  {
    QPainter p(&image);
    first = pb::paint::paint_page(p, items, 1, {QPointF(10, 10), pb::paint::scale_for(image, 100), {}});
    second = pb::paint::paint_page(p, items, 2, {QPointF(10, 10), pb::paint::scale_for(image, 100), {}});
  }
  long paper = 0, ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == Qt::white) ++paper;
      else if (c != desk && c.lightness() < 100) ++ink;
    }
  image.save(argv[2]);
  const std::string drawn = "paper " + std::to_string(paper) + " px, ink " + std::to_string(ink) + " px";
  expect(first, "page 1 is drawn", drawn);
  expect(!second, "a report of three rows has no page 2", drawn);
  expect(paper > 794 * 1100, "the paper fills an A4 page", drawn);
  expect(ink > 200, "the report's texts leave ink on the page", drawn);
  if (failures == 0) std::cout << "page host: page 1 drawn, " << ink << " px of ink\n";
  return failures == 0 ? 0 : 1;
}
