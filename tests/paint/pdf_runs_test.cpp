// A PDF gets the lines of a run of cells in one face and colour as one glyph run: what is drawn after a text
// still covers it, each text keeps its colour, and a line drawn in a run stands exactly where it stands drawn
// alone. Read back as pdftoppm draws the pages.
#include <QFontMetricsF>
#include <QPdfWriter>

#include "runtime/paint/fonts.h"
#include "runtime/paint/shaped_lines.h"
#include "runtime/paint/text_runs.h"
#include "tests/paint/paint_support.h"
#include "tests/paint/pdf_pictures.h"

namespace pb::painttest {
namespace {

using PdfRuns = PaintTest;

TEST_F(PdfRuns, WhatIsDrawnAfterATextStaysOnTopAndEveryTextKeepsItsColour) {
  DataStore report;
  ASSERT_EQ(report.set_dataobject("d_runs"), 1);
  report.importstring("x\n");
  // d_runs is in pixels without margins: at 96 dots per inch a pixel of the picture is a pixel of the page.
  const QImage page = pdf_picture(pdf(report, 1), 1, 96);
  ASSERT_FALSE(page.isNull());

  // The red text lies under the white background of the object after it.
  EXPECT_EQ(count(page, QRect(11, 11, 118, 28), reddish), 0);
  EXPECT_EQ(count(page, QRect(11, 11, 118, 28), dark), 0);

  // Red, blue, red: one face, each cell in its own colour.
  const QRect cells[] = {QRect(10, 50, 55, 30), QRect(70, 50, 55, 30), QRect(130, 50, 55, 30)};
  EXPECT_GT(count(page, cells[0], reddish), 10);
  EXPECT_EQ(count(page, cells[0], bluish), 0);
  EXPECT_GT(count(page, cells[1], bluish), 10);
  EXPECT_EQ(count(page, cells[1], reddish), 0);
  EXPECT_GT(count(page, cells[2], reddish), 10);
  EXPECT_EQ(count(page, cells[2], bluish), 0);

  // The green line drawn after the bold text runs unbroken across its letters.
  auto green = [](QColor c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; };
  const QRect crossing(252, 25, 145, 1);
  EXPECT_GT(count(page, QRect(250, 10, 150, 12), dark), 20);
  EXPECT_EQ(count(page, crossing, green), crossing.width());
}

// Lines placed as a report places them (boxes at whole layout units, left and right aligned and centred,
// rows a band apart), in two faces and two colours: drawn through a run and drawn one by one, the pages look
// the same to the dot at every resolution.
TEST_F(PdfRuns, ALineDrawnInARunStandsWhereItStandsDrawnAlone) {
  dw::FontLayout arial;
  dw::FontLayout song;
  song.face = "宋体";
  song.height = -12;
  const QFont fonts[] = {paint::report_font(arial, paint::kPaperFontScale),
                         paint::report_font(song, paint::kPaperFontScale)};
  struct Line {
    paint::ShapedLine shaped;
    QPointF at;
    QColor color;
  };
  std::vector<Line> lines;
  const double margin = 110 * 7.0 / 32;
  for (int row = 0; row < 40; ++row) {
    const QString texts[] = {QStringLiteral("XS%1").arg(20240001 + row), QString::fromUtf8("华北机电有限公司"),
                             QStringLiteral("2024-%1-%2").arg(row % 12 + 1).arg(row % 28 + 1),
                             QString::number((row * 37) % 9000 / 10.0), QString::fromUtf8("合计 %1 笔").arg(row)};
    const int lefts[] = {9, 400, 770, 2050, 2280};
    const int alignment[] = {0, 0, 1, 1, 2};  // 0 left, 1 right, 2 centred
    for (int c = 0; c < 5; ++c) {
      const QFont& font = fonts[c % 2];
      const QFontMetricsF fm(font);
      paint::ShapedLine shaped = paint::shape_line(font, texts[c]);
      const double width = 360 * 7.0 / 32, advance = shaped.advance / paint::kPaperFontScale;
      const double left = margin + lefts[c] * 7.0 / 32 + 1;
      const double x = alignment[c] == 0 ? left : alignment[c] == 1 ? left + width - advance
                                                                      : left + (width - advance) / 2;
      const double baseline = 100 + row * 19.0 + fm.ascent() / paint::kPaperFontScale;
      lines.push_back({std::move(shaped), QPointF(x, baseline), row % 7 == 3 ? QColor(Qt::red) : QColor(Qt::black)});
    }
  }
  auto draw = [&](const std::string& name, bool run) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(1200);
    QPainter p(&writer);
    p.scale(paint::scale_for(writer, 100), paint::scale_for(writer, 100));
    paint::TextRuns runs(p);
    for (const Line& l : lines) {
      if (run) {
        runs.draw(l.shaped, l.at, 1, paint::kPaperFontScale, l.color);
      } else {
        p.setPen(l.color);
        paint::draw_line(p, l.shaped, l.at, 1, paint::kPaperFontScale);
      }
    }
    runs.finish();
    return path;
  };
  const std::string in_runs = draw("runs.pdf", true), alone = draw("alone.pdf", false);
  // Every word where it stands alone, to a ten-thousandth of a point (a glyph held to the run's 64ths of a
  // text unit instead of its own would move by a five-hundredth).
  const std::vector<PdfPage> run_words = read_pdf(in_runs), alone_words = read_pdf(alone);
  ASSERT_EQ(run_words.size(), 1u);
  ASSERT_EQ(alone_words.size(), 1u);
  ASSERT_EQ(run_words[0].words.size(), alone_words[0].words.size());
  ASSERT_GT(run_words[0].words.size(), 150u);
  for (std::size_t i = 0; i < run_words[0].words.size(); ++i) {
    const Word &w = run_words[0].words[i], &v = alone_words[0].words[i];
    SCOPED_TRACE(w.text.toStdString());
    EXPECT_EQ(w.text, v.text);
    EXPECT_NEAR(w.box.left(), v.box.left(), 1e-4);
    EXPECT_NEAR(w.box.right(), v.box.right(), 1e-4);
    EXPECT_NEAR(w.box.top(), v.box.top(), 1e-4);
  }
  for (int dpi : {72, 150, 300}) {
    SCOPED_TRACE(dpi);
    const QImage a = pdf_picture(in_runs, 1, dpi), b = pdf_picture(alone, 1, dpi);
    ASSERT_FALSE(a.isNull());
    if (dpi == 72) {
      EXPECT_GT(count(a, a.rect(), dark), 1000);
      EXPECT_GT(count(a, a.rect(), reddish), 100);
    }
    EXPECT_TRUE(a == b);
  }
}

}  // namespace
}  // namespace pb::painttest
