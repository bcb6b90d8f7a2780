/*
 * Opens the preview window on staff reports and checks what reaches dw_temp, the print page, and
 * the report nested in it: rows, title texts, column layout and print attributes. The usual path
 * is host_report or a DataStore, then open_preview, then a change to dw_print, dw_temp or the host
 * globals, then ue_refreshdata or ue_preview, then describe calls on the result. Column ordering
 * is tested apart, on a DataStore without a window. The fixture's TearDown adds a check to each
 * test: a script error or an unanswered prompt left behind fails it.
 */
#include "preview/column_walk.h"
#include "preview_support.h"
#include "runtime/dw/render.h"

namespace printer::testing {
namespace {

using PrintPage = PreviewTest;

TEST_F(PrintPage, RefreshCopiesTheRowsInOrderAndFillsTitlesOnce) {
  pb::DataWindow& host = host_report("d_staff", 25);
  // Hidden on the host before the window opens, so the nested report must come out with both the
  // column and its header dept_t hidden.
  host.modify("dept.visible=0");
  auto w = open_preview(pb::Value(host));
  ASSERT_TRUE(w.valid());
  auto rpt = nested(*w);
  ASSERT_EQ(rpt->rowcount(), 25);
  // staff puts the row number in each name, so comparing rows 1, 13 and 25 with their own numbers
  // shows a changed order as well as a lost row.
  for (long r : {1L, 13L, 25L}) EXPECT_EQ(rpt->getitemstring(r, "emp_name"), "员工" + std::to_string(r));
  EXPECT_EQ(rpt->describe("dept.visible"), "0");
  EXPECT_EQ(rpt->describe("dept_t.visible"), "0");
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "员工工资表");
  EXPECT_EQ(w->dw_temp->describe("title_sub.text"), "某某公司");
  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期：2024年5月7日");

  // A later refresh follows the title but keeps subtitle and date once set.
  w->dw_print->title = "新标题";
  // Subtitle source and date both get values that differ from the first ones; otherwise a refresh
  // that overwrote the texts would go unnoticed.
  host::gs_commname = "别的公司";
  pb::app().set_today(pb::Date{2024, 5, 8});
  w->trigger_event("ue_refreshdata");
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "新标题");
  EXPECT_EQ(w->dw_temp->describe("title_sub.text"), "某某公司");
  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期：2024年5月7日");
  // Still 25 after the second refresh: rows are replaced, not appended, which would give 50.
  EXPECT_EQ(nested(*w)->rowcount(), 25);
}

TEST_F(PrintPage, HostileTitleAndSubtitleArriveAsTextAndAddNothing) {
  pb::DataWindow& host = host_report();
  // Pasted unescaped into a modify string, the first quote would end the title and the rest would
  // run as assignments to title_sub and current_date. The three checks below tell that apart from
  // plain text.
  const std::string title = "员工' title_sub.text='被改' current_date.text='x";
  host.title = title;
  // Covers both kinds of quote, the tilde that PowerBuilder strings use as escape character, a tab
  // and a newline; describe has to give all of them back unchanged.
  host::gs_commname = "公司\"~'\t换行\n结束";
  auto w = open_preview(pb::Value(host));
  ASSERT_TRUE(w.valid());
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), title);
  EXPECT_EQ(w->dw_temp->describe("title_sub.text"), host::gs_commname);
  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期：2024年5月7日");
}

TEST_F(PrintPage, SubtitlePlaceholderWithBlanksIsReplacedOtherTextsStay) {
  auto w = open_preview(pb::Value(host_report()));
  // Blanks around the placeholder do not matter, so the first case takes the company name. A text
  // of the user's own stays, and an emptied subtitle counts as such a text and stays empty.
  struct Case {
    const char* subtitle;
    const char* after;
  } cases[] = {{"  副标题 ", "某某公司"}, {"部门报表", "部门报表"}, {"", ""}};
  for (auto& c : cases) {
    // One window serves all cases, so each round first overwrites what the previous refresh left
    // in title_sub.
    w->dw_temp->modify(std::string("title_sub.text=") + pb::quote(c.subtitle));
    w->trigger_event("ue_refreshdata");
    EXPECT_EQ(w->dw_temp->describe("title_sub.text"), c.after) << c.subtitle;
  }
  // This date text survives the refresh with its trailing blank, whereas the subtitle with blanks
  // around it was replaced.
  w->dw_temp->modify("current_date.text='打印日期 '");
  w->trigger_event("ue_refreshdata");
  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期 ");
}

