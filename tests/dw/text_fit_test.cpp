// How a line fits its box: whole and aligned when it fits; a text too wide cut at whole characters from its
// start; a number too wide as "#" marks, never some of its digits; the edge of the page cutting a box the
// same way. The measure here is the text rendering's: one cell a character, two a wide (CJK) one.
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
  std::u32string text;  // what shows: characters of the line, or the marks
  double x;
};

Shown fit(const std::u32string& line, const dw::FitBox& box, int alignment, bool number) {
  std::vector<double> widths{0};
  for (char32_t c : line) widths.push_back(widths.back() + (c >= 0x2E80 ? 2 : 1));
  const dw::FittedLine f =
      dw::fit_line({line.size(), [&](std::size_t k) { return widths.at(k); }, 1}, box, alignment, number);
  std::u32string text = f.show == Show::Marks ? std::u32string(f.count, U'#') : line.substr(f.first, f.count);
  if (f.show != Show::Nothing) {
    // What is shown is as wide as it says.
    EXPECT_DOUBLE_EQ(f.width, f.show == Show::Marks ? static_cast<double>(f.count)
                                                    : widths[f.first + f.count] - widths[f.first]);
  }
  return {f.show, f.show == Show::Nothing ? U"" : text, f.x};
}

TEST(TextFit, NumbersShowWholeOrAsMarksAndTextsAreCutAtWholeCharactersFromTheirStart) {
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
      // Texts.
      {"text fits, left", U"Customer", {3, 10}, 0, false, {Show::Whole, U"Customer", 3}},
      {"text fits, right", U"Customer", {3, 10}, 1, false, {Show::Whole, U"Customer", 5}},
      {"text too wide, left", U"Customer name", {0, 8}, 0, false, {Show::Part, U"Customer", 0}},
      {"text too wide, right: keeps its start", U"Customer name", {0, 8}, 1, false, {Show::Part, U"Customer", 0}},
      {"text too wide, centred: keeps its start", U"Customer name", {0, 8}, 2, false, {Show::Part, U"Customer", 0}},
      {"text too wide, justified", U"Customer name", {0, 8.9}, 3, false, {Show::Part, U"Customer", 0}},
      {"digits in a text are a text", U"2024-05-07", {0, 4}, 1, false, {Show::Part, U"2024", 0}},
      // Chinese: two cells a character, never half of one.
      {"title fits, centred", U"销售台账", {0, 9}, 2, false, {Show::Whole, U"销售台账", 0.5}},
      {"title too wide, centred", U"销售台账", {0, 7}, 2, false, {Show::Part, U"销售台", 0}},
      {"title too wide by one cell", U"销售台账", {0, 5}, 1, false, {Show::Part, U"销售", 0}},
      {"no whole character fits", U"销售台账", {0, 1}, 0, false, {Show::Nothing, U"", 0}},
      {"mixed text", U"共 12 笔", {0, 6}, 0, false, {Show::Part, U"共 12 ", 0}},
      // Empty lines and boxes without width.
      {"empty line", U"", {0, 10}, 0, false, {Show::Nothing, U"", 0}},
      {"empty number", U"", {0, 10}, 1, true, {Show::Nothing, U"", 0}},
      {"zero width", U"12", {0, 0}, 1, true, {Show::Nothing, U"", 0}},
      {"negative width", U"abc", {5, -3}, 0, false, {Show::Nothing, U"", 0}},
      {"width not a number", U"abc", {0, nan}, 0, false, {Show::Nothing, U"", 0}},
      {"endless width", U"abc", {0, kInf}, 0, false, {Show::Nothing, U"", 0}},
      {"place not a number", U"abc", {nan, 5}, 0, false, {Show::Nothing, U"", 0}},
      // The page's edge running through a box.
      {"number past the right edge", U"123456790", {0, 12, 0, 8}, 1, true, {Show::Marks, U"#####", 3}},
      {"number past the left edge", U"123456790", {-4, 12, 0, 20}, 0, true, {Show::Marks, U"#####", 0}},
      {"number wholly past the edge", U"1001", {10, 30, 0, 20}, 1, true, {Show::Nothing, U"", 0}},
      {"number inside the edges", U"1001", {10, 30, 0, 40}, 1, true, {Show::Whole, U"1001", 36}},
      {"text past the right edge", U"Customer", {5, 10, 0, 9}, 0, false, {Show::Part, U"Cust", 5}},
      {"text past the left edge", U"Customer", {-3, 10, 0, 20}, 0, false, {Show::Part, U"tomer", 0}},
      {"title past the edge, mid-character", U"销售台账", {0, 8, 0, 5}, 0, false, {Show::Part, U"销售", 0}},
      {"title past the left edge, mid-character", U"销售台账", {-3, 8, 0, 9}, 0, false, {Show::Part, U"台账", 1}},
      {"cut text past the edge", U"Customer name", {0, 8, 0, 4}, 2, false, {Show::Part, U"Cust", 0}},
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
  EXPECT_EQ(lines[2], "7    华北机电有" + std::string(23, ' ') + "###########");
  for (const auto& l : lines) EXPECT_EQ(l.find("3456790"), std::string::npos);
}

}  // namespace
}  // namespace pb::dwtest
