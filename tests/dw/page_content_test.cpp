/*
 * Checks the positioned, drawable form of a report page that page_content() returns: blocks for
 * the bands and rows in the order they are drawn, each with items carrying pixel geometry, text
 * and resolved colours. The expected numbers come from layout units converted by two small
 * helpers, so a change in the d_emp layout or in paging shows up as a wrong index or a wrong y.
 * The tests go from a plain report, to a report nested in a print page, to expressions evaluated
 * row by row, to a page read before and after a modify.
 */
#include "runtime/dw/page_content.h"

#include "runtime/dw/pagination.h"
#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

using Block = dw::PageBlock::Kind;

// GoogleTest builds a new fixture for each test, so a modify made to report in one test does not
// reach the next.
class PageContent : public DwTest {
 protected:
  // With 51 rows to a page, the 120 rows make pages of 51, 51 and 18, which the page counts and
  // the summary position below rely on. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    DwTest::SetUp();
    ASSERT_EQ(report.set_dataobject("d_emp"), 1);
    report.importstring(employees(120));
  }

  // Returns a pointer into b.items, valid only while that block lives, or null when the page does
  // not show the object. That is how a test tells a hidden object from a shown one.
  static const dw::PageItem* item(const dw::PageBlock& b, const std::string& name) {
    for (const auto& i : b.items)
      if (i.object->name == name) return &i;
    return nullptr;
  }
  // Keeps the items' order, so comparing the result checks the drawing order as well as which
  // objects are present.
  static std::vector<std::string> names(const dw::PageBlock& b) {
    std::vector<std::string> out;
    for (const auto& i : b.items) out.push_back(i.object->name);
    return out;
  }

  DataWindow report{"dw_print"};
};

// d_emp in layout units: 7/32 pixel a unit across, 1/4 down; header 76, detail 80, footer 64 units.
constexpr double px_x(double units) { return units * 7 / 32; }
// Dividing whole units by 4 or 32 is exact in a double, which is why plain EXPECT_EQ works on
// these positions: 76 units are 19 px, 80 are 20 px.
constexpr double px_y(double units) { return units / 4; }

TEST_F(PageContent, AReportPageHoldsItsHeaderRowsLayerAndFooterInPixels) {
  const dw::PageContent first = report.page_content(1);
  EXPECT_EQ(first.page, 1);
  EXPECT_EQ(first.page_count, 3);
  // Positions count from the top margin, so the header is at 0 and the footer is measured up from
  // the printable height, not the paper height.
  const double page_height = first.geometry.printable_height();
  // Header, 51 rows, the page layer (empty here), footer.
  ASSERT_EQ(first.blocks.size(), 54u);

  const dw::PageBlock& header = first.blocks[0];
  EXPECT_EQ(header.kind, Block::Header);
  EXPECT_EQ(header.y, 0);
  EXPECT_EQ(header.height, px_y(76));
  EXPECT_EQ(names(header), (std::vector<std::string>{"emp_id_t", "emp_name_t", "salary_t", "p_photo"}));
  const dw::PageItem& salary_t = *item(header, "salary_t");
  EXPECT_EQ(salary_t.text, "Salary");
  EXPECT_EQ(salary_t.x, px_x(1400));
  EXPECT_EQ(salary_t.y, px_y(8));
  EXPECT_EQ(salary_t.width, px_x(400));
  EXPECT_EQ(salary_t.height, px_y(60));
  EXPECT_EQ(salary_t.object->alignment, 1);
  const dw::PageItem& photo = *item(header, "p_photo");
  EXPECT_EQ(photo.object->kind, dw::ObjectKind::Picture);
  EXPECT_EQ(photo.object->filename, "bmp\\photo.jpg");

  // The header takes index 0, so a row's number on page 1 is also its block index. Row 51 starts
  // at 19 + 50 x 20 = 1019 px.
  for (long row = 1; row <= 51; ++row) {
    const dw::PageBlock& b = first.blocks[static_cast<std::size_t>(row)];
    EXPECT_EQ(b.kind, Block::Detail);
    EXPECT_EQ(b.row, row);
    EXPECT_EQ(b.y, px_y(76) + static_cast<double>(row - 1) * px_y(80)) << row;
    // The hidden column is not on the page.
    ASSERT_EQ(names(b), (std::vector<std::string>{"emp_id", "emp_name", "salary"})) << row;
    EXPECT_EQ(b.items[0].text, std::to_string(row));
    EXPECT_EQ(b.items[1].text, "Emp " + std::to_string(row));
    EXPECT_EQ(b.items[2].text, std::to_string(1000 + row));
  }
  // The font is read through the layout object, while the colours are read from the item, which
  // holds the values worked out for this row.
  const dw::PageItem& name = first.blocks[1].items[1];
  EXPECT_EQ(name.object->font.face, "Arial");
  EXPECT_EQ(name.object->font.height, -9);
  EXPECT_EQ(name.object->font.points(), 9);
  EXPECT_EQ(name.object->font.weight, 700);
  EXPECT_TRUE(name.object->font.italic);
  EXPECT_EQ(name.color, 255u);
  EXPECT_EQ(name.background_color, 536870912u);

  EXPECT_EQ(first.blocks[52].kind, Block::Layer);
  EXPECT_TRUE(first.blocks[52].items.empty());
  const dw::PageBlock& footer = first.blocks[53];
  EXPECT_EQ(footer.kind, Block::Footer);
  EXPECT_EQ(footer.y, page_height - px_y(64));
  ASSERT_EQ(footer.items.size(), 1u);
  EXPECT_EQ(footer.items[0].text, "Page 1 of 3");

  // The last page ends with the summary, placed under its rows.
  const dw::PageContent last = report.page_content(3);
  // The summary is third from the end because the page layer and the footer come after it. Page 3
  // holds rows 103 to 120, so it starts at 19 + 18 x 20 = 379 px.
  const dw::PageBlock& summary = last.blocks[last.blocks.size() - 3];
  EXPECT_EQ(summary.kind, Block::Summary);
  EXPECT_EQ(summary.y, px_y(76) + 18 * px_y(80));
  EXPECT_EQ(summary.items.at(0).text, "Rows: 120");
  EXPECT_EQ(last.blocks.back().items.at(0).text, "Page 3 of 3");

  // Pages count from 1; a number outside 1 to page_count gives content without blocks, not an
  // error.
  EXPECT_TRUE(report.page_content(0).blocks.empty());
  EXPECT_TRUE(report.page_content(4).blocks.empty());
}

