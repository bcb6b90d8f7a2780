// The preview's rulers: ticks along the top and the left, numbered from the paper's corner, at the zoom, with
// numbers that never crowd and rulers that end at the paper.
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
      paint::paint_rulers(p, image.rect(), {corner, k.scale, {}}, QSizeF(2000, 2000), k.unit);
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
      for (QSizeF paper : {QSizeF(794, 1123), QSizeF(0, 0), QSizeF(-5, 1e300)})
        paint::paint_rulers(p, image.rect(), {corner, scale, {}}, paper, paint::RulerUnit::Centimetre);
    }
  SUCCEED();
}

// A4 portrait in pixels, 96 to the inch.
constexpr QSizeF kA4(96 * 210 / 25.4, 96 * 297 / 25.4);

// A4 portrait as the preview places it at a zoom: 10 pixels of desk and the rulers before the paper.
paint::Placement preview_placement(double zoom) {
  return {QPointF(paint::kRulerThickness + 10, paint::kRulerThickness + 10), zoom / 100, {}};
}

TEST_F(Rulers, NumbersNeverCrowdAtAnyZoomAndTheRulersEndAtThePaper) {
  for (paint::RulerUnit unit : {paint::RulerUnit::Centimetre, paint::RulerUnit::Inch})
    for (int zoom = 10; zoom <= 400; ++zoom)
      for (bool across : {true, false}) {
        SCOPED_TRACE(testing::Message() << (unit == paint::RulerUnit::Inch ? "inch" : "cm") << " zoom " << zoom
                                        << (across ? " top" : " left"));
        const paint::Placement at = preview_placement(zoom);
        // The paper at the view's corner, and further in, with desk before it.
        for (const QPointF shift : {QPointF(0, 0), QPointF(300, 300)}) {
          paint::Placement placed = at;
          placed.origin += shift;
          const QRectF view(0, 0, 1400, 1200);
          const paint::RulerMarks marks = paint::ruler_marks(view, across, placed, kA4, unit);
          const double paper_end = (across ? placed.origin.x() + kA4.width() * placed.scale
                                           : placed.origin.y() + kA4.height() * placed.scale);
          ASSERT_FALSE(marks.numbers.empty());
          // The ruler stops at the paper's far edge, or the view's, and every mark stands on it.
          EXPECT_NEAR(across ? marks.strip.right() : marks.strip.bottom(),
                      std::min(across ? view.right() : view.bottom(), paper_end), 1e-6);
          for (const auto& t : marks.ticks) {
            EXPECT_LE(t.at, paper_end + 1e-6);
            EXPECT_GE(t.at, paint::kRulerThickness - 1e-6);
          }
          for (std::size_t i = 0; i < marks.numbers.size(); ++i) {
            const QRectF& box = marks.numbers[i].box;
            EXPECT_TRUE(marks.strip.contains(box)) << marks.numbers[i].text.toStdString();
            if (i == 0) continue;
            // Each number clear of the one before it by a gap.
            const QRectF& before = marks.numbers[i - 1].box;
            const double gap = across ? box.left() - before.right() : box.top() - before.bottom();
            EXPECT_GE(gap, 4) << marks.numbers[i - 1].text.toStdString() << " " << marks.numbers[i].text.toStdString();
          }
          // Numbers count whole units from the paper's corner, negative before it: each stands by its place.
          const double zero = across ? placed.origin.x() : placed.origin.y();
          const double unit_pixels = (unit == paint::RulerUnit::Inch ? 96 : 96 / 2.54) * placed.scale;
          for (const auto& n : marks.numbers) {
            const double tick = across ? n.box.left() - 2 : n.box.top() - 1;
            EXPECT_NEAR(n.text.toDouble(), (tick - zero) / unit_pixels, 1e-6) << n.text.toStdString();
          }
          if (shift.isNull()) {
            EXPECT_EQ(marks.numbers.front().text, "0");
          } else if (zoom <= 100) {
            EXPECT_TRUE(marks.numbers.front().text.startsWith(u'-')) << marks.numbers.front().text.toStdString();
          }
        }
      }
}

TEST_F(Rulers, AtTenPerCentOnlyTheNumberedStepsHaveLongTicks) {
  struct Case {
    paint::RulerUnit unit;
    double zoom;
    double numbered;  // device pixels between numbers
    int steps;        // units between numbers
  } cases[] = {
      {paint::RulerUnit::Centimetre, 10, 5 * 96 / 25.4, 5},
      {paint::RulerUnit::Centimetre, 100, 96 / 2.54, 1},
      {paint::RulerUnit::Centimetre, 400, 4 * 96 / 2.54, 1},
      {paint::RulerUnit::Inch, 10, 2 * 9.6, 2},
      {paint::RulerUnit::Inch, 100, 96, 1},
      {paint::RulerUnit::Inch, 400, 384, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.zoom);
    const paint::Placement at = preview_placement(k.zoom);
    const paint::RulerMarks marks = paint::ruler_marks(QRectF(0, 0, 1400, 1200), true, at, kA4, k.unit);
    std::vector<double> longs;
    for (const auto& t : marks.ticks)
      if (t.length > 0.5) longs.push_back(t.at);
    ASSERT_GE(longs.size(), 2u);
    for (std::size_t i = 1; i < longs.size(); ++i) EXPECT_NEAR(longs[i] - longs[i - 1], k.numbered, 1e-6);
    ASSERT_GE(marks.numbers.size(), 2u);
    EXPECT_EQ(marks.numbers[1].text.toInt() - marks.numbers[0].text.toInt(), k.steps);
  }
}

TEST_F(Rulers, BeyondThePaperTheDeskShowsNoRuler) {
  // The paper at 50 %: 397 pixels wide from x 30; the view is wider.
  QImage image(900, 800, QImage::Format_RGB32);
  image.fill(Qt::white);
  const paint::Placement at = preview_placement(50);
  {
    QPainter p(&image);
    paint::paint_rulers(p, image.rect(), at, kA4, paint::RulerUnit::Centimetre);
  }
  const int right = static_cast<int>(std::ceil(at.origin.x() + kA4.width() * at.scale));
  const int bottom = static_cast<int>(std::ceil(at.origin.y() + kA4.height() * at.scale));
  auto marked = [](QColor c) { return c != Qt::white; };
  EXPECT_GT(count(image, QRect(30, 0, right - 30, 20), marked), 0);
  EXPECT_EQ(count(image, QRect(right + 1, 0, 900, 20), marked), 0);
  EXPECT_GT(count(image, QRect(0, 30, 20, bottom - 30), marked), 0);
  EXPECT_EQ(count(image, QRect(0, bottom + 1, 20, 800), marked), 0);
}

}  // namespace
}  // namespace pb::painttest
