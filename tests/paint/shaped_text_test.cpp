// A line is shaped once: its advance is what the font measures, what is drawn from its glyphs is what
// QPainter::drawText draws, and the texts a report shows again are kept from page to page within a bound.
#include <QFontMetricsF>
#include <QPdfWriter>
#include <set>
#include <tuple>
#include <vector>

#include "runtime/paint/fitted_text.h"
#include "runtime/paint/fonts.h"
#include "runtime/paint/shaped_lines.h"
#include "runtime/paint/text_cache.h"
#include "runtime/paint/text_coverage.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using ShapedText = PaintTest;
using Texts = PaintTest;

dw::FontLayout font(const char* face, int height, int weight = 400, bool italic = false) {
  dw::FontLayout f;
  f.face = face;
  f.height = height;
  f.weight = weight;
  f.italic = italic;
  return f;
}

// Lines of every kind a report shows: Latin with kerning pairs, digits, dates, Chinese, both at once,
// blanks before and after, a letter with its combining accent, right-to-left digits and letters, a
// character beyond 16 bits, the mark and the ellipsis the fit draws.
const char* const kLines[] = {"XS20240001", "2024-03-04", "AVAWAY To, Ty.", "华北机电有限公司",
                              "mixed 中文 and Latin 123.45", "trailing   ", "  leading", "e\u0301e\u0301 accents",
                              "٣٤ عربي", "\U0001F600 U+1F600", "#####", "XS2024…"};

// The fit decides by the advance of what was shaped: it must be what the font measures, to the last bit, on
// a screen and on paper.
TEST_F(ShapedText, ALineShapedOnceAdvancesAsTheFontMeasuresIt) {
  paint::ShapedLines kept(4);
  int id = 0;
  for (const dw::FontLayout& f : {font("Arial", -10), font("Arial", -9, 700, true), font("宋体", -12),
                                  font("楷体_GB2312", -18, 700), font("黑体", 13), font("Times New Roman", -11),
                                  font("Courier New", -10), font("仿宋_GB2312", -10), font("", -10)})
    for (int scale : {1, paint::kPaperFontScale}) {
      const QFont q = paint::report_font(f, scale);
      const QFontMetricsF fm(q);
      ++id;
      for (const char* l : kLines) {
        const QString line = QString::fromUtf8(l);
        SCOPED_TRACE(f.face + " " + std::to_string(f.height) + " at " + std::to_string(scale) + ": " + l);
        const double measured = fm.horizontalAdvance(line);
        const paint::ShapedLine shaped = paint::shape_line(q, line);
        EXPECT_EQ(shaped.advance, measured);
        EXPECT_FALSE(shaped.runs.isEmpty());
        EXPECT_EQ(kept.get(id, q, line, false).advance, measured);
        // Asked for its glyphs later, a line measured alone gets them.
        const paint::ShapedLine& again = kept.get(id, q, line, true);
        EXPECT_EQ(again.advance, measured);
        EXPECT_EQ(again.runs.size(), shaped.runs.size());
      }
    }
}

