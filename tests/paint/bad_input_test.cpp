// Whatever a script or a template sets, a page draws without a crash and without allocating by the
// report's numbers: positions and sizes at the ends of a 32-bit number, zooms at their limits, margins off
// the paper, empty reports and rows without values.
#include <sys/resource.h>

#include "runtime/paint/clip.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using BadInput = PaintTest;

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Paints every page of the report at each zoom on a small image, a large-resolution one and a PDF page.
void paint_everywhere(PaintTest& t, const DataWindowBase& report, const std::string& label) {
  for (double zoom : {1.0, 10.0, 100.0, 400.0, 1000.0, 0.0, -5.0, 1e9}) {
    QImage small(320, 240, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QImage fine(200, 200, QImage::Format_ARGB32);
    fine.setDotsPerMeterX(47244);  // 1200 per inch
    fine.setDotsPerMeterY(47244);
    fine.fill(Qt::transparent);
    for (QImage* image : {&small, &fine}) {
      QPainter p(image);
      for (long n = 1; n <= std::min(report.page_count(), 3L); ++n)
        EXPECT_TRUE(paint::paint_page(p, report, n, {QPointF(-50, -30), paint::scale_for(*image, zoom), {}}))
            << label << " at " << zoom;
    }
  }
  t.pdf(report, std::min(report.page_count(), 2L), "bad.pdf");
}

TEST_F(BadInput, AnyValueAScriptSetsDrawsWithoutACrashOrAGiantAllocation) {
  struct Case {
    std::string modify;  // on d_look, applied before painting
    const char* rows;    // importstring text
  } cases[] = {
      {"name.x=2147483647", nullptr},
      {"name.x=-2147483648 name.y=-2147483648", nullptr},
      {"name.width=2147483647 name.height=2147483647 name.alignment=1", nullptr},
      {"name.width=2147483647 name.alignment=2 name.border=6", nullptr},
      {"amount.x=-1073741824 amount.width=2147483647 amount.border=1", nullptr},
      {"name.width=-500 name.height=-300", nullptr},
      {"name.font.height=-32768", nullptr},
      {"name.font.height=32767 name.font.weight=1000", nullptr},
      {"name.font.face='' title_t.font.face='no such face at all'", nullptr},
      {"title_t.text='" + std::string(200000, 'W') + "'", nullptr},
      {"l_rule.x2=2147483647 l_rule.y2=-2147483648", nullptr},
      {"l_rule.x1=-2147483648 l_rule.pen.width=1000 l_rule.pen.style=3", nullptr},
      {"o_dot.x=-1073741824 o_dot.width=2147483647 o_dot.height=2147483647", nullptr},
      {"r_box.x=-2147483648 r_box.width=2147483647 r_box.height=2147483647 r_box.brush.hatch=3", nullptr},
      {"p_rule.width=2147483647 p_rule.height=2147483647", nullptr},
      {"p_rule.x=-2147483648 p_rule.width=-2147483648", nullptr},
      {"datawindow.print.margin.left=2147483647 datawindow.print.margin.top=2147483647", nullptr},
      {"datawindow.print.margin.left=-2147483648 datawindow.print.margin.bottom=-2147483648", nullptr},
      {"datawindow.print.margin.right=2147483647 datawindow.print.margin.bottom=2147483647", nullptr},
      {"datawindow.print.paper.size=41 datawindow.print.orientation=1", nullptr},
      {"datawindow.print.paper.size=0", nullptr},
      {"", ""},                  // no rows
      {"", "\t\t\n\t\t\n"},      // rows without values
      {"name.visible='1\tflag > 1' amount.color='0\tamount * 99999999999'", "x\t\t\n\t1e300\t2\n"},
  };
  // Fonts and pictures are read once; what the cases add beyond that is what they allocate.
  paint_everywhere(*this, *look(), "warm-up");
  const long before = max_rss_kb();
  for (const Case& c : cases) {
    auto report = look(c.rows ? c.rows : "甲\t12.5\t0\n乙\t7\t1\n丙\t3\t2\n");
    const std::string label = c.modify.substr(0, 80);
    if (!c.modify.empty()) {
      ASSERT_EQ(report->modify(c.modify), "") << label;
    }
    paint_everywhere(*this, *report, label);
    // The objects the case left alone still draw where they stand.
    if (c.modify.find("margin") == std::string::npos && c.modify.find("title") == std::string::npos) {
      const QImage page = paint(*report, 1, 100, 10);
      EXPECT_GT(count(page, QRect(20, 15, 200, 40), reddish), 30) << label;
    }
  }
  EXPECT_LT(max_rss_kb() - before, 256 * 1024) << "kilobytes added";
}

TEST_F(BadInput, ThePrintPageWithoutRowsOrNestedReportStillShowsItsFrame) {
  for (const char* nested : {"d_sales_ledger", ""}) {
    DataStore page;
    ASSERT_EQ(page.set_dataobject("dw_general_print"), 1);
    page.modify(std::string("rpt.dataobject='") + nested + "'");
    ASSERT_EQ(page.page_count(), 1) << nested;
    const std::vector<PdfPage> read = read_pdf(pdf(page, 0, std::string("frame") + nested + ".pdf"));
    ASSERT_EQ(read.size(), 1u);
    for (const char* text : {"主标题", "副标题", "打印日期", "第1页", "共1页"})
      EXPECT_TRUE(read[0].find(QString::fromUtf8(text))) << nested << ": " << read[0].text().toStdString();
  }
}

TEST_F(BadInput, GeometryIsHeldToTheAreaDrawn) {
  const QRectF area(0, 0, 100, 50);
  struct LineCase {
    QLineF in;
    bool seen;
    QLineF out;
  } lines[] = {
      {{-1e9, 25, 1e9, 25}, true, {0, 25, 100, 25}},
      {{50, -1e12, 50, 1e12}, true, {50, 0, 50, 50}},
      {{-10, -10, -5, -5}, false, {}},
      {{10, 10, 20, 20}, true, {10, 10, 20, 20}},
      {{0, 0, std::numeric_limits<double>::infinity(), 0}, false, {}},
      {{std::numeric_limits<double>::quiet_NaN(), 0, 1, 1}, false, {}},
  };
  for (const LineCase& c : lines) {
    const auto got = paint::clip_line(c.in, area);
    ASSERT_EQ(got.has_value(), c.seen);
    if (!c.seen) continue;  // nothing more to compare
    EXPECT_NEAR(got->x1(), c.out.x1(), 1e-6);
    EXPECT_NEAR(got->y1(), c.out.y1(), 1e-6);
    EXPECT_NEAR(got->x2(), c.out.x2(), 1e-6);
    EXPECT_NEAR(got->y2(), c.out.y2(), 1e-6);
  }
  // A huge ellipse round the area covers it; one beside it leaves nothing.
  const QPolygonF cover = paint::clip_polygon(paint::ellipse_polygon(QRectF(-1e9, -1e9, 2e9, 2e9), area), area);
  EXPECT_EQ(cover.boundingRect(), area);
  EXPECT_TRUE(paint::clip_polygon(paint::ellipse_polygon(QRectF(200, 0, 10, 10), area), area).isEmpty());
  // The edge of a huge ellipse that crosses the area keeps its place there, with few corners.
  const QPolygonF edge = paint::ellipse_polygon(QRectF(50 - 1e9, 25 - 2e9, 2e9, 2e9), area);
  EXPECT_LT(edge.size(), 2000);
  const QPolygonF part = paint::clip_polygon(edge, area);
  ASSERT_GE(part.size(), 3);
  EXPECT_NEAR(part.boundingRect().bottom(), 25, 0.1);
  EXPECT_NEAR(part.boundingRect().top(), 0, 1e-6);
  EXPECT_TRUE(paint::finite_rect(0, 0, std::numeric_limits<double>::infinity(), 1).isEmpty());
}

}  // namespace
}  // namespace pb::painttest