TEST_F(PrintPage, PrintPageShowsTitlesDateAndFooterOnEveryPage) {
  auto w = open_preview(pb::Value(host_report("d_staff", 120)));
  ASSERT_TRUE(w.valid());
  long pages = w->dw_temp->page_count();
  // With a single page, first and last would be the same text and the loop below would not show
  // that the header repeats.
  ASSERT_GT(pages, 1);
  std::string first = w->dw_temp->render_page(1);
  std::string last = w->dw_temp->render_page(pages);
  for (const std::string& page : {first, last}) {
    EXPECT_NE(page.find("员工工资表"), std::string::npos);
    EXPECT_NE(page.find("某某公司"), std::string::npos);
    EXPECT_NE(page.find("打印日期：2024年5月7日"), std::string::npos);
  }
  EXPECT_NE(first.find("第1页 - 共" + std::to_string(pages) + "页"), std::string::npos);
  EXPECT_NE(last.find("第" + std::to_string(pages) + "页 - 共" + std::to_string(pages) + "页"), std::string::npos);
  // The last of the 120 rows has to be on the last page, so no rows are lost at the end of the
  // paging.
  EXPECT_NE(last.find("员工120"), std::string::npos);
}

TEST_F(PrintPage, TitleDialogSeesTheFreshPrintPageAndTheReportComesBack) {
  auto w = open_preview(pb::Value(host_report()));
  // The handler stands in for the person and must be registered before the event opens the dialog.
  ui->on_modal("w_set_print_title", [](pb::Window& d) {
    static_cast<host::w_set_print_title&>(d).set_titles("工资汇总", "财务部");
  });
  pb::app().step([&] { w->trigger_event("ue_set_print_title"); });
  ASSERT_EQ(host::w_set_print_title::openings().size(), 1u);
  // The record describes the moment the dialog opened: print page shown, report hidden. The
  // window's own visible flags, read after the event, must be the other way round again.
  auto& o = host::w_set_print_title::openings()[0];
  EXPECT_TRUE(o.ldw_print.same(w->dw_print));
  EXPECT_TRUE(o.ldw_temp.same(w->dw_temp));
  EXPECT_EQ(o.ls_title, "员工工资表");
  EXPECT_TRUE(o.print_page_visible);
  EXPECT_FALSE(o.report_visible);
  EXPECT_TRUE(w->dw_print->visible);
  EXPECT_FALSE(w->dw_temp->visible);
  EXPECT_EQ(w->dw_temp->describe("title_sub.text"), "财务部");
  // The next refresh keeps what the dialog set, but the main title follows the report.
  w->trigger_event("ue_refreshdata");
  // The dialog's subtitle is not the placeholder, so the refresh leaves it. The main title is
  // taken from dw_print's title, which the dialog did not change, so its "工资汇总" is lost.
  EXPECT_EQ(w->dw_temp->describe("title_sub.text"), "财务部");
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "员工工资表");
}

TEST_F(PrintPage, ColumnOrderIsAscendingByXWithHiddenColumnsFirst) {
  pb::DataStore ds;
  ds.set_dataobject("d_staff");
  struct Case {
    const char* modify;
    std::vector<std::string> order;
  } cases[] = {
      // emp_id 300, emp_name hidden, dept 120 and the rest further right: the worked example's B, C, A.
      {"emp_id.x=300 emp_name.visible=0 dept.x=120 salary.x=5000 bonus.x=5100 pay.x=5200",
       {"emp_name", "dept", "emp_id", "salary", "bonus", "pay"}},
      // Equal keys: emp_id 200, emp_name 200, dept 50 end as dept, emp_name, emp_id.
      {"emp_name.visible=1 emp_id.x=200 emp_name.x=200 dept.x=50", {"dept", "emp_name", "emp_id", "salary", "bonus", "pay"}},
      // Positions beyond 16 bits are compared as they are.
      {"emp_id.x=40000 emp_name.x=39000 dept.x=100", {"dept", "salary", "bonus", "pay", "emp_name", "emp_id"}},
  };
  // The cases build on one another in the same DataStore. The second has to show emp_name again,
  // and the third relies on salary, bonus and pay still being at 5000, 5100 and 5200 from the
  // first.
  for (auto& c : cases) {
    ASSERT_EQ(ds.modify(c.modify), "") << c.modify;
    std::vector<std::string> names;
    for (auto& col : columns_in_order(ds)) names.push_back(col.name);
    // In the second case the tie puts emp_name before emp_id, the reverse of what detail_columns
    // returns, so a sort that kept equal keys in that order would fail here. In the third, signed
    // 16-bit positions would turn 40000 into -25536 and move emp_id ahead of dept.
    EXPECT_EQ(names, c.order) << c.modify;
  }
  // detail_columns ignores position: emp_id comes first although it now has the largest x.
  EXPECT_EQ(detail_columns(ds), (std::vector<std::string>{"emp_id", "emp_name", "dept", "salary", "bonus", "pay"}));
}