// On a screen a line is drawn from its glyphs at the places QPainter::drawText puts them, in the device's
// whole-pixel font stretched across to the exact size's width: the same dots at every zoom. Fonts underlined
// or struck through are drawn as text.
TEST_F(ShapedText, ALineDrawnFromItsGlyphsShowsTheDotsDrawTextShows) {
  for (const dw::FontLayout& f : {font("Arial", -10), font("宋体", -12, 700), font("楷体_GB2312", -11),
                                  font("Times New Roman", -9, 400, true), font("", -10)})
    for (bool underline : {false, true}) {
      dw::FontLayout shown = f;
      shown.underline = underline;
      const paint::ReportText text(shown, 1);
      const QFont device = paint::report_font(shown, 1);
      const double stretch = paint::report_font(shown, paint::kPaperFontScale).pixelSize() /
                             (static_cast<double>(paint::kPaperFontScale) * device.pixelSize());
      for (const char* l : {"XS20240001", "华北机电有限公司 Ltd.", "AVAWAY 12.5"})
        for (double zoom : {100.0, 63.0, 150.0, 300.0}) {
          SCOPED_TRACE(f.face + (underline ? " underlined, " : ", ") + l + " at " + std::to_string(zoom));
          const paint::FittedText fitted = text.fit(QString::fromUtf8(l), {3.3, 400}, 0, false);
          ASSERT_FALSE(fitted.text.isEmpty());
          auto picture = [&](const std::function<void(QPainter&)>& draw) {
            QImage image(static_cast<int>(420 * zoom / 100), static_cast<int>(40 * zoom / 100), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(zoom / 100, zoom / 100);
            draw(p);
            return image;
          };
          const QImage glyphs = picture([&](QPainter& p) { text.draw(p, fitted, 27.6); });
          const QImage as_text = picture([&](QPainter& p) {
            p.setFont(device);
            if (stretch == 1) return p.drawText(QPointF(fitted.x, 27.6), fitted.text);
            p.translate(fitted.x, 27.6);
            p.scale(stretch, 1);
            p.drawText(QPointF(0, 0), fitted.text);
          });
          EXPECT_GT(count(glyphs, glyphs.rect(), dark), 10);
          EXPECT_TRUE(glyphs == as_text);
        }
    }
}

// The texts of a page, as the page painter fits and draws them (each fits whole in the sample ledger).
std::set<std::string> texts_of(const dw::PageContent& c) {
  std::set<std::string> out;
  for (const auto& b : c.blocks)
    for (const auto& i : b.items)
      if (!i.text.empty()) out.insert(i.text);
  return out;
}

// A page drawn again shapes nothing anew, and the next page only its texts the pages before did not show:
// on a screen each text once for its fit and once for its glyphs, on paper once for both.
TEST_F(Texts, ATextShownAgainIsNotShapedAgain) {
  const auto report = ledger(200);
  const std::set<std::string> first = texts_of(report->page_content(1)), second = texts_of(report->page_content(2));
  std::size_t new_on_second = 0;
  for (const std::string& t : second) new_on_second += first.count(t) ? 0 : 1;
  ASSERT_GT(new_on_second, 0u);
  ASSERT_LT(new_on_second, second.size());  // customers and goods come again

  auto turn = [&](QPaintDevice& device, double scale, std::size_t per_text) {
    paint::TextCache texts;
    QPainter p(&device);
    ASSERT_TRUE(paint::paint_page(p, *report, 1, {QPointF(0, 0), scale, {}}, &texts));
    const std::size_t after_first = texts.lines();
    EXPECT_EQ(after_first, per_text * first.size());
    ASSERT_TRUE(paint::paint_page(p, *report, 1, {QPointF(0, 0), scale, {}}, &texts));
    EXPECT_EQ(texts.lines(), after_first);
    ASSERT_TRUE(paint::paint_page(p, *report, 2, {QPointF(0, 0), scale, {}}, &texts));
    EXPECT_EQ(texts.lines(), after_first + per_text * new_on_second);
  };
  {
    SCOPED_TRACE("screen");
    QImage image(820, 1150, QImage::Format_RGB32);
    turn(image, 1, 2);
  }
  {
    SCOPED_TRACE("paper");
    QPdfWriter writer(dir.filePath(QStringLiteral("turn.pdf")));
    turn(writer, paint::scale_for(writer, 100), 1);
  }
}

// However many pages pass, a cache keeps at most twice its lines, and pages drawn with a full one look as
// pages drawn afresh.
TEST_F(Texts, ACacheStaysWithinItsBoundAndDrawsAsAFreshOne) {
  const auto report = ledger(1000);
  paint::TextCache small(16);
  for (long n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    QImage kept(820, 1150, QImage::Format_RGB32), fresh(820, 1150, QImage::Format_RGB32);
    kept.fill(Qt::gray);
    fresh.fill(Qt::gray);
    {
      QPainter p(&kept);
      ASSERT_TRUE(paint::paint_page(p, *report, n, {QPointF(10, 10), 1, {}}, &small));
    }
    {
      QPainter p(&fresh);
      ASSERT_TRUE(paint::paint_page(p, *report, n, {QPointF(10, 10), 1, {}}));
    }
    EXPECT_LE(small.lines(), 32u);
    EXPECT_TRUE(kept == fresh);
  }
}

// A shaped line says of each script of its characters whether a face drew one and whether one came out as
// the missing glyph; blanks, marks and private-use characters are no script's. A print is refused only for
// a script of which no character was drawn at all.
TEST_F(ShapedText, ALineSaysWhichScriptsCameOutAndAPrintWhichDidNot) {
  using Ink = std::vector<std::tuple<QChar::Script, bool, bool>>;  // script, drawn, missing
  const struct Case {
    const char* line;
    Ink scripts;
  } cases[] = {
      {"华北机电 2024-03", {{QChar::Script_Han, true, false}, {QChar::Script_Common, true, false}}},
      {"华北\U00030000", {{QChar::Script_Han, true, true}}},  // no face has CJK extension G
      {"\U00030000", {{QChar::Script_Han, false, true}}},
      {"华\U00030000北", {{QChar::Script_Han, true, true}}},
      {"\U00030000\U00030000 华", {{QChar::Script_Han, true, true}}},
      {"\U00030000 e\U00030000", {{QChar::Script_Han, false, true}, {QChar::Script_Latin, true, false}}},
      {"e\u0301 \uE000", {{QChar::Script_Latin, true, false}}},
      {" \t ", {}},
  };
  const QFont q = paint::report_font(font("宋体", -12), paint::kPaperFontScale);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Ink got;
    for (const paint::ScriptInk& ink : paint::shape_line(q, QString::fromUtf8(c.line)).scripts)
      got.emplace_back(ink.script, ink.drawn, ink.missing);
    EXPECT_EQ(got, c.scripts);
  }

  auto coverage = [&](std::initializer_list<const char*> lines) {
    paint::TextCoverage drawn;
    for (const char* l : lines) drawn.add(paint::shape_line(q, QString::fromUtf8(l)), QString::fromUtf8(l), "宋体", q);
    const auto undrawn = drawn.undrawn();
    return undrawn ? undrawn->text.toStdString() : std::string();
  };
  EXPECT_EQ(coverage({"\U00030000", "华北"}), "");
  EXPECT_EQ(coverage({"2024", "\U00030000"}), "\U00030000");
  EXPECT_EQ(coverage({"\uE000"}), "");
}

}  // namespace
}  // namespace pb::painttest