TEST_F(PageContent, ThePrintPageFramesItsNestedReportOnEveryPage) {
  DataWindow page("dw_temp");
  Ref<DataWindowChild> child;
  // An ASSERT inside the helper only returns from the helper; this wrapper stops the test too,
  // before child or page is used half built.
  ASSERT_NO_FATAL_FAILURE(employees_on_print_page(page, 120, child, "title_main.text='Staff'"));

  const dw::PageContent c = page.page_content(2);
  ASSERT_GE(c.page_count, 2);
  const double page_height = c.geometry.printable_height();
  // The composite's header holds its date and the page layer's titles, which stand within it.
  const dw::PageBlock& header = c.blocks.front();
  EXPECT_EQ(names(header), (std::vector<std::string>{"current_date", "title_main", "title_sub"}));
  EXPECT_EQ(item(header, "title_main")->text, "Staff");
  EXPECT_EQ(item(header, "title_main")->object->font.face, "楷体_GB2312");
  EXPECT_EQ(item(header, "title_main")->object->alignment, 2);
  // The nested report's bands follow, from the report object's place, shifted by its x.
  const dw::PageBlock& nested_header = c.blocks[1];
  EXPECT_TRUE(nested_header.nested);
  // 100 px of print page header plus 1 px for the report object's own offset put the nested header
  // at 101 px.
  EXPECT_EQ(nested_header.y, px_y(400) + px_y(4));
  EXPECT_EQ(item(nested_header, "emp_name_t")->x, px_x(32) + px_x(200));
  const dw::PageBlock& row = c.blocks[2];
  EXPECT_EQ(row.kind, Block::Detail);
  // Scrolling from page 1 to page 2 gives the first row that the scrolling side sees there, so
  // drawing and scrolling are held to the same page breaks.
  page.scrolltorow(1);
  page.scrollnextpage();
  EXPECT_EQ(row.row, page.first_row_on_page());
  EXPECT_EQ(row.y, nested_header.y + px_y(76));
  EXPECT_EQ(item(row, "emp_name")->text, "Emp " + std::to_string(row.row));
  // Then the nested footer above the print page's footer, and that footer on the page's foot.
  const dw::PageBlock& footer = c.blocks.back();
  EXPECT_FALSE(footer.nested);
  EXPECT_EQ(footer.y, page_height - px_y(172));
  EXPECT_EQ(footer.items.at(0).text, "第2页 - 共" + std::to_string(c.page_count) + "页");
  // The nested footer stands 16 px above the print page's footer, wherever the last row ends.
  const dw::PageBlock& nested_footer = c.blocks[c.blocks.size() - 3];
  EXPECT_TRUE(nested_footer.nested);
  EXPECT_EQ(nested_footer.kind, Block::Footer);
  EXPECT_EQ(nested_footer.y, footer.y - px_y(64));
}

