// How a line fits its box: whole and aligned when it fits; a text too wide cut at whole characters from its
// start and ended by "…"; a number too wide as "#" marks, never some of its digits; the edge of the page
// cutting a box the same way; the print page's own texts moving in from the edge. The measure here is the
// text rendering's: one cell a character, two a wide (CJK) one, one the ellipsis.
#include <cmath>
#include <limits>
#include <sstream>

#include "runtime/dw/render.h"
#include "runtime/dw/text_fit.h"
#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

using Show = dw::FittedLine::Show;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Shown {
  Show show;
  std::u32string text;  // what shows: characters of the line with the ellipses of its cuts, or the marks
  double x;
};

Shown fit(const std::u32string& line, const dw::FitBox& box, int alignment, bool number) {
  std::vector<double> widths{0};
  for (char32_t c : line) widths.push_back(widths.back() + (c >= 0x2E80 ? 2 : 1));
  const dw::FittedLine f =
      dw::fit_line({line.size(), [&](std::size_t k) { return widths.at(k); }, 1, 1}, box, alignment, number);
  if (f.show == Show::Nothing) return {f.show, U"", f.x};
  if (f.show == Show::Marks) {
    EXPECT_DOUBLE_EQ(f.width, static_cast<double>(f.count));
    return {f.show, std::u32string(f.count, U'#'), f.x};
  }
  const std::u32string text = (f.cut_before ? U"\u2026" : U"") + line.substr(f.first, f.count) +
                              (f.cut_after ? U"\u2026" : U"");
  // What is shown is as wide as it says, ellipses included.
  EXPECT_DOUBLE_EQ(f.width, widths[f.first + f.count] - widths[f.first] + (f.cut_before ? 1 : 0) +
                                (f.cut_after ? 1 : 0));
  EXPECT_EQ(f.show == Show::Whole, !f.cut_before && !f.cut_after && f.first == 0 && f.count == line.size());
  return {f.show, text, f.x};
}

