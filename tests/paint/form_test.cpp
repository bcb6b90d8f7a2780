// The report outside print preview: a continuous form from any row, and what lies under the pointer.
#include "runtime/paint/form_content.h"
#include "runtime/paint/hit_test.h"
#include "tests/paint/paint_support.h"

namespace pb::painttest {
namespace {

using Form = PaintTest;
using Kind = dw::PageBlock::Kind;

std::vector<long> detail_rows(const dw::PageContent& c) {
  std::vector<long> rows;
  for (const auto& b : c.blocks)
    if (b.kind == Kind::Detail) rows.push_back(b.row);
  return rows;
}

TEST_F(Form, AFormShowsTheHeaderThenRowsFromItsTopRowAcrossPageEndsThenTheSummary) {
  auto report = ledger(300);
  const long per_page = report->page_content(1).blocks.size() - 3;  // header, the page layer, the footer
  struct Case {
    long top;
    double height;
    long first, last;  // the rows shown
    bool summary;
  } cases[] = {
      {1, 400, 1, 20, false},  // 20 rows start above the bottom; the last is cut there
      {30, 400, 30, 49, false},
      {per_page - 5, 400, per_page - 5, per_page + 14, false},  // across the end of page 1
      {290, 2000, 290, 300, true},
      {0, 400, 1, 20, false},        // before the first row: the first
      {5000, 400, 300, 300, true},   // past the last: the last
      {1, 10, 0, 0, false},          // lower than the header
  };
  for (const Case& k : cases) {
    const dw::PageContent c = paint::form_content(*report, k.top, k.height);
    ASSERT_FALSE(c.blocks.empty());
    EXPECT_EQ(c.blocks.front().kind, Kind::Header);
    EXPECT_EQ(c.blocks.front().y, 0);
    const std::vector<long> rows = detail_rows(c);
    if (k.first == 0) {
      EXPECT_TRUE(rows.empty()) << k.top;
    } else {
      ASSERT_FALSE(rows.empty()) << k.top;
      EXPECT_EQ(rows.front(), k.first) << k.top;
      EXPECT_EQ(rows.back(), k.last) << k.top;
      for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], rows[i - 1] + 1);
    }
    double y = c.blocks.front().height;
    for (const auto& b : c.blocks) {
      if (b.kind == Kind::Header || b.kind == Kind::Footer || b.kind == Kind::Layer) continue;
      EXPECT_EQ(b.y, y) << "bands follow one another";
      EXPECT_LT(b.y, k.height);
      y += b.height;
    }
    bool summary = false;
    for (const auto& b : c.blocks) summary = summary || b.kind == Kind::Summary;
    EXPECT_EQ(summary, k.summary) << k.top;
  }
}

TEST_F(Form, AFormWithAFooterKeepsItAtTheBottom) {
  DataStore report;
  ASSERT_EQ(report.set_dataobject("d_look"), 1);
  report.importstring("a\t1\t0\nb\t2\t0\n");
  const dw::PageContent c = paint::form_content(report, 1, 500);
  ASSERT_EQ(c.blocks.back().kind, Kind::Footer);
  EXPECT_EQ(c.blocks.back().y, 460);
  EXPECT_EQ(detail_rows(c), (std::vector<long>{1, 2}));

  // Painted: the footer's red line 10 pixels into the footer, at the form's bottom.
  QImage image(800, 500, QImage::Format_RGB32);
  {
    QPainter p(&image);
    paint::paint_form(p, c, QSizeF(800, 500), Qt::white, {QPointF(0, 0), 1, {}});
  }
  const QRect line = ink_box(image, QRect(0, 400, 800, 100), reddish);
  EXPECT_NEAR(line.center().y(), 470, 2);
}

TEST_F(Form, TheObjectAndRowUnderThePointer) {
  auto report = ledger(100);
  const dw::PageContent c = report->page_content(2);
  const long first = c.blocks.at(1).row;
  ASSERT_GT(first, 1);
  // Points in the frame of the printable area, from the objects' own boxes.
  auto centre = [&](const char* name, long row) {
    for (const auto& b : c.blocks)
      if (row == 0 || b.row == row)
        for (const auto& i : b.items)
          if (i.object->name == name) return QPointF(i.x + i.width / 2, b.y + i.y + i.height / 2);
    return QPointF(-1, -1);
  };
  struct Case {
    QPointF at;
    const char* object;  // "" for none
    long row;
    bool band;
  } cases[] = {
      {centre("customer", first), "customer", first, true},
      {centre("amount", first + 3), "amount", first + 3, true},
      {centre("customer_t", 0), "customer_t", 0, true},
      {QPointF(600, centre("goods", first + 1).y()), "", first + 1, true},  // right of the last column
      {QPointF(-5, -5), "", 0, false},
      {QPointF(std::numeric_limits<double>::quiet_NaN(), 3), "", 0, false},
  };
  for (const Case& k : cases) {
    const paint::Hit hit = paint::hit_test(c, k.at);
    EXPECT_EQ(hit.item ? hit.item->object->name : std::string(), k.object) << k.at.x() << "," << k.at.y();
    EXPECT_EQ(hit.row, k.row) << k.object;
    EXPECT_EQ(hit.block != nullptr, k.band) << k.object;
  }
}

}  // namespace
}  // namespace pb::painttest