TEST_F(PageContent, VisibilityAndColoursAreWorkedOutAtEachRow) {
  // A property written as a value, a tab and an expression takes the expression's result at each
  // row, with the value as fallback. The visible of "odd" is an expression alone. Row 2 hides
  // "odd", whose division would there be by zero.
  dw::define("d_flags", R"j({"units": 1, "processing": 1,
    "bands": {"detail": {"height": 20}},
    "columns": [{"name": "n", "type": "long"}],
    "objects": [
      {"name": "n", "type": "column", "band": "detail", "x": 0, "y": 0, "width": 50, "height": 20,
       "color": "0\tif(n > 2, 255, 65280)", "background": {"color": "16777215\tif(n = 1, 'x', 0)"}},
      {"name": "big", "type": "text", "band": "detail", "x": 60, "y": 0, "width": 50, "height": 20,
       "text": "big", "visible": "0\tn > 2"},
      {"name": "line", "type": "line", "band": "detail", "x1": 0, "y1": 19, "x2": 110, "y2": 19,
       "pen": {"color": 8421504, "width": 2}},
      {"name": "odd", "type": "compute", "band": "detail", "x": 120, "y": 0, "width": 40, "height": 20,
       "expression": "n / (n - 2)", "visible": "n <> 2"}]})j");
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_flags"), 1);
  ds.importstring("1\n2\n3\n");
  const dw::PageContent c = ds.page_content(1);
  struct Row {
    std::vector<std::string> shown;
    std::uint32_t color, background;
    std::string odd;
  };
  // For n = 3 the colour test n > 2 holds and gives 255, and "big" appears; for n = 1 and 2 the
  // colour is 65280 and "big" is left out. Names are listed in the order the objects are defined.
  const Row rows[] = {{{"n", "line", "odd"}, 65280, 16777215, "-1"},  // a colour expression of no number: the number
                      {{"n", "line"}, 65280, 0, ""},
                      {{"n", "big", "line", "odd"}, 255, 0, "3"}};
  for (std::size_t r = 0; r < 3; ++r) {
    // A block precedes the rows even though d_flags defines only a detail band, hence r + 1.
    const dw::PageBlock& b = c.blocks.at(r + 1);
    EXPECT_EQ(names(b), rows[r].shown) << r;
    EXPECT_EQ(b.items[0].color, rows[r].color) << r;
    EXPECT_EQ(b.items[0].background_color, rows[r].background) << r;
    // Row 2 has no such item, so its empty expected text is not compared.
    if (const dw::PageItem* odd = item(b, "odd")) {
      EXPECT_EQ(odd->text, rows[r].odd) << r;
    }
    const dw::PageItem& line = *item(b, "line");
    // With units set to 1 the layout numbers are already pixels, so the line's ends come through
    // unchanged.
    EXPECT_EQ(line.x2, 110);
    EXPECT_EQ(line.y1, 19);
    EXPECT_EQ(line.pen_color, 8421504u);
    EXPECT_EQ(line.object->pen.width, 2);
  }
  dw::undefine("d_flags");
}

TEST_F(PageContent, AModifyIsOnTheNextPageAndTheOldContentKeepsItsLayout) {
  const dw::PageContent before = report.page_content(1);
  // The text must be rendered before the modify, since render_page() follows the current layout.
  const std::string text_before = report.render_page(1);
  ASSERT_EQ(report.modify("emp_name.x=400 emp_name.font.face='宋体' dept.visible=1 datawindow.detail.height=160"), "");
  const dw::PageContent after = report.page_content(1);
  const dw::PageItem& name = *item(after.blocks[1], "emp_name");
  EXPECT_EQ(name.x, px_x(400));
  EXPECT_EQ(name.object->font.face, "宋体");
  EXPECT_NE(item(after.blocks[1], "dept"), nullptr);
  // Row 2 moves from 39 px to 19 + 40 = 59 px, showing that the taller detail band shifts the rows
  // after it.
  EXPECT_EQ(after.blocks[2].y, px_y(76) + px_y(160));
  EXPECT_NE(report.render_page(1), text_before);
  // What was read before the modify still stands as it was.
  EXPECT_EQ(item(before.blocks[1], "emp_name")->x, px_x(200));
  // Items point to their layout objects, so this holds only if the modify leaves the objects
  // behind earlier content untouched instead of editing them in place.
  EXPECT_EQ(item(before.blocks[1], "emp_name")->object->font.face, "Arial");
}

}  // namespace
}  // namespace pb::dwtest
