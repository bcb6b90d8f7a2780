// The preview's rulers: ticks along the top and the left, numbered from the paper's corner, at the zoom.
#include "runtime/paint/rulers.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using Rulers = PaintTest;

// Whether a column (top ruler) or a row (left ruler) of the ruler has ink at a depth from its inner edge, in
// fractions of the ruler's thickness.
bool inked(const QImage& image, bool across, int at, double depth) {
  const int d = static_cast<int>(paint::kRulerThickness * (1 - depth));
  const QColor c = across ? image.pixelColor(at, d) : image.pixelColor(d, at);
  return qGray(c.rgb()) < 160;
}

TEST_F(Rulers, NumberedTicksStandAtEveryUnitFromThePapersCorner) {
  struct Case {
    paint::RulerUnit unit;
    double scale;
    double spacing;  // device pixels between numbered ticks
  } cases[] = {
      {paint::RulerUnit::Centimetre, 1, 96 / 2.54},
      {paint::RulerUnit::Centimetre, 1.5, 1.5 * 96 / 2.54},
      {paint::RulerUnit::Inch, 1, 96},
      {paint::RulerUnit::Inch, 0.5, 48},
  };
  for (const Case& k : cases) {
    QImage image(700, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QPointF corner(57, 43);
    {
      QPainter p(&image);
      paint::paint_rulers(p, image.rect(), {corner, k.scale, {}}, k.unit);
    }
    for (bool across : {true, false}) {
      const double zero = across ? corner.x() : corner.y();
      const int end = across ? image.width() : image.height();
      int ticks = 0;
      for (int n = 0; zero + n * k.spacing < end - 2; ++n) {
        const int at = static_cast<int>(std::lround(zero + n * k.spacing));
        // A numbered tick reaches past half the ruler; the point halfway to the next does not.
        EXPECT_TRUE(inked(image, across, at, 0.55) || inked(image, across, at - 1, 0.55) ||
                    inked(image, across, at + 1, 0.55))
            << across << " tick " << n << " at " << at;
        const int between = static_cast<int>(std::lround(zero + (n + 0.5) * k.spacing));
        if (between < end - 2) {
          EXPECT_FALSE(inked(image, across, between, 0.55)) << across << " " << between;
        }
        ++ticks;
      }
      EXPECT_GE(ticks, 4);
    }
    // The rulers stay at the edges: the rest of the view is untouched.
    EXPECT_EQ(count(image, QRect(25, 25, 600, 400), [](QColor c) { return c != Qt::white; }), 0);
  }
  EXPECT_EQ(paint::ruler_unit(2), paint::RulerUnit::Inch);
  for (int units : {0, 1, 3}) EXPECT_EQ(paint::ruler_unit(units), paint::RulerUnit::Centimetre);
}

TEST_F(Rulers, ScalesAtTheirLimitsDrawWithoutEndlessTicks) {
  QImage image(400, 300, QImage::Format_RGB32);
  QPainter p(&image);
  for (double scale : {1e-9, 1e-3, 0.01, 10.0, 500.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    for (QPointF corner : {QPointF(0, 0), QPointF(-1e12, 1e12), QPointF(1e300, -1e300)}) {
      image.fill(Qt::white);
      paint::paint_rulers(p, image.rect(), {corner, scale, {}}, paint::RulerUnit::Centimetre);
    }
  SUCCEED();
}

}  // namespace
}  // namespace pb::painttest
