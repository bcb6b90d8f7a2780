#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>

#include "runtime/builtins.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/paper.h"
#include "runtime/dw/print.h"
#include "runtime/dw/render.h"
#include "tests/dw/support.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"
#include "tests/print/print_failed.h"

namespace pb::dwtest {

using printing::testing::expect_print_failed;
namespace {

class Pages : public DwTest {
 protected:
  void SetUp() override {
    DwTest::SetUp();
    ASSERT_EQ(report.set_dataobject("d_emp"), 1);
    report.importstring(employees(120));
  }
  // The print page around a copy of the report's rows, as the preview builds it.
  void build_print_page() {
    ASSERT_EQ(page.set_dataobject("dw_general_print"), 1);
    ASSERT_EQ(page.modify("rpt.dataobject='" + report.dataobject() + "'"), "");
    Ref<DataWindowChild> child;
    ASSERT_EQ(page.getchild("rpt", child), 1);
    child->insertrow(0);
    report.rowscopy(1, report.rowcount(), DwBuffer::Primary, *child, 1, DwBuffer::Primary);
    child->deleterow(child->rowcount());
  }
  long pagecount(const DataWindowBase& dw) { return to_long_value(dw.describe("evaluate('pagecount()',1)")); }

  DataWindow report{"dw_print"};
  DataWindow page{"dw_temp"};
};

TEST_F(Pages, ThePageCountFollowsPaperAndOrientation) {
  // d_emp: 96-unit margins (24 px) top and bottom, header 19 px, footer 16 px, detail and summary 20 px.
  struct Case {
    int paper;
    int orientation;
    long pages;
    long rows_per_page;
  };
  const Case cases[] = {
      {9, 2, 3, 51},    // A4 portrait: 1122.5 px tall
      {9, 1, 4, 35},    // A4 landscape: 793.7 px
      {9, 0, 3, 51},    // the printer's default orientation is portrait
      {0, 2, 3, 51},    // the printer's default paper is A4
      {256, 2, 3, 51},  // a size without dimensions prints on the default paper
      {1, 2, 3, 48},    // Letter: 1056 px
      {5, 2, 2, 63},    // Legal: 1344 px
      {11, 2, 4, 35},   // A5
      {8, 2, 2, 75},    // A3
      {27, 2, 4, 37},   // Envelope DL: 220 mm
      {4, 2, 3, 48},    // Ledger 17 x 11 in stands 11 in tall in portrait
      {4, 1, 2, 77},    // and 17 in in landscape
  };
  for (const auto& c : cases) {
    report.object()["datawindow"]["print"]["paper"]["size"] = Value(c.paper);
    report.object()["datawindow"]["print"]["orientation"] = Value(c.orientation);
    EXPECT_EQ(pagecount(report), c.pages) << "paper " << c.paper << " orientation " << c.orientation;
    EXPECT_EQ(report.page_count(), c.pages);
    report.scrolltorow(1);
    report.scrollnextpage();
    EXPECT_EQ(report.describe("Datawindow.FirstRowOnPage"), std::to_string(c.rows_per_page + 1)) << c.paper;
  }
}

TEST_F(Pages, MarginsAndBandsCountInTheObjectsUnits) {
  // Letter is 1056 px tall: 48 px margins leave 960 px, ten 96-px rows a page, whatever the units.
  struct Case {
    int units;
    const char* margin;
    const char* detail;
  };
  const Case cases[] = {{0, "192", "384"}, {1, "48", "96"}, {2, "500", "1000"}, {3, "1270", "2540"}};
  for (const auto& c : cases) {
    DataStore ds;
    ASSERT_EQ(ds.set_dataobject("d_emp"), 1);
    ds.importstring(employees(95));
    std::string m = ds.modify(std::string("datawindow.units=") + std::to_string(c.units) +
                              " datawindow.print.paper.size=1 datawindow.header.height=0 datawindow.footer.height=0"
                              " datawindow.summary.height=0 datawindow.print.margin.top=" + c.margin +
                              " datawindow.print.margin.bottom=" + c.margin + " datawindow.detail.height=" + c.detail);
    ASSERT_EQ(m, "");
    EXPECT_EQ(ds.page_count(), 10) << "units " << c.units;
    EXPECT_EQ(ds.page_of_row(10), 1);
    EXPECT_EQ(ds.page_of_row(11), 2);
    EXPECT_EQ(ds.page_of_row(95), 10);
  }
  EXPECT_DOUBLE_EQ(dw::units_to_px_x(0, 32), 7);
  EXPECT_DOUBLE_EQ(dw::units_to_px_y(0, 4), 1);
  EXPECT_DOUBLE_EQ(dw::units_to_px_x(2, 1000), 96);
  EXPECT_DOUBLE_EQ(dw::units_to_px_y(3, 2540), 96);
}

TEST_F(Pages, ARowsPageAndTheFirstRowOnThePageComeFromOneModel) {
  ASSERT_EQ(report.modify("datawindow.print.preview=yes datawindow.print.paper.size=9"), "");
  EXPECT_EQ(report.describe("evaluate('pagecount()',1)"), "3");
  EXPECT_EQ(report.describe("Datawindow.FirstRowOnPage"), "1");
  EXPECT_EQ(report.describe("Evaluate('page()',51) Evaluate('page()',52) Evaluate('page()',120)"), "1\n2\n3");
  EXPECT_EQ(report.scrolltorow(60), 1);
  EXPECT_EQ(report.getrow(), 60);
  EXPECT_EQ(report.describe("Datawindow.FirstRowOnPage"), "52");
  EXPECT_EQ(report.describe("datawindow.LastRowOnPage"), "102");
  EXPECT_EQ(report.describe("evaluate('page()',60)"), "2");
  EXPECT_EQ(report.scrollnextpage(), 103);
  EXPECT_EQ(report.scrollnextpage(), 103);  // the last page stays
  EXPECT_EQ(report.current_page(), 3);
  EXPECT_EQ(report.scrollpriorpage(), 52);
  EXPECT_EQ(report.scrollpriorpage(), 1);
  EXPECT_EQ(report.scrollpriorpage(), 1);
  EXPECT_EQ(report.scrolltorow(report.rowcount()), 1);
  EXPECT_EQ(report.current_page(), 3);
  EXPECT_EQ(report.scrolltorow(0), 1);
  EXPECT_EQ(report.current_page(), 1);
  EXPECT_EQ(report.scrolltorow(9999), 1);
  EXPECT_EQ(report.getrow(), 120);
  // Scrolling does not move the current row; setrow does not scroll.
  report.scrolltorow(1);
  report.scrollnextpage();
  EXPECT_EQ(report.getrow(), 1);
  EXPECT_EQ(report.setrow(110), 1);
  EXPECT_EQ(report.current_page(), 2);
  // Rows that come or go re-page at once.
  for (int i = 0; i < 51; ++i) report.deleterow(1);
  EXPECT_EQ(report.describe("evaluate('pagecount()',1)"), "2");
  report.reset();
  EXPECT_EQ(report.describe("evaluate('pagecount()',1) Datawindow.FirstRowOnPage"), "1\n0");
  EXPECT_EQ(report.scrollnextpage(), -1);
  EXPECT_EQ(report.scrolltorow(1), -1);
}

TEST_F(Pages, AModifyThatMovesPagesRepagesAndAZoomOrRulersLeaveThem) {
  build_print_page();
  Ref<DataWindowChild> child;
  ASSERT_EQ(page.getchild("rpt", child), 1);
  // A4: the report 51 rows a page, the print page 44 (see above): three pages each.
  struct Case {
    DataWindowBase* dw;
    const char* property;
    const char* value;
    long pages;
  };
  const Case cases[] = {
      {&report, "datawindow.print.preview.zoom", "250", 3},
      {&report, "datawindow.print.preview.rulers", "yes", 3},
      {&report, "emp_name.x", "900", 3},
      {&report, "datawindow.detail.height", "160", 5},      // 40 px rows: 25 a page
      {&report, "datawindow.print.margin.top", "2000", 5},  // 500 px: 28 rows a page
      {&report, "datawindow.units", "1", 14},               // the same numbers as pixels: 9 rows a page
      {&page, "datawindow.print.preview.zoom", "30", 3},
      {&page, "rpt.y", "2000", 7},                          // the nested report 500 px lower: 19 rows a page
      {&page, "datawindow.header.height", "1200", 4},       // 300 px of header: 34 rows a page
      {child.get(), "datawindow.detail.height", "160", 6},  // the nested report's rows 40 px: 22 a page
      {child.get(), "emp_name.width", "10", 3},
  };
  const std::string report_page = report.render_page(1), print_page = page.render_page(1);
  for (const auto& c : cases) {
    DataWindowBase& dw = *c.dw;
    const std::string was = dw.describe(c.property);
    ASSERT_EQ(dw.modify(std::string(c.property) + "=" + c.value), "") << c.property;
    DataWindowBase& paged = c.dw == &report ? static_cast<DataWindowBase&>(report) : page;
    EXPECT_EQ(paged.page_count(), c.pages) << c.property << "=" << c.value;
    EXPECT_EQ(pagecount(paged), c.pages) << c.property << "=" << c.value;
    ASSERT_EQ(dw.modify(std::string(c.property) + "=" + was), "") << c.property;
    EXPECT_EQ(paged.page_count(), 3) << c.property << " back";
    EXPECT_EQ(report.render_page(1), report_page) << c.property << " back";
    EXPECT_EQ(page.render_page(1), print_page) << c.property << " back";
  }
  // What an object shows follows its modify on the page.
  ASSERT_EQ(child->modify("emp_name_t.text='Staff'"), "");
  EXPECT_NE(page.render_page(1).find("Staff"), std::string::npos);
  ASSERT_EQ(report.modify("datawindow.print.preview.zoom=200 emp_name_t.text='Person'"), "");
  EXPECT_NE(report.render_page(1).find("Person"), std::string::npos);
}

TEST_F(Pages, TheSummaryGoesOnANewPageWhenTheLastPageIsFull) {
  DataStore ds;
  ds.set_dataobject("d_emp");
  ds.importstring(employees(51));  // fills A4 exactly: 19.5 px are left, the summary needs 20
  EXPECT_EQ(ds.page_count(), 2);
  EXPECT_EQ(ds.page_of_row(51), 1);
  EXPECT_EQ(ds.render_page(2), "No.  Name                                  Salary\nRows: 51\nPage 2 of 2\n");
  ds.modify("datawindow.summary.height=0");
  EXPECT_EQ(ds.page_count(), 1);
}

TEST_F(Pages, ThePrintPagePagesByItsNestedReport) {
  build_print_page();
  // dw_general_print on A4: 97-unit margins, a 400-unit header and a 172-unit footer leave the nested
  // report 895 px under its own header and footer: 44 rows a page.
  EXPECT_EQ(page.rowcount(), 0);
  EXPECT_EQ(page.describe("evaluate('pagecount()',1)"), "3");
  EXPECT_EQ(page.describe("Datawindow.FirstRowOnPage"), "1");
  EXPECT_EQ(page.describe("Evaluate('page()',44) Evaluate('page()',45) Evaluate('page()',120)"), "1\n2\n3");
  EXPECT_EQ(page.setrow(1), -1);  // the print page has no rows of its own
  EXPECT_EQ(page.scrolltorow(report.rowcount()), 1);
  EXPECT_EQ(page.describe("Datawindow.FirstRowOnPage"), "89");
  EXPECT_EQ(page.scrollpriorpage(), 45);
  EXPECT_EQ(page.scrolltorow(50), 1);
  EXPECT_EQ(page.describe("Datawindow.FirstRowOnPage"), "45");
  EXPECT_EQ(page.getrow(), 0);
  // The print attributes of the print page decide its pages, not the report's.
  page.object()["datawindow"]["print"]["orientation"] = Value(1);
  EXPECT_EQ(page.page_count(), 5);
  EXPECT_EQ(report.page_count(), 3);
  // A print page whose nested report has no DataObject is one page of titles.
  DataStore bare;
  bare.set_dataobject("dw_general_print");
  EXPECT_EQ(bare.describe("evaluate('pagecount()',1) Datawindow.FirstRowOnPage"), "1\n0");
  EXPECT_EQ(bare.render_page(1), "                                           主标题\n"
                                 " 副标题                                                          打印日期\n"
                                 "                                        第1页 - 共1页\n");
}

TEST_F(Pages, APageShowsTitlesHeadersRowsAndFooters) {
  build_print_page();
  ASSERT_EQ(page.modify("title_main.text='员工名单' title_sub.text='某公司'"), "");
  std::istringstream first(page.render_page(1));
  std::vector<std::string> lines;
  for (std::string l; std::getline(first, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u + 44u + 1u);
  EXPECT_EQ(lines[0], "                                          员工名单");
  EXPECT_EQ(lines[1], " 某公司                                                          打印日期");
  EXPECT_EQ(lines[2], " No.  Name                                  Salary");
  EXPECT_EQ(lines[3], " 1    Emp 1                                   1001");
  EXPECT_EQ(lines[46], " 44   Emp 44                                  1044");
  EXPECT_EQ(lines[47], " Page 1 of 3");
  EXPECT_EQ(lines[48], "                                        第1页 - 共3页");
  std::string last = page.render_page(3);
  EXPECT_NE(last.find(" 120  Emp 120"), std::string::npos);
  EXPECT_NE(last.find(" Rows: 120\n Page 3 of 3\n                                        第3页 - 共3页\n"),
            std::string::npos);
  EXPECT_EQ(page.render_page(4), "");
  EXPECT_EQ(page.render_page(0), "");
  // A hidden column is not printed; hiding its header hides the header.
  Ref<DataWindowChild> child;
  page.getchild("rpt", child);
  child->modify("emp_name.visible=0 emp_name_t.visible=0");
  EXPECT_EQ(page.render_page(1).find("Emp 1"), std::string::npos);
  EXPECT_EQ(page.render_page(1).find("Name"), std::string::npos);
}

TEST_F(Pages, ObjectsAtTheFarEndOfTheirRangeStopAtThePagesEdge) {
  // d_emp on A4 portrait: 93 cells across between the default margins, 99 across the paper. The text of an
  // object that starts or, aligned right or centred, ends past the edge is not on the page; a line never
  // runs past the edge.
  auto lines_of = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  const std::string whole_row = "1    Emp 1                                   1001";
  const std::string without_name = "1                                            1001";
  ASSERT_EQ(lines_of(report.render_page(1))[1], whole_row);
  struct Case {
    std::string modify;
    std::string row_line;  // the first detail row
    std::size_t widest;    // the longest line the page may have
  };
  const Case cases[] = {
      {"emp_name.x=2147483647", without_name, 93},
      {"emp_name.x=-2147483648", "Emp 1 1                                      1001", 93},
      {"datawindow.units=1 emp_name.x=2147483647", " 1", 93},
      {"salary.width=2147483647 salary.alignment=1", "1    Emp 1", 93},
      {"salary.width=2147483647 salary.alignment=2", "1    Emp 1", 93},
      {"emp_id.width=2147483647 emp_id.alignment=0", whole_row, 93},
      {"datawindow.units=1 emp_id.width=2147483647 emp_id.alignment=1", std::string(25, ' ') + "Emp 1", 93},
      // Margins below zero widen the line to the paper's edge, no further.
      {"datawindow.print.margin.left=-2147483648 emp_name.x=2147483647", without_name, 99},
  };
  for (const auto& c : cases) {
    DataWindow dw("dw_far");
    ASSERT_EQ(dw.set_dataobject("d_emp"), 1);
    dw.importstring(employees(3));
    ASSERT_EQ(dw.modify(c.modify), "") << c.modify;
    auto lines = lines_of(dw.render_page(1));
    ASSERT_GE(lines.size(), 2u) << c.modify;
    EXPECT_EQ(lines[1], c.row_line) << c.modify;
    for (const auto& l : lines) EXPECT_LE(dw::display_width(l), c.widest) << c.modify;
  }
}

TEST_F(Pages, GroupsStartWhereTheirColumnChangesAndMayStartAPage) {
  DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_grouped"), 1);
  std::string rows;
  for (int i = 1; i <= 12; ++i) {
    rows += 'D';
    rows += std::to_string((i - 1) / 4);
    rows += "\tEmp ";
    rows += std::to_string(i);
    rows += '\n';
  }
  ds.importstring(rows);
  // 1000.5 px between header and footer: two groups of 50 + 4 x 100 + 50 fit a page.
  EXPECT_EQ(ds.page_count(), 2);
  EXPECT_EQ(ds.page_of_row(8), 1);
  EXPECT_EQ(ds.page_of_row(9), 2);
  ds.scrolltorow(12);
  EXPECT_EQ(ds.describe("Datawindow.FirstRowOnPage"), "9");
  EXPECT_EQ(ds.render_page(2), "Dept D2\n  Emp 9\n  Emp 10\n  Emp 11\n  Emp 12\nEnd D2\n");
  // One more row in the first group pushes the second group's trailer over.
  ds.insertrow(4);
  ds.setitem(4, "dept", Value("D0"));
  ds.setitem(4, "emp_name", Value("New"));
  EXPECT_EQ(ds.page_count(), 2);
  EXPECT_EQ(ds.render_page(2), "  Emp 8\nEnd D1\nDept D2\n  Emp 9\n  Emp 10\n  Emp 11\n  Emp 12\nEnd D2\n");
  EXPECT_EQ(ds.page_of_row(8), 1);
  EXPECT_EQ(ds.page_of_row(9), 2);

  // newpage: every group on a page of its own.
  auto d = dw::load_definition("d_grouped");
  ASSERT_TRUE(d);
  d->groups[0].newpage = true;
  dw::define("d_grouped_newpage", dw::to_json(*d));
  DataStore paged;
  ASSERT_EQ(paged.set_dataobject("d_grouped_newpage"), 1);
  paged.importstring(rows);
  EXPECT_EQ(paged.page_count(), 3);
  EXPECT_EQ(paged.page_of_row(5), 2);
  EXPECT_EQ(paged.page_of_row(12), 3);
  dw::undefine("d_grouped_newpage");
}

TEST_F(Pages, TheFortyOneSizesHaveTheirDimensions) {
  for (int n = 1; n <= 41; ++n) {
    const dw::PaperSize* p = dw::paper_size(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(p->number, n);
    EXPECT_GT(p->width_mm, 80);
    EXPECT_GT(p->height_mm, 100);
  }
  EXPECT_EQ(dw::paper_size(0), nullptr);
  EXPECT_EQ(dw::paper_size(42), nullptr);
  EXPECT_DOUBLE_EQ(dw::paper_size(9)->width_mm, 210);
  EXPECT_DOUBLE_EQ(dw::paper_size(9)->height_mm, 297);
  EXPECT_DOUBLE_EQ(dw::paper_size(1)->height_mm, 11 * 25.4);
  EXPECT_DOUBLE_EQ(dw::paper_size(35)->height_mm, 125);  // Envelope B6 176 x 125
}

// A page printer that records what print() asks of it and writes one line per sheet, "page n of N" from the
// page content it is given; told to, it fails after writing some sheets, as a full disk would.
class RecordingPrinter : public dw::PagePrinter {
 public:
  struct Call {
    std::string title;
    dw::PrintRun run;
  };
  bool write_pdf(dw::DocumentOutput& out, const std::string& title, const dw::PrintRun& run,
                 const std::function<dw::PageContent(long)>& page, const std::function<bool(long)>& going_on,
                 std::string* error) override {
    calls.push_back({title, run});
    for (long i = 0; i < run.sheets(); ++i) {
      if (!going_on(i)) {
        *error = "stopped";
        return false;
      }
      const dw::PageContent c = page(run.page_at(i));
      const std::string line = "page " + std::to_string(c.page) + " of " + std::to_string(c.page_count) + "\n";
      if (!out.write(line.data(), line.size(), error)) return false;
      if (fail_after && i + 1 == *fail_after) {
        *error = "Not enough memory to print";
        return false;
      }
    }
    return true;
  }
  std::vector<Call> calls;
  std::optional<long> fail_after;
};

class Printing : public Pages {
 protected:
  void SetUp() override {
    Pages::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("dw_print_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    app().change_directory(dir.string());
    dw::set_page_printer(&printer);
  }
  void TearDown() override {
    dw::set_page_printer(nullptr);
    std::filesystem::remove_all(dir);
    Pages::TearDown();
  }
  // The names in the test's folder.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // "page n of N" lines for the page numbers.
  static std::string sheets(const std::vector<long>& pages, long of) {
    std::string s;
    for (long p : pages) s += "page " + std::to_string(p) + " of " + std::to_string(of) + "\n";
    return s;
  }
  std::filesystem::path dir;
  RecordingPrinter printer;
};

TEST_F(Printing, WithoutAPagePrinterNothingIsPrinted) {
  dw::set_page_printer(nullptr);
  report.modify("datawindow.print.filename='out.prn'");
  expect_print_failed(*ui, "No page printer");
  EXPECT_EQ(report.print(), -1);
  EXPECT_EQ(report.last_error(), "No page printer");
  report.modify("datawindow.print.page.range='3-1'");
  expect_print_failed(*ui, "Invalid page range \"3-1\"");
  EXPECT_EQ(report.print(), -1);
  EXPECT_EQ(report.last_error(), "Invalid page range \"3-1\"");
  EXPECT_TRUE(files().empty());
}

TEST_F(Printing, SheetsComeForTheRangeAndCopiesCollatedOrNot) {
  build_print_page();
  ASSERT_EQ(page.page_count(), 3);
  struct Case {
    const char* settings;
    std::vector<long> sheets;
    int copies;
  };
  const Case cases[] = {
      {"datawindow.print.page.range='2-3' datawindow.print.copies=2", {2, 3, 2, 3}, 2},
      {"datawindow.print.page.range='2-3' datawindow.print.copies=2 datawindow.print.collate=no", {2, 2, 3, 3}, 2},
      {"datawindow.print.page.range='' datawindow.print.page.rangeinclude=2 datawindow.print.copies=0", {1, 3}, 1},
      {"datawindow.print.page.range='1,3' datawindow.print.page.rangeinclude=1 datawindow.print.copies=3", {}, 3},
      {"datawindow.print.page.range='3,1-2' datawindow.print.page.rangeinclude=0 datawindow.print.copies=3 "
       "datawindow.print.collate=no",
       {1, 1, 1, 2, 2, 2, 3, 3, 3}, 3},
  };
  page.modify("datawindow.print.filename='out.prn'");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    std::filesystem::remove(dir / "out.prn");
    printer.calls.clear();
    ASSERT_EQ(page.modify(c.settings), "");
    EXPECT_EQ(page.print(), 1) << page.last_error();
    if (c.sheets.empty()) {
      // Nothing selected: nothing drawn, no file.
      EXPECT_TRUE(printer.calls.empty());
      EXPECT_TRUE(files().empty());
      continue;
    }
    ASSERT_EQ(printer.calls.size(), 1u);
    EXPECT_EQ(printer.calls[0].run.copies, c.copies);
    EXPECT_EQ(file_faults::slurp(dir / "out.prn"), sheets(c.sheets, 3));
  }
  // The document is named after the print's document name, else the main title as it stands, else the
  // DataObject of the report it shows.
  EXPECT_EQ(printer.calls.back().title, "主标题");
  page.modify("title_main.text=' '");
  page.print();
  EXPECT_EQ(printer.calls.back().title, "d_emp");
  page.modify("datawindow.print.documentname='员工名册'");
  page.print();
  EXPECT_EQ(printer.calls.back().title, "员工名册");
  // Too many copies are cut to the most one print makes.
  page.modify("datawindow.print.copies=100000 datawindow.print.page.range='1'");
  EXPECT_EQ(page.print(), 1);
  EXPECT_EQ(printer.calls.back().run.copies, dw::kMaxCopies);
  EXPECT_EQ(file_faults::slurp(dir / "out.prn"), sheets(std::vector<long>(dw::kMaxCopies, 1), 3));
}

TEST_F(Printing, APrintFileIsFoundFromTheCurrentDirectoryAndWrittenWhole) {
  std::filesystem::create_directories(dir / "sub");
  report.object()["datawindow"]["print"]["filename"] = Value("sub\\odd.prn");
  report.object()["datawindow"]["print"]["page"]["rangeinclude"] = Value(2);
  EXPECT_EQ(report.print(), 1) << report.last_error();
  EXPECT_EQ(file_faults::slurp(dir / "sub" / "odd.prn"), sheets({1, 3}, 3));
  ASSERT_EQ(printer.calls.size(), 1u);
  EXPECT_EQ(files(), (std::vector<std::string>{"sub"}));
  // A new file gets the usual permissions; a file that was there keeps its own.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(dir / "sub" / "odd.prn").permissions(),
            static_cast<std::filesystem::perms>(0666 & ~mask));
  std::filesystem::permissions(dir / "sub" / "odd.prn", static_cast<std::filesystem::perms>(0640));
  EXPECT_EQ(report.print(), 1);
  EXPECT_EQ(std::filesystem::status(dir / "sub" / "odd.prn").permissions(), static_cast<std::filesystem::perms>(0640));
}

// A drawing that gives up part way (here after two pages) fails the print with the page printer's own
// reason (the file is not at fault) and leaves what was there.
TEST_F(Printing, ADocumentThatCannotBeDrawnWholeIsAFailureAndLeavesWhatWasThere) {
  std::ofstream(dir / "out.prn") << "yesterday's pages";
  report.modify("datawindow.print.filename='out.prn'");
  printer.fail_after = 2;
  expect_print_failed(*ui, "Not enough memory to print");
  EXPECT_EQ(report.print(), -1);
  EXPECT_EQ(report.last_error(), "Not enough memory to print");
  EXPECT_EQ(file_faults::slurp(dir / "out.prn"), "yesterday's pages");
  EXPECT_EQ(files(), (std::vector<std::string>{"out.prn"}));

  std::filesystem::remove(dir / "out.prn");
  expect_print_failed(*ui, "Not enough memory to print");
  EXPECT_EQ(report.print(), -1);
  EXPECT_TRUE(files().empty());
}

// The person sees the sheets go by, "打印" and "正在打印第n页（共m页）" for each before it is drawn (the
// copies counted), and may cancel at any of them: nothing more is drawn, nothing is sent, an earlier print
// file keeps its bytes with nothing beside it, and print() answers -1 without telling the person anything
// (the scripted person would fail on a message).
TEST_F(Printing, ThePersonSeesEverySheetAndACancelStopsThePrintLeavingWhatWasThere) {
  report.modify("datawindow.print.copies=2");
  ASSERT_EQ(report.page_count(), 3);
  const std::string yesterday = "yesterday's pages";
  struct Case {
    const char* what;
    std::optional<long> cancel_at;  // the step the person cancels at
    bool to_queue;
  };
  const Case cases[] = {
      {"to the file, cancelled before the first sheet", 0, false},
      {"to the file, cancelled midway", 3, false},
      {"to the file, cancelled before the last sheet", 5, false},
      {"to the file, not cancelled", std::nullopt, false},
      {"to the queue, cancelled before the first sheet", 0, true},
      {"to the queue, cancelled before the last sheet", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "out.prn") << yesterday;
    report.modify(c.to_queue ? "datawindow.print.filename=''" : "datawindow.print.filename='out.prn'");
    ui->progress_shown.clear();
    if (c.cancel_at) ui->cancel_progress_at(*c.cancel_at);
    std::optional<file_faults::TmpdirSet> tmpdir;
    if (c.to_queue) tmpdir.emplace(dir.string());
    const int rc = report.print();
    tmpdir.reset();

    ASSERT_EQ(ui->progress_shown.size(), 1u);
    const ScriptedUi::ProgressShown& shown = ui->progress_shown[0];
    EXPECT_EQ(shown.title, "打印");
    EXPECT_TRUE(shown.ended);
    const long told = c.cancel_at ? *c.cancel_at + 1 : 6;
    ASSERT_EQ(static_cast<long>(shown.steps.size()), told);
    for (long i = 0; i < told; ++i) {
      EXPECT_EQ(shown.steps[i].text, "正在打印第" + std::to_string(i + 1) + "页（共6页）");
      EXPECT_EQ(shown.steps[i].done, i);
      EXPECT_EQ(shown.steps[i].total, 6);
    }
    EXPECT_EQ(shown.cancelled, c.cancel_at.has_value());
    EXPECT_TRUE(ui->all_answered()) << ui->pending();
    if (!c.cancel_at) {
      EXPECT_EQ(rc, 1) << report.last_error();
      EXPECT_EQ(file_faults::slurp(dir / "out.prn"), sheets({1, 2, 3, 1, 2, 3}, 3));
      continue;
    }
    EXPECT_EQ(rc, -1);
    // Had the queue been asked, the reason would be that the tests' print server is not there.
    EXPECT_EQ(report.last_error(), "The print was cancelled");
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(file_faults::slurp(dir / "out.prn"), yesterday);
    EXPECT_EQ(files(), (std::vector<std::string>{"out.prn"}));
  }
  // Asked for no cancel dialog, the print shows no progress and cannot be cancelled.
  ui->progress_shown.clear();
  ui->cancel_progress_at(0);
  report.modify("datawindow.print.filename='out.prn'");
  EXPECT_EQ(report.print(false), 1) << report.last_error();
  EXPECT_TRUE(ui->progress_shown.empty());
  EXPECT_EQ(file_faults::slurp(dir / "out.prn"), sheets({1, 2, 3, 1, 2, 3}, 3));
}

// A print killed while its job's document is drawn leaves nothing of it in the temporary folder: the
// document has no name there.
TEST_F(Printing, AKilledPrintLeavesNoJobDocumentBehind) {
  class Killed : public dw::PagePrinter {
   public:
    bool write_pdf(dw::DocumentOutput& out, const std::string&, const dw::PrintRun&,
                   const std::function<dw::PageContent(long)>&, const std::function<bool(long)>&,
                   std::string* error) override {
      out.write("%PDF-1.4\n", 9, error);
      ::raise(SIGKILL);
      return false;
    }
  } killed;
  dw::set_page_printer(&killed);
  const std::string failed = child_process::run([&](child_process::Checks&) {
    file_faults::TmpdirSet tmpdir(dir.string());
    report.print();
  });
  EXPECT_EQ(failed.rfind("the child was ended by signal " + std::to_string(SIGKILL), 0), 0u) << failed;
  EXPECT_TRUE(files().empty());
}

TEST_F(Printing, AnUnwritablePlaceIsAFailure) {
  std::ofstream(dir / "plain") << "a file";
  for (const std::filesystem::path& place : {dir / "missing" / "x.prn", dir, dir / "plain" / "x.prn"}) {
    SCOPED_TRACE(place.string());
    report.modify("datawindow.print.filename=" + quote(place.string()));
    expect_print_failed(*ui, report);
    EXPECT_EQ(report.print(), -1);
    EXPECT_EQ(report.last_error().rfind("Cannot write the print file \"" + place.string() + "\"", 0), 0u)
        << report.last_error();
  }
  EXPECT_TRUE(printer.calls.empty());
  EXPECT_EQ(files(), (std::vector<std::string>{"plain"}));
}

TEST_F(Printing, ADeviceThePathNamesTakesTheDocumentAndStays) {
  report.modify("datawindow.print.filename='/dev/null'");
  EXPECT_EQ(report.print(), 1) << report.last_error();
  ASSERT_EQ(printer.calls.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // One that takes nothing fails and is left as it is.
  report.modify("datawindow.print.filename='/dev/full'");
  expect_print_failed(*ui, report);
  EXPECT_EQ(report.print(), -1);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST_F(Printing, WithoutAFileTheDefaultPrintersQueueMustTakeTheJob) {
  // The tests' print server is not there: the queue cannot take the job, and its document is not kept.
  ::setenv("TMPDIR", dir.c_str(), 1);
  expect_print_failed(*ui, report);
  EXPECT_EQ(report.print(), -1);
  ::unsetenv("TMPDIR");
  EXPECT_EQ(report.last_error().rfind("Cannot reach the print server", 0), 0u) << report.last_error();
  ASSERT_EQ(printer.calls.size(), 1u);
  EXPECT_TRUE(files().empty());
  // No printer: a failure before anything is drawn.
  app().printers().clear();
  expect_print_failed(*ui, "No default printer");
  EXPECT_EQ(report.print(), -1);
  EXPECT_EQ(report.last_error(), "No default printer");
  EXPECT_EQ(printer.calls.size(), 1u);
}

// The job's document is made in the temporary folder: one that is not there, or a file, fails the print
// with a reason that names it, before anything is drawn (and never as an exception that ends the host);
// an empty TMPDIR is no TMPDIR.
TEST_F(Printing, ATemporaryFolderThatCannotBeUsedFailsThePrintAndIsNamed) {
  std::ofstream(dir / "plain") << "a file";
  const std::string missing = (dir / "missing").string();
  const std::string plain = (dir / "plain").string();
  struct Case {
    const char* what;
    std::string tmpdir;
    std::string reason;  // how the reason begins
    bool drawn;
  };
  const Case cases[] = {
      {"missing", missing,
       "Cannot make the job's document in the temporary folder \"" + missing + "\": No such file or directory", false},
      {"a regular file", plain,
       "Cannot make the job's document in the temporary folder \"" + plain + "\": Not a directory", false},
      {"empty, so /tmp", "", "Cannot reach the print server", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer.calls.clear();
    int rc = 0;
    {
      file_faults::TmpdirSet tmpdir(c.tmpdir);
      expect_print_failed(*ui, report);
      rc = report.print();
    }
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(report.last_error().rfind(c.reason, 0), 0u) << report.last_error();
    EXPECT_EQ(printer.calls.size(), c.drawn ? 1u : 0u);
  }
  EXPECT_EQ(files(), std::vector<std::string>{"plain"});
}

// The print file with the user's rights, tried as an unprivileged user: a read-only file of the user's is
// refused as the shell refuses it; a file the user may write in a folder that takes no new file is written.
TEST_F(Printing, APrintFileIsWrittenWithTheUsersRights) {
  REQUIRE_UNPRIVILEGED_USER();
  const child_process::User user = *child_process::unprivileged_user();
  child_process::ReachableFolder top("dw-print-rights");
  const std::filesystem::path file = top.path() / "out.prn";
  const std::string refused = "Cannot write the print file \"" + file.string() + "\": Permission denied";
  report.modify("datawindow.print.filename=" + quote(file.string()));
  for (const child_process::RightsCase& c : child_process::kRightsCases) {
    SCOPED_TRACE(c.what);
    const std::string failed =
        child_process::write_as_user(user, top.path(), file, c, "yesterday's pages", [&](child_process::Checks& check) {
          if (!c.written) expect_print_failed(*ui, refused);
          check.expect_eq(report.print(), c.written ? 1 : -1, "the answer");
          if (!c.written) check.expect_eq(report.last_error(), refused, "the reason");
        });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(file_faults::slurp(file), c.written ? sheets({1, 2, 3}, 3) : "yesterday's pages");
    EXPECT_EQ(file_faults::names_in(top.path()), std::vector<std::string>{"out.prn"});
  }
}

// Under a file-size limit (ulimit -f) a print file that would pass it fails the print; the host goes on
// and yesterday's file keeps its bytes.
TEST_F(Printing, AFileSizeLimitFailsThePrintAndTheHostGoesOn) {
  std::ofstream(dir / "out.prn") << "yesterday's pages";
  report.modify("datawindow.print.filename='out.prn' datawindow.print.copies=9999");
  const std::string failed = child_process::run([&](child_process::Checks& check) {
    child_process::limit_file_size(16 * 1024);
    expect_print_failed(*ui, report);
    check.expect_eq(report.print(), -1, "the answer");
    check.expect_eq(report.last_error(), "Cannot write the print file \"" + (dir / "out.prn").string() +
                                             "\": File too large", "the reason");
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(file_faults::slurp(dir / "out.prn"), "yesterday's pages");
  EXPECT_EQ(files(), std::vector<std::string>{"out.prn"});
}

TEST_F(Printing, AnyPageRangeTextIsSelectedOrRefusedNeverCrashes) {
  struct Case {
    const char* range;
    int include;
    std::optional<std::vector<long>> pages;
  };
  using V = std::vector<long>;
  const Case cases[] = {
      {"", 0, V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"   ", 0, V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"1,3,5-12", 0, V{1, 3, 5, 6, 7, 8, 9, 10}},
      {" 2 - 3 , 1 ", 0, V{1, 2, 3}},
      {"3,1,3", 0, V{1, 3}},
      {"11-20", 0, V{}},
      {"1-10", 1, V{2, 4, 6, 8, 10}},
      {"1-10", 2, V{1, 3, 5, 7, 9}},
      {"2", 2, V{}},
      {"12-5", 0, std::nullopt},
      {"0", 0, std::nullopt},
      {"-1", 0, std::nullopt},
      {"1-", 0, std::nullopt},
      {"1,,2", 0, std::nullopt},
      {"a", 0, std::nullopt},
      {"1;2", 0, std::nullopt},
      {"99999999999", 0, std::nullopt},
      {"1-999999999", 0, V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(dw::select_pages(c.range, c.include, 10), c.pages) << '"' << c.range << '"';

  report.modify("datawindow.print.filename='out.prn'");
  for (const auto& c : cases) {
    report.object("datawindow.print.page.range") = Value(c.range);
    if (!c.pages) expect_print_failed(*ui, "Invalid page range \"" + std::string(c.range) + "\"");
    int rc = report.print();
    EXPECT_EQ(rc, dw::select_pages(c.range, 0, report.page_count()) ? 1 : -1) << c.range;
  }
}

}  // namespace
}  // namespace pb::dwtest
