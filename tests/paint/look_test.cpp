// How objects look on a painted page: colours, band colours, backgrounds, alignment, borders, colours and
// visibility by row, pictures, lines and shapes, fonts the machine lacks.
#include <QRawFont>

#include "runtime/paint/colors.h"
#include "runtime/paint/fonts.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using Look = PaintTest;

// d_look is in pixels without margins; its page painted at 100 % with the paper's corner at (10, 10).
constexpr int kAt = 10;
QRect box(int x, int y, int w, int h) { return QRect(kAt + x, kAt + y, w, h); }
// The detail band of row r starts under the 60-pixel header.
int row_top(int r) { return 60 + (r - 1) * 30; }

TEST_F(Look, ColoursHoldRedInTheLowByteAndSymbolicColoursMeanTheirColour) {
  struct Case {
    std::uint32_t value;
    QColor shown;
  } cases[] = {
      {255, QColor(255, 0, 0)},          {65280, QColor(0, 255, 0)},     {16711680, QColor(0, 0, 255)},
      {0x336699, QColor(0x99, 0x66, 0x33)}, {33554432, QColor(Qt::black)}, {1073741824, QColor(Qt::white)},
      {67108864, QColor(240, 240, 240)},  {536870912, QColor(Qt::transparent)}, {553648127, QColor(Qt::transparent)},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::report_color(c.value, Qt::magenta), c.shown) << c.value;
  // A symbolic colour this table does not know takes the caller's.
  EXPECT_EQ(paint::report_color(0x7F000000u, Qt::magenta), QColor(Qt::magenta));
}

TEST_F(Look, TextsBackgroundsAndBandsInTheirColours) {
  auto report = look();
  const QImage image = paint(*report, 1, 100, kAt);

  // The title: red text on its opaque green background, inside its box.
  const QRect title = box(10, 5, 200, 40);
  EXPECT_GT(count(image, title, reddish), 30);
  EXPECT_TRUE(near(image.pixelColor(title.topLeft() + QPoint(2, 2)), QColor(0, 255, 0)));
  EXPECT_TRUE(title.contains(ink_box(image, box(0, 0, 290, 60), reddish)));

  // The header band's grey where no object stands, and through the transparent background of 金额.
  EXPECT_TRUE(near(image.pixelColor(box(250, 30, 1, 1).topLeft()), QColor(192, 192, 192)));
  const QRect amount = box(300, 5, 200, 40);
  EXPECT_TRUE(near(image.pixelColor(amount.topLeft() + QPoint(2, 2)), QColor(192, 192, 192)));
  // Its black text (window text) stands at the box's right edge.
  const QRect ink = ink_box(image, amount, dark);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_NEAR(ink.right(), amount.right(), 3);
  EXPECT_GT(ink.left(), amount.center().x());

  // Below the header the paper is white.
  EXPECT_TRUE(near(image.pixelColor(box(600, row_top(1) + 10, 1, 1).topLeft()), Qt::white));
}

TEST_F(Look, RowsTakeTheirColourAndVisibilityFromTheirExpressions) {
  auto report = look();
  const QImage image = paint(*report, 1, 100, kAt);
  // name: black for flag 0, blue for flag 1.
  const QRect name1 = box(10, row_top(1) + 2, 150, 26), name2 = box(10, row_top(2) + 2, 150, 26);
  // The Song face's strokes are thin: its ink is told by its hue, blue well above red and green.
  auto blue_ink = [](QColor c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 60; };
  EXPECT_GT(count(image, name1, dark), 10);
  EXPECT_EQ(count(image, name1, blue_ink), 0);
  EXPECT_GT(count(image, name2, blue_ink), 10);
  // amount: a boxed, right-aligned number, not shown for flag 2.
  for (int r : {1, 2}) {
    const QRect amount = box(200, row_top(r) + 2, 100, 26);
    // The box's edges, on the pixels either side of its border line.
    const int mid = amount.center().y();
    EXPECT_TRUE(dark(image.pixelColor(amount.left(), mid)) || dark(image.pixelColor(amount.left() - 1, mid))) << r;
    EXPECT_TRUE(dark(image.pixelColor(amount.right(), mid)) || dark(image.pixelColor(amount.right() + 1, mid))) << r;
    const QRect ink = ink_box(image, amount.adjusted(2, 2, -2, -2), dark);
    ASSERT_FALSE(ink.isEmpty()) << r;
    EXPECT_GT(ink.left(), amount.center().x()) << r;
  }
  EXPECT_EQ(count(image, box(200, row_top(3), 100, 30), dark), 0);
}

