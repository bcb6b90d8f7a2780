/*
 * Resolves a picture name to a pixmap: a name ending in "!" is drawn with QPainter on a 16 by 16
 * canvas, and any other name goes to paint::report_picture.
 */
#include "runtime/screen/pictures.h"

#include <QPainter>

#include "runtime/object.h"
#include "runtime/paint/pictures.h"

namespace pb::screen {
namespace {

QPixmap canvas() {
  QPixmap p(16, 16);
  // A new pixmap holds undefined pixels, so it is cleared before anything is drawn on it.
  p.fill(Qt::transparent);
  return p;
}

// The stock pictures, drawn here: any printer, list, report and window icon serves.
QPixmap stock(const std::string& name) {
  const std::string key = lower_ascii(name);
  QPixmap p = canvas();
  QPainter g(&p);
  g.setPen(Qt::black);
  if (key == "print!") {
    // Each area is filled before its outline. With this pen drawRect reaches one pixel further
    // right and down than fillRect with the same numbers: here the outline ends at column 12, the
    // fill at column 11.
    g.fillRect(4, 1, 8, 6, Qt::white);
    g.drawRect(4, 1, 8, 6);
    g.fillRect(1, 6, 14, 6, QColor(160, 160, 160));
    g.drawRect(1, 6, 14, 6);
    g.fillRect(4, 10, 8, 5, Qt::white);
    g.drawRect(4, 10, 8, 5);
  } else if (key == "listbox!") {
    g.fillRect(1, 1, 14, 14, Qt::white);
    g.drawRect(1, 1, 14, 14);
    g.fillRect(2, 2, 13, 3, QColor(0, 0, 128));
    for (int y = 7; y <= 13; y += 3) g.drawLine(3, y, 12, y);
  } else if (key == "report!") {
    g.fillRect(3, 1, 10, 14, Qt::white);
    g.drawRect(3, 1, 10, 14);
    g.fillRect(5, 3, 6, 2, QColor(0, 0, 128));
    for (int y = 7; y <= 13; y += 2) g.drawLine(5, y, 11, y);
  } else if (key == "application!") {
    g.fillRect(1, 2, 14, 12, Qt::white);
    g.drawRect(1, 2, 14, 12);
    g.fillRect(2, 3, 13, 3, QColor(0, 0, 128));
  } else {
    return QPixmap();
  }
  return p;
}

}  // namespace

QPixmap picture(const std::string& picturename) {
  // The test for an empty name has to come first, since back() on an empty string is undefined.
  if (!picturename.empty() && picturename.back() == '!') return stock(picturename);
  return QPixmap::fromImage(paint::report_picture(picturename));
}

}  // namespace pb::screen
