// The captions of static texts fit their controls at the sizes the windows give them: the page indicator's
// longest texts show whole, neither wrapped onto a second line nor cut at its frame.
#include <QLabel>
#include <QPainter>

#include "runtime/screen/look.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

using Captions = ScreenTest;

// The box of the ink in `area` of an image: pixels well apart in grey from the background `back`.
QRect ink_box(const QImage& image, QRect area, QRgb back) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (std::abs(qGray(image.pixel(x, y)) - qGray(back)) > 60) box |= QRect(x, y, 1, 1);
  return box;
}

// The box of a text's ink drawn whole in `font`, on a canvas large enough for any caption.
QRect whole_text(const QFont& font, const QString& text) {
  QImage canvas(1000, 200, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(50, 100), text);
  }
  return ink_box(canvas, canvas.rect(), qRgb(255, 255, 255));
}

// The box of the text's ink a label shows inside its frame.
QRect shown_text(QLabel& label) {
  const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect inside = label.contentsRect();
  const QRgb back = shot.pixel(inside.left() + 1, inside.bottom());
  return ink_box(shot, inside, back);
}

TEST_F(Captions, ThePageIndicatorShowsItsLongestTextsWhole) {
  auto w = open_preview(40);
  auto* page = widget<QLabel>(*w->st_page);
  ASSERT_NE(page, nullptr);
  for (const char* text : {"第1页（共7页）", "第12页（共345页）", "第999页（共999页）"}) {
    SCOPED_TRACE(text);
    pb::app().step([&] { w->st_page->text = text; });
    settle();
    // Every character shows, on one line, at most a pixel closer to the next than the face sets them.
    const QFont plain = to_font(w->st_page->font);
    const QRect whole = whole_text(plain, QString::fromUtf8(text));
    const QRect shown = shown_text(*page);
    EXPECT_NEAR(shown.height(), whole.height(), 1);
    EXPECT_LE(shown.width(), whole.width() + 1);
    EXPECT_GE(shown.width(), whole.width() - QString::fromUtf8(text).size());
    EXPECT_TRUE(page->contentsRect().contains(shown));
  }
}

}  // namespace
}  // namespace pb::screen::testing
