/*
 * Checks the state in which the preview window opens: zoom, enabled controls, orientation,
 * background colours, the built print page and the page indicator. Tests open it on a host control
 * or on a DataStore prepared beforehand, since opening takes over the report's layout, and then
 * read dw_print and dw_temp. The last test goes on to scroll and to trigger ue_setpage, which
 * rewrites the indicator.
 */
#include "preview_support.h"
#include "runtime/dw/person.h"

namespace printer::testing {
namespace {

using Startup = PreviewTest;

TEST_F(Startup, OpensInPreviewWithThePrintPageBuiltAndEveryControlEnabled) {
  pb::DataWindow& host = host_report("d_staff", 60);
  auto w = open_preview(pb::Value(host));
  ASSERT_TRUE(w.valid());
  EXPECT_EQ(w->dw_print->describe("datawindow.print.preview"), "yes");
  EXPECT_EQ(w->dw_print->describe("datawindow.print.preview.zoom"), "100");
  EXPECT_EQ(w->dw_temp->describe("datawindow.print.preview.zoom"), "100");
  EXPECT_EQ(w->dw_print->describe("datawindow.print.orientation"), "2");  // 0 became portrait
  EXPECT_EQ(w->sle_scale->text, "100");
  EXPECT_TRUE(w->dw_print->visible);
  EXPECT_FALSE(w->dw_temp->visible);
  for (pb::WindowObject* c : std::vector<pb::WindowObject*>{w->pb_first, w->pb_prior, w->pb_next, w->pb_last,
                                                            w->cb_close, w->cb_option, w->cb_print, w->cb_rule,
                                                            w->sle_scale, w->cbx_preview, w->cb_modelmanage,
                                                            w->cb_savemodel})
    EXPECT_TRUE(c->enabled) << c->name();
  EXPECT_FALSE(w->cbx_preview->checked);
  // SetUp puts the source folder in gs_apppath, and that must be the current directory once the
  // window is open.
  EXPECT_EQ(pb::getcurrentdirectory(), source_dir());

  // The print page holds the report.
  pb::Ref<pb::DataWindowChild> rpt;
  // getchild returns 1 on success; the test stops here otherwise, because rpt is dereferenced
  // next.
  ASSERT_EQ(w->dw_temp->getchild("rpt", rpt), 1);
  EXPECT_EQ(rpt->dataobject(), "d_staff");
  EXPECT_EQ(rpt->rowcount(), 60);
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "员工工资表");

  // The indicator shows the report's first page and its page count.
  long pages = pb::to_long_value(w->dw_print->describe("evaluate('pagecount()',1)"));
  EXPECT_GT(pages, 1);
  EXPECT_EQ(w->st_page->text, "第1页（共" + std::to_string(pages) + "页）");
}

TEST_F(Startup, FixedAndTabularReportsGetNoPrintPageAndNoTemplates) {
  for (const char* object : {"d_report_staff", "d_tabular_staff"}) {
    auto w = open_preview(pb::Value(host_report(object)));
    ASSERT_TRUE(w.valid()) << object;
    EXPECT_FALSE(w->cbx_preview->enabled) << object;
    EXPECT_FALSE(w->cb_modelmanage->enabled);
    EXPECT_FALSE(w->cb_savemodel->enabled);
    EXPECT_TRUE(w->cb_print->enabled);  // enabled again by the zoom reset
    EXPECT_TRUE(w->sle_scale->enabled);
    EXPECT_EQ(w->dw_temp->describe("title_main.text"), "主标题");  // the print page was not built
    // Detail columns still turn white, so this step does not depend on the print page being built.
    EXPECT_EQ(w->dw_print->describe("emp_id.background.color"), "16777215");
    // The window goes first and pending work is run before the sheet's controls are destroyed,
    // because it was opened on one of them. The next round then creates a new dw_list on the same
    // sheet.
    pb::close(*w);
    pb::app().run_pending();
    sheet->destroy_remaining();
  }
}

TEST_F(Startup, OnlyDetailColumnsAndComputedFieldsTurnWhite) {
  pb::DataStore ds;
  ds.set_dataobject("d_staff");
  ds.importstring(staff(3));
  // One object of each kind starts at 255: emp_id is a detail column and must be overwritten,
  // while the note_t and total objects must keep their colour.
  ds.modify("emp_id.background.color=255 note_t.background.color=255 total.background.color=255");
  auto w = open_preview(pb::Value(ds));
  ASSERT_TRUE(w.valid());
  // pay is not among the five values staff writes per row; it is the computed field of the list.
  for (const char* name : {"emp_id", "emp_name", "dept", "salary", "bonus", "pay"})
    EXPECT_EQ(w->dw_print->describe(std::string(name) + ".background.color"), "16777215") << name;
  EXPECT_EQ(w->dw_print->describe("note_t.background.color"), "255");
  EXPECT_EQ(w->dw_print->describe("total.background.color"), "255");
  pb::close(*w);
}

TEST_F(Startup, LandscapeStaysLandscape) {
  pb::DataStore ds;
  ds.set_dataobject("d_staff");
  ds.importstring(staff(3));
  // Orientation 0 becomes 2 on opening, as the first test shows; an explicit 1 must pass through.
  ds.modify("datawindow.print.orientation=1");
  auto w = open_preview(pb::Value(ds));
  EXPECT_EQ(w->dw_print->describe("datawindow.print.orientation"), "1");
  pb::close(*w);
}

TEST_F(Startup, PageIndicatorFollowsThePreviewBoxAndTheCurrentPage) {
  auto w = open_preview(pb::Value(host_report("d_staff", 120)));
  ASSERT_TRUE(w.valid());
  long report_pages = pb::to_long_value(w->dw_print->describe("evaluate('pagecount()',1)"));
  w->dw_print->scrollnextpage();
  w->trigger_event("ue_setpage");
  EXPECT_EQ(w->st_page->text, "第2页（共" + std::to_string(report_pages) + "页）");
  // After scrolling, ue_setpage also moves the current row to the first row of the page shown.
  EXPECT_EQ(w->dw_print->getrow(), pb::to_long_value(w->dw_print->describe("Datawindow.FirstRowOnPage")));

  // Only the state of the box changes here. ue_setpage reads it to choose the control to report
  // on, and dw_temp was not scrolled, so it is on page 1 with its own page count.
  w->cbx_preview->checked = true;
  w->trigger_event("ue_setpage");
  long page_pages = pb::to_long_value(w->dw_temp->describe("evaluate('pagecount()',1)"));
  EXPECT_EQ(w->st_page->text, "第1页（共" + std::to_string(page_pages) + "页）");
}

}  // namespace
}  // namespace printer::testing