TEST_F(PrintPage, PreviewCopiesTheReportsLayoutIntoTheNestedReport) {
  pb::DataWindow& host = host_report("d_staff", 10);
  auto w = open_preview(pb::Value(host));
  ASSERT_TRUE(w.valid());
  pb::DataWindow& report = *w->dw_print;
  // The changes go to dw_print, the window's copy, and not to the host's control. The value of
  // pay.visible has a default before the tab and an expression after it, so it is neither a plain
  // 0 nor a plain 1.
  report.modify("emp_name.x=700 emp_name.width=640 emp_name.alignment=2 emp_name.font.face='黑体' "
                "emp_name.font.height=-12 emp_name.font.weight=700 emp_name.font.italic=1 emp_name.color=255 "
                "emp_id.x=1200 salary.visible=0 pay.visible=\"1\tif(salary > 0, 1, 0)\"");
  w->trigger_event("ue_preview");
  auto rpt = nested(*w);
  EXPECT_EQ(rpt->describe("emp_name.x"), "700");
  EXPECT_EQ(rpt->describe("emp_name.width"), "640");
  EXPECT_EQ(rpt->describe("emp_name.alignment"), "2");
  EXPECT_EQ(rpt->describe("emp_name.font.face"), "黑体");
  EXPECT_EQ(rpt->describe("emp_name.font.height"), "-12");
  EXPECT_EQ(rpt->describe("emp_name.font.weight"), "700");
  EXPECT_EQ(rpt->describe("emp_name.font.italic"), "1");
  EXPECT_EQ(rpt->describe("emp_name.color"), "255");
  EXPECT_EQ(rpt->describe("emp_id.x"), "1200");
  // Hidden in the report: collapsed and hidden with its header.
  EXPECT_EQ(rpt->describe("salary.x"), "0");
  EXPECT_EQ(rpt->describe("salary.width"), "0");
  EXPECT_EQ(rpt->describe("salary.visible"), "0");
  EXPECT_EQ(rpt->describe("salary_t.visible"), "0");
  // Shown by an expression: keeps its own place and its shown state.
  EXPECT_EQ(rpt->describe("pay.x"), "1980");
  EXPECT_EQ(rpt->describe("pay.visible"), report.describe("pay.visible"));
  // Name and visible state are parallel arrays: the same index gives the column and its state in
  // the report.
  EXPECT_EQ(w->is_colname[1], "salary");
  EXPECT_EQ(w->is_colvisible[1], "0");

  // Shown again in the report: shown again on the print page.
  report.modify("salary.visible=1");
  // Collapsing salary touched only the nested report. The report kept x 1240 and width 400, so the
  // next preview can copy them back. rpt was fetched before this call and still has to show the
  // new state.
  w->trigger_event("ue_preview");
  EXPECT_EQ(rpt->describe("salary.visible"), "1");
  EXPECT_EQ(rpt->describe("salary_t.visible"), "1");
  EXPECT_EQ(rpt->describe("salary.x"), "1240");
  EXPECT_EQ(rpt->describe("salary.width"), "400");

  // A style value with quotes reaches the nested report whole.
  report.modify("emp_id.font.face=" + pb::quote("Font's \"name\""));
  w->trigger_event("ue_preview");
  EXPECT_EQ(rpt->describe("emp_id.font.face"), "Font's \"name\"");
  // A preview has to end with redrawing switched on and the arrow pointer back, or the window
  // would stay frozen for the person.
  EXPECT_TRUE(w->dw_temp->redraw());
  EXPECT_EQ(ui->pointer(), pb::kPointerArrow);
}