TEST(TextFit, NumbersShowWholeOrAsMarksAndTextsAreCutAtWholeCharactersFromTheirStartWithAnEllipsis) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::u32string line;
    dw::FitBox box;
    int alignment;
    bool number;
    Shown want;
  } cases[] = {
      // Numbers.
      {"number fits, right", U"123456790", {0, 12}, 1, true, {Show::Whole, U"123456790", 3}},
      {"number fits exactly", U"123456790", {4, 9}, 1, true, {Show::Whole, U"123456790", 4}},
      {"number fits, centred", U"-12.5", {0, 8}, 2, true, {Show::Whole, U"-12.5", 1.5}},
      {"number too wide, right", U"123456790", {2, 7}, 1, true, {Show::Marks, U"#######", 2}},
      {"number too wide, left", U"123456790", {2, 7.5}, 0, true, {Show::Marks, U"#######", 2}},
      {"number too wide, centred", U"-0.125", {0, 5.5}, 2, true, {Show::Marks, U"#####", 0.25}},
      {"number in a box of no mark", U"7", {0, 0.5}, 1, true, {Show::Nothing, U"", 0}},
      // Texts: the characters from the start that fit beside the ellipsis, whatever the alignment.
      {"text fits, left", U"Customer", {3, 10}, 0, false, {Show::Whole, U"Customer", 3}},
      {"text fits, right", U"Customer", {3, 10}, 1, false, {Show::Whole, U"Customer", 5}},
      {"text fits exactly", U"Customer", {3, 8}, 1, false, {Show::Whole, U"Customer", 3}},
      {"text too wide, left", U"Customer name", {0, 8}, 0, false, {Show::Part, U"Custome…", 0}},
      {"text too wide, right: keeps its start", U"Customer name", {0, 8}, 1, false, {Show::Part, U"Custome…", 0}},
      {"text too wide, centred: keeps its start", U"Customer name", {2, 8}, 2, false, {Show::Part, U"Custome…", 2}},
      {"text too wide, justified", U"Customer name", {0, 8.9}, 3, false, {Show::Part, U"Custome…", 0}},
      {"bill numbers cut never look alike", U"XS20240001", {0, 9}, 0, false, {Show::Part, U"XS202400…", 0}},
      {"digits in a text are a text", U"2024-05-07", {0, 4}, 1, false, {Show::Part, U"202…", 0}},
      // Chinese: two cells a character, never half of one.
      {"title fits, centred", U"销售台账", {0, 9}, 2, false, {Show::Whole, U"销售台账", 0.5}},
      {"title too wide, centred", U"销售台账", {0, 7}, 2, false, {Show::Part, U"销售台…", 0}},
      {"title too wide by one cell", U"销售台账", {0, 7.5}, 1, false, {Show::Part, U"销售台…", 0}},
      {"room for the ellipsis alone", U"销售台账", {0, 2}, 0, false, {Show::Part, U"…", 0}},
      {"no room even for the ellipsis", U"销售台账", {0, 0.5}, 0, false, {Show::Nothing, U"", 0}},
      {"mixed text", U"共 12 笔", {0, 6}, 0, false, {Show::Part, U"共 12…", 0}},
      // Empty lines and boxes without width.
      {"empty line", U"", {0, 10}, 0, false, {Show::Nothing, U"", 0}},
      {"empty number", U"", {0, 10}, 1, true, {Show::Nothing, U"", 0}},
      {"zero width", U"12", {0, 0}, 1, true, {Show::Nothing, U"", 0}},
      {"negative width", U"abc", {5, -3}, 0, false, {Show::Nothing, U"", 0}},
      {"width not a number", U"abc", {0, nan}, 0, false, {Show::Nothing, U"", 0}},
      {"endless width", U"abc", {0, kInf}, 0, false, {Show::Nothing, U"", 0}},
      {"place not a number", U"abc", {nan, 5}, 0, false, {Show::Nothing, U"", 0}},
      // The page's edge running through a box: an ellipsis at each cut.
      {"number past the right edge", U"123456790", {0, 12, 0, 8}, 1, true, {Show::Marks, U"#####", 3}},
      {"number past the left edge", U"123456790", {-4, 12, 0, 20}, 0, true, {Show::Marks, U"#####", 0}},
      {"number wholly past the edge", U"1001", {10, 30, 0, 20}, 1, true, {Show::Nothing, U"", 0}},
      {"number inside the edges", U"1001", {10, 30, 0, 40}, 1, true, {Show::Whole, U"1001", 36}},
      {"text past the right edge", U"Customer", {5, 10, 0, 9}, 0, false, {Show::Part, U"Cus…", 5}},
      {"text past the left edge", U"Customer", {-3, 10, 0, 20}, 0, false, {Show::Part, U"…omer", 0}},
      {"text past both edges", U"Customer name", {-2, 16, 0, 8}, 0, false, {Show::Part, U"…tomer …", 0}},
      {"title past the edge, mid-character", U"销售台账", {0, 8, 0, 5}, 0, false, {Show::Part, U"销售…", 0}},
      {"title past the left edge, mid-character", U"销售台账", {-3, 8, 0, 9}, 0, false, {Show::Part, U"…台账", 0}},
      {"title between edges narrower than a character", U"销售台账", {-3, 8, 0, 2}, 0, false, {Show::Part, U"…", 0}},
      {"cut text past the edge", U"Customer name", {0, 8, 0, 4}, 2, false, {Show::Part, U"Cus…", 0}},
      {"text wholly past the edge", U"Customer", {10, 10, 0, 9}, 0, false, {Show::Nothing, U"", 0}},
      // The print page's own texts: moved in from the edge their place runs past, whole where they fit.
      {"frame text past the right edge", U"打印日期", {10, 10, 0, 15, true}, 0, false, {Show::Whole, U"打印日期", 7}},
      {"frame text wholly past the edge", U"打印日期", {30, 10, 0, 15, true}, 0, false, {Show::Whole, U"打印日期", 7}},
      {"frame title centred past the edge", U"销售台账", {10, 20, 0, 16, true}, 2, false,
       {Show::Whole, U"销售台账", 8}},
      {"frame text past the left edge", U"Customer", {-4, 10, 0, 20, true}, 0, false, {Show::Whole, U"Customer", 0}},
      {"frame text inside the edges stays", U"Customer", {4, 10, 0, 20, true}, 1, false,
       {Show::Whole, U"Customer", 6}},
      {"frame text wider than the stretch", U"Customer name", {0, 20, 0, 8, true}, 0, false,
       {Show::Part, U"Custome…", 0}},
      {"frame text cut by its box moves with its cut", U"Customer name", {6, 8, 0, 10, true}, 0, false,
       {Show::Part, U"Custome…", 2}},
      {"frame text without a stretch", U"Customer", {0, 10, 5, 5, true}, 0, false, {Show::Nothing, U"", 0}},
      {"frame number past the edge", U"123", {10, 5, 0, 12, true}, 1, true, {Show::Whole, U"123", 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shown got = fit(c.line, c.box, c.alignment, c.number);
    EXPECT_EQ(got.show, c.want.show);
    EXPECT_TRUE(got.text == c.want.text);
    if (got.show != Show::Nothing) {
      EXPECT_DOUBLE_EQ(got.x, c.want.x);
    }
  }
}

TEST(TextFit, TheMeasureOfAnAbsentMeasureOrMarkShowsNothingItCannotPlace) {
  // A number too wide in a font without a measurable "#" shows nothing rather than its digits.
  EXPECT_EQ(dw::fit_line({3, [](std::size_t k) { return 5.0 * static_cast<double>(k); }, 0}, {0, 10}, 1, true).show,
            Show::Nothing);
  EXPECT_EQ(dw::fit_line({3, {}, 1}, {0, 10}, 1, true).show, Show::Nothing);
  // However narrow the mark, a box holds a bounded number of them.
  EXPECT_LE(dw::fit_line({3, [](std::size_t k) { return 5.0 * static_cast<double>(k); }, 1e-300}, {0, 10}, 1, true)
                .count,
            1024u);
}

class TextRendering : public DwTest {};

// The lines of a rendered page.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST_F(TextRendering, ANumberTooWideForItsColumnShowsMarksAndATextItsStart) {
  // d_emp: emp_id 5 cells, left; emp_name 19 cells; salary 11 cells, right.
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
  ds.importstring("123456790\tEmp 1\tD0\t1001\n7\t华北机电有限公司华北机电有限公司\tD0\t123456789012.5\n");
  ASSERT_EQ(ds.modify("emp_name.width=400"), "");  // 11 cells
  const auto lines = lines_of(ds.render_page(1));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "#####Emp 1                                   1001");
  EXPECT_EQ(lines[2], "7    华北机电有…" + std::string(22, ' ') + "###########");
  for (const auto& l : lines) EXPECT_EQ(l.find("3456790"), std::string::npos);
}