TEST_F(Look, PicturesLinesAndShapes) {
  auto report = look();
  const QImage image = paint(*report, 1, 100, kAt);
  // The picture, found without regard to case, drawn at its box as its file holds it.
  const QImage rule(QString::fromStdString(source_dir() + "/bmp/cb_rule.bmp"));
  ASSERT_FALSE(rule.isNull());
  const QImage shown = image.copy(box(520, 5, 61, 24));
  int differ = 0;
  for (int y = 0; y < rule.height(); ++y)
    for (int x = 0; x < rule.width(); ++x) differ += near(shown.pixelColor(x, y), rule.pixelColor(x, y), 24) ? 0 : 1;
  EXPECT_LT(differ, rule.width() * rule.height() / 50);
  // A missing picture draws nothing: the band's grey.
  EXPECT_EQ(count(image, box(600, 5, 61, 24), [](QColor c) { return !near(c, QColor(192, 192, 192)); }), 0);

  // The rectangle filled blue, the ellipse red in its middle and not in its box's corners.
  for (int r : {1, 2, 3}) {
    EXPECT_TRUE(near(image.pixelColor(box(340, row_top(r) + 14, 1, 1).topLeft()), QColor(0, 0, 255), 30)) << r;
    EXPECT_TRUE(reddish(image.pixelColor(box(390, row_top(r) + 14, 1, 1).topLeft()))) << r;
    EXPECT_FALSE(reddish(image.pixelColor(box(381, row_top(r) + 5, 1, 1).topLeft()))) << r;
  }
  // The footer's red line, 3 pixels thick, across the page at the footer's top + 10.
  const dw::PageContent c = report->page_content(1);
  const int footer = static_cast<int>(c.geometry.printable_height()) - 40;
  const QRect line = ink_box(image, box(0, footer, 794, 40), reddish);
  EXPECT_NEAR(line.left(), kAt, 2);
  EXPECT_NEAR(line.right(), kAt + 700, 2);
  EXPECT_NEAR(line.center().y(), kAt + footer + 10, 2);
  EXPECT_LE(line.height(), 5);
}

TEST_F(Look, AFaceOfNoKnownKindFallsBackToOneWithChineseCharacters) {
  dw::FontLayout odd;
  odd.face = "方正舒体_GB2312";
  odd.height = -18;
  const QFont f = paint::report_font(odd);
  ASSERT_FALSE(paint::has_face("方正舒体_GB2312"));
  EXPECT_EQ(f.families(), QStringList{paint::fallback_face()});
  // 18 points are 24 page pixels, on paper made at the paper's font scale.
  EXPECT_EQ(f.pixelSize(), 24);
  EXPECT_EQ(paint::report_font(odd, paint::kPaperFontScale).pixelSize(), 24 * paint::kPaperFontScale);
  const QRawFont raw = QRawFont::fromFont(f);
  for (QChar ch : QString("销售台账打印日期第页共")) EXPECT_TRUE(raw.supportsCharacter(ch)) << static_cast<int>(ch.unicode());

  // On the page, the title's characters are drawn: ink, no empty boxes.
  auto report = look();
  const QImage image = paint(*report, 1, 100, kAt);
  EXPECT_GT(count(image, box(10, 5, 200, 40), reddish), 60);
}

}  // namespace
}  // namespace pb::painttest