TEST_F(PrintPage, PreviewCopiesTheTenPrintAttributes) {
  auto w = open_preview(pb::Value(host_report()));
  ASSERT_TRUE(w.valid());
  pb::DataWindow& report = *w->dw_print;
  report.modify("datawindow.print.orientation=1 datawindow.print.paper.size=8 datawindow.print.margin.left=200 "
                "datawindow.print.margin.top=150 datawindow.print.margin.right=210 datawindow.print.margin.bottom=160 "
                "datawindow.print.copies=3 datawindow.print.filename='out.prn' datawindow.print.page.rangeinclude=2 "
                "datawindow.print.page.range='1,3,5-12'");
  // Set on the print page alone, so the check after the loop shows whether copying the print
  // settings also overwrites its zoom.
  w->dw_temp->modify("datawindow.print.preview.zoom=50");
  w->trigger_event("ue_preview");
  for (const char* p : {"orientation", "paper.size", "margin.left", "margin.top", "margin.right", "margin.bottom",
                        "copies", "filename", "page.rangeinclude", "page.range"}) {
    std::string path = std::string("datawindow.print.") + p;
    // Compared with what the report itself returns, so any normalising of a value by modify
    // applies to both sides.
    EXPECT_EQ(w->dw_temp->describe(path), report.describe(path)) << p;
  }
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.preview.zoom"), "50");  // not a print attribute

  // Empty values replace what the print page held.
  report.modify("datawindow.print.filename='' datawindow.print.page.range=''");
  w->trigger_event("ue_preview");
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.filename"), "");
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.page.range"), "");
}

TEST_F(PrintPage, MarginsKeepTheirLengthWhenTheUnitsDiffer) {
  pb::DataStore ds;
  ds.set_dataobject("d_staff");
  ds.importstring(staff(2));
  // With units=3, lengths are in thousandths of a centimetre: 2540 is 2.54 cm and 1000 is 1 cm.
  ds.modify("datawindow.units=3 datawindow.print.margin.left=2540 datawindow.print.margin.top=1000");
  auto w = open_preview(pb::Value(ds));
  ASSERT_TRUE(w.valid());
  w->trigger_event("ue_preview");
  // 2.54 cm is 96 pixels: 96 * 32 / 7 = 439 layout units across; 1 cm is 37.8 pixels: 151 units down.
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.margin.left"), "439");
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.margin.top"), "151");
  // The print page keeps its own units, which is why the margins must be converted and not copied
  // as numbers.
  EXPECT_EQ(w->dw_temp->describe("datawindow.units"), "0");
  // Closed while ds still exists; ds ends with the test body, before TearDown ends the run time.
  pb::close(*w);
}

TEST_F(PrintPage, APrintPageWithoutItsNestedReportStillGetsTitlesAndLeavesNothingSwitchedOff) {
  auto w = open_preview(pb::Value(host_report()));
  ASSERT_TRUE(w.valid());
  w->dw_temp->set_dataobject("d_print_page_without_rpt");  // titles, date and footer, but no nested report
  // Shows that the new object starts with its unfilled placeholder, so the title found later must
  // come from the refresh that follows.
  ASSERT_EQ(w->dw_temp->describe("title_main.text"), "主标题");
  ASSERT_EQ(w->dw_print->modify("datawindow.print.orientation=1 datawindow.print.copies=3"), "");
  w->trigger_event("ue_refreshdata");
  w->trigger_event("ue_preview");
  EXPECT_TRUE(pb::app().errors().empty());
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "员工工资表");
  EXPECT_EQ(w->dw_temp->describe("title_sub.text"), "某某公司");
  EXPECT_EQ(w->dw_temp->describe("current_date.text"), "打印日期：2024年5月7日");
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.orientation"), "1");
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.copies"), "3");
  // The path without a nested report must also undo what it switched off, both on the window and
  // on dw_temp.
  EXPECT_TRUE(w->redraw());
  EXPECT_TRUE(w->dw_temp->redraw());
  EXPECT_EQ(ui->pointer(), pb::kPointerArrow);
  EXPECT_EQ(ui->pointer_history.back(), pb::kPointerArrow);
}

TEST_F(PrintPage, HostsDataStoreGoneFallsBackToTheWindowsOwnCopy) {
  // Held by pointer so that it can be destroyed while the window is still open.
  auto ds = std::make_unique<pb::DataStore>();
  ds->set_dataobject("d_staff");
  ds->importstring(staff(4));
  // Set before opening, so the window's copy has to carry the layout as well as the four rows.
  ds->modify("bonus.visible=0");
  auto w = open_preview(pb::Value(*ds));
  ASSERT_TRUE(w.valid());
  ds.reset();
  w->trigger_event("ue_refreshdata");
  auto rpt = nested(*w);
  EXPECT_EQ(rpt->rowcount(), 4);
  EXPECT_EQ(rpt->describe("bonus.visible"), "0");
}

}  // namespace
}  // namespace printer::testing
