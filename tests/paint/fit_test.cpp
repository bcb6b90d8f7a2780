// Texts and numbers in boxes too narrow for them, as a person sees them on a page and as the PDF holds them:
// a number shows "#" marks across its box, never some of its digits; a text keeps the whole characters from
// its start; an edge of the paper cuts a box the same way; nothing hidden is drawn.
#include <algorithm>

#include "runtime/paint/fitted_text.h"
#include "runtime/paint/fonts.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using Fit = PaintTest;

// Arial of 10 points, made at `scale` (paint::kPaperFontScale on paper).
QFont arial10(int scale = 1) {
  dw::FontLayout f;
  f.face = "Arial";
  f.height = -10;
  return paint::report_font(f, scale);
}

// What the number 123456790 too wide for its 60-pixel box (58 inside its edges) becomes in a font of these
// measures: the "#" marks it shows as a number, and the start of it a text keeps.
struct InTheBox {
  QString marks, cut;
};
InTheBox in_the_box(const paint::ReportMetrics& fm) {
  InTheBox fitted;
  fitted.marks = QString(static_cast<qsizetype>(std::floor(58 / fm.horizontalAdvance(u'#'))), u'#');
  fitted.cut = QString("123456790");
  while (fm.horizontalAdvance(fitted.cut) > 58) fitted.cut.chop(1);
  return fitted;
}

TEST_F(Fit, ALineIsCutAtWholeCharactersOrMarkedInTheFontItIsDrawnIn) {
  const paint::ReportMetrics fm(arial10(), 1);
  const double mark = fm.horizontalAdvance(u'#');
  const QString title = QString::fromUtf8("销售台账");
  const QString accents = QString::fromUtf8("e\u0301e\u0301e\u0301");  // é as a letter and its accent
  const double two = fm.horizontalAdvance(title.left(2)), one_accent = fm.horizontalAdvance(accents.left(2));
  const double number = fm.horizontalAdvance(QStringLiteral("123456790"));
  struct Case {
    const char* name;
    QString line;
    dw::FitBox box;
    int alignment;
    bool number;
    QString want;
    double x;
  } cases[] = {
      {"Chinese cut between characters", title, {5, two + fm.horizontalAdvance(title.mid(2, 1)) / 2}, 2, false,
       title.left(2), 5},
      {"Chinese that fits, centred", title, {5, 100}, 2, false, title, 5 + (100 - fm.horizontalAdvance(title)) / 2},
      {"a letter keeps its accent", accents, {0, one_accent + 0.5}, 0, false, accents.left(2), 0},
      {"a number that fits, right", "123456790", {10, number + 4}, 1, true, "123456790", 14},
      {"a number too wide, right", "123456790", {10, number - 1}, 1, true,
       QString(static_cast<qsizetype>((number - 1) / mark), u'#'),
       10 + (number - 1) - std::floor((number - 1) / mark) * mark},
      {"a number at the paper's edge", "123456790", {10, number + 4, 0, 10 + number / 2}, 0, true,
       QString(static_cast<qsizetype>(number / 2 / mark), u'#'), 10},
      {"the same digits as a text", "123456790", {10, number - 1}, 1, false, "12345679", 10},
      {"a box without width", "123", {10, 0}, 1, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const paint::FittedText got = paint::fit_text(c.line, fm, c.box, c.alignment, c.number);
    EXPECT_EQ(got.text, c.want);
    if (c.want.isEmpty()) continue;
    EXPECT_NEAR(got.x, c.x, 1e-6);
    EXPECT_NEAR(got.width, fm.horizontalAdvance(got.text), 0.01);
  }
}

class FitPage : public Fit {
 protected:
  void SetUp() override {
    Fit::SetUp();
    ASSERT_EQ(report.set_dataobject("d_fit"), 1);
    // The marks a number too wide shows in its box on a screen, measured here.
    const QString marks = in_the_box(paint::ReportMetrics(arial10(), 1)).marks;
    report.importstring("123456790\t" + marks.toStdString() + "\t123456790\t12345678\n");
  }

  DataStore report;
};

TEST_F(FitPage, ANumberTooWideLooksLikeItsMarksAtEveryZoom) {
  auto inked = [](QColor c) { return c != Qt::white; };
  for (double zoom : {100.0, 10.0, 250.0}) {
    SCOPED_TRACE(zoom);
    const QImage image = paint(report, 1, zoom, 0);
    const double s = zoom / 100;
    // The number's box and the marks' box, 100 pixels apart, hold the same picture.
    const QRect number_box = QRectF(10 * s, 52 * s, 60 * s, 26 * s).toAlignedRect();
    const QRect marks_box = number_box.translated(static_cast<int>(std::lround(100 * s)), 0);
    ASSERT_EQ(marks_box.left() - number_box.left(), std::lround(100 * s));
    EXPECT_GT(count(image, number_box, inked), 0);
    int differ = 0;
    for (int y = number_box.top(); y <= number_box.bottom(); ++y)
      for (int x = number_box.left(); x <= number_box.right(); ++x)
        differ += image.pixel(x, y) != image.pixel(x + marks_box.left() - number_box.left(), y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
    // The text of digits keeps its start, inside its box.
    const QRect text_box = QRectF(210 * s, 52 * s, 60 * s, 26 * s).toAlignedRect();
    EXPECT_GT(count(image, text_box, inked), 0);
    EXPECT_EQ(count(image, QRect(text_box.right() + 1, text_box.top(), static_cast<int>(30 * s) + 1,
                                 text_box.height()),
                    inked),
              0);
  }
}

TEST_F(FitPage, ThePdfHoldsTheMarksAndOnlyWhatShows) {
  const std::vector<PdfPage> read = read_pdf(pdf(report, 1));
  ASSERT_EQ(read.size(), 1u);
  std::vector<QString> words;
  for (const Word& w : read[0].words) words.push_back(w.text);
  // On paper the font has its exact size, a little larger than on a screen: what fits is measured in it.
  const auto [paper_marks, paper_cut] =
      in_the_box(paint::ReportMetrics(arial10(paint::kPaperFontScale), paint::kPaperFontScale));
  // The number, and the number at the paper's edge: marks; the text: its start; the title: its start.
  EXPECT_NE(read[0].find(paper_marks), nullptr) << read[0].text().toStdString();
  EXPECT_NE(read[0].find(paper_cut), nullptr) << read[0].text().toStdString();
  const QString text = read[0].text();
  EXPECT_EQ(std::count(words.begin(), words.end(), paper_marks), 2) << text.toStdString();
  const Word* edge = nullptr;
  for (const Word& w : read[0].words)
    if (w.box.left() > 750 * kPt) edge = &w;
  ASSERT_NE(edge, nullptr) << text.toStdString();
  EXPECT_TRUE(edge->text.startsWith(u"##")) << edge->text.toStdString();
  EXPECT_LE(edge->box.right(), read[0].width + 0.5);
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("销售台"))) << text.toStdString();
  // Nothing hidden: no end of the title, no digit past the cut, no number's digits.
  for (const char* hidden : {"明细表", "790", "12345678 ", "5678"})
    EXPECT_FALSE(text.contains(QString::fromUtf8(hidden))) << hidden << " in " << text.toStdString();
}

}  // namespace
}  // namespace pb::painttest