TEST_F(TextRendering, ThePrintPagesOwnTextsMoveInFromThePapersEdgeWhole) {
  DataStore page;
  Ref<DataWindowChild> rpt;
  ASSERT_NO_FATAL_FAILURE(employees_on_print_page(page, 3, rpt));
  const std::string date = "打印日期：2026年12月1日";
  ASSERT_EQ(page.modify("title_main.text='销售台账' title_sub.text='示范商贸有限公司' current_date.text='" + date + "'"),
            "");
  struct Case {
    const char* what;
    int paper, orientation;
    int margin;           // left and right, in the print page's units (432: 2.5 cm)
    std::size_t date_at;  // the cell the date starts in (the date is 23 cells wide)
  } cases[] = {
      {"A4 upright, its own margins: the date in its place", 9, 2, 110, 65},
      {"A4 upright, 2.5 cm margins: the date moves in to end at the edge", 9, 2, 432, 75 - 23},
      {"A5 upright, 2.5 cm margins", 11, 2, 432, 46 - 23},
      {"A4 lying, 2.5 cm margins: room enough", 9, 1, 432, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(page.modify("datawindow.print.paper.size=" + std::to_string(c.paper) + " datawindow.print.orientation=" +
                          std::to_string(c.orientation) + " datawindow.print.margin.left=" + std::to_string(c.margin) +
                          " datawindow.print.margin.right=" + std::to_string(c.margin)),
              "");
    const dw::PageGeometry g = page.page_content(1).geometry;
    const auto cells = static_cast<std::size_t>(std::floor(g.printable_width() / 8));
    const auto lines = lines_of(page.render_page(1));
    std::size_t dates = 0;
    for (const auto& l : lines) {
      EXPECT_LE(dw::display_width(l), cells) << l;
      if (const auto at = l.find(date); at != std::string::npos) {
        ++dates;
        EXPECT_EQ(dw::display_width(l.substr(0, at)), c.date_at) << l;
        EXPECT_EQ(l.find("示范商贸有限公司"), 1u) << l;
      }
    }
    EXPECT_EQ(dates, 1u);
    EXPECT_NE(page.render_page(1).find("销售台账"), std::string::npos);
    EXPECT_NE(page.render_page(1).find("第1页 - 共1页"), std::string::npos);
  }
}

}  // namespace
}  // namespace pb::dwtest
