/*
 * Tests the page buttons, the page indicator and the preview box of the print preview window. The
 * box decides which area the buttons turn: the report while it is unticked, the print page while
 * it is ticked. Each area keeps its own current page, and the indicator shows the page and total
 * of the one being turned. The steps within a test build on each other, so their order matters.
 */
#include "controls_support.h"

namespace printer::testing {
namespace {

// 150 rows: the report has 3 pages, the print page (with its titles) 4.
class Pages : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    w = open_on(150);
    ASSERT_TRUE(w.valid());
    // The indicator texts below are written out with these totals, so a changed layout stops here
    // instead of failing in every test.
    ASSERT_EQ(w->dw_print->page_count(), 3);
    ASSERT_EQ(w->dw_temp->page_count(), 4);
  }
  pb::Ref<w_print_preview> w;
};

TEST_F(Pages, PageButtonsTurnTheReportAndTheIndicatorFollows) {
  EXPECT_EQ(w->st_page->text, "第1页（共3页）");
  // One walk through the report: 1, 2, 3, 3, 1, 1, 3, 2. The repeated numbers are next on the last
  // page and prior on the first, which stay where they are.
  struct Step {
    host::uo_button* w_print_preview::*button;
    const char* indicator;
  } steps[] = {{&w_print_preview::pb_next, "第2页（共3页）"},  {&w_print_preview::pb_next, "第3页（共3页）"},
               {&w_print_preview::pb_next, "第3页（共3页）"},  {&w_print_preview::pb_first, "第1页（共3页）"},
               {&w_print_preview::pb_prior, "第1页（共3页）"}, {&w_print_preview::pb_last, "第3页（共3页）"},
               {&w_print_preview::pb_prior, "第2页（共3页）"}};
  for (const Step& s : steps) {
    ASSERT_TRUE(pb::person::click(*((*w).*s.button)));
    EXPECT_EQ(w->st_page->text, s.indicator);
    EXPECT_EQ(w->dw_temp->current_page(), 1) << "the print page stays where it is";
  }
}

TEST_F(Pages, PriorPageRefreshesTheIndicatorOnlyAfterItsScript) {
  pb::person::click(*w->pb_last);
  std::vector<std::string> seen;
  for (host::uo_button* b : {w->pb_prior, w->pb_next})
    b->on_event("clicked", [&] { seen.push_back(w->st_page->text); });
  pb::person::click(*w->pb_prior);
  EXPECT_EQ(w->st_page->text, "第2页（共3页）");
  pb::person::click(*w->pb_next);
  EXPECT_EQ(w->st_page->text, "第3页（共3页）");
  // The handlers run after each button's own script. Prior still shows page 3 there and changes to
  // 2 later; next, going from 2 to 3, has already refreshed the text.
  EXPECT_EQ(seen, (std::vector<std::string>{"第3页（共3页）", "第3页（共3页）"}));
}

TEST_F(Pages, TickedBoxShowsThePrintPageAndTheButtonsTurnIt) {
  ASSERT_TRUE(pb::person::click(*w->cbx_preview));
  EXPECT_TRUE(w->cbx_preview->checked);
  EXPECT_TRUE(w->dw_temp->visible);
  EXPECT_FALSE(w->dw_print->visible);
  EXPECT_EQ(w->st_page->text, "第1页（共4页）");

  pb::person::click(*w->pb_next);
  EXPECT_EQ(w->st_page->text, "第2页（共4页）");
  // The last button goes to the report's last row, which the print page shows on its own last page.
  pb::person::click(*w->pb_last);
  EXPECT_EQ(w->st_page->text, "第4页（共4页）");
  EXPECT_EQ(w->dw_print->current_page(), 1);
  pb::person::click(*w->pb_first);
  EXPECT_EQ(w->st_page->text, "第1页（共4页）");
}

TEST_F(Pages, UntickedBoxShowsTheReportAndItsPagesAgain) {
  pb::person::click(*w->pb_next);  // the report on page 2
  pb::person::click(*w->cbx_preview);
  // Only the print page moves here; the report stays on page 2, which the indicator returns to
  // below.
  pb::person::click(*w->pb_last);
  EXPECT_EQ(w->st_page->text, "第4页（共4页）");

  ASSERT_TRUE(pb::person::click(*w->cbx_preview));
  EXPECT_FALSE(w->cbx_preview->checked);
  EXPECT_TRUE(w->dw_print->visible);
  EXPECT_FALSE(w->dw_temp->visible);
  EXPECT_EQ(w->st_page->text, "第2页（共3页）");
}

TEST_F(Pages, EveryTickRebuildsThePrintPageFromTheReportAsItStands) {
  pb::Ref<pb::DataWindowChild> rpt;
  pb::person::click(*w->cbx_preview);
  // Ticking and unticking builds the print page once before the columns change, so the next tick
  // has to replace an existing state.
  pb::person::click(*w->cbx_preview);
  w->dw_print->modify("emp_name.width=900 emp_name.alignment=2");
  pb::person::click(*w->cbx_preview);
  ASSERT_EQ(w->dw_temp->getchild("rpt", rpt), 1);
  EXPECT_EQ(rpt->describe("emp_name.width"), "900");
  EXPECT_EQ(rpt->describe("emp_name.alignment"), "2");
}

TEST_F(Pages, AfterTheTitleDialogTheButtonsTurnTheHiddenPrintPageUntilTheBoxIsUnticked) {
  pb::person::click(*w->cbx_preview);
  // The report is hidden now, so no right click reaches the title entry: the window's event runs.
  ui->on_modal("w_set_print_title", nullptr);
  pb::app().step([&] { w->trigger_event("ue_set_print_title"); });
  EXPECT_TRUE(w->dw_print->visible);
  EXPECT_FALSE(w->dw_temp->visible);
  EXPECT_TRUE(w->cbx_preview->checked);

  // The report is what is visible, but the box is still ticked, and the buttons go by the box: the
  // hidden print page turns to 2 of 4.
  pb::person::click(*w->pb_next);
  EXPECT_EQ(w->dw_temp->current_page(), 2);
  EXPECT_EQ(w->st_page->text, "第2页（共4页）");

  pb::person::click(*w->cbx_preview);  // unticks: the second path
  EXPECT_FALSE(w->cbx_preview->checked);
  EXPECT_TRUE(w->dw_print->visible);
  EXPECT_FALSE(w->dw_temp->visible);
  EXPECT_EQ(w->st_page->text, "第1页（共3页）");
}

TEST_F(Pages, AncestorClickRunsFirstAndItsFailureEndsTheButtonsScript) {
  std::vector<std::string> order;
  // The hook serves every button, so the name is recorded too. The handler's entry comes last and
  // already sees page 2, which places the button's own script between the two.
  host::uo_button::clicked_hook() = [&](host::uo_button& b) { order.push_back("ancestor " + b.name()); };
  w->pb_next->on_event("clicked", [&] { order.push_back("after " + w->st_page->text); });
  pb::person::click(*w->pb_next);
  EXPECT_EQ(order, (std::vector<std::string>{"ancestor pb_next", "after 第2页（共3页）"}));

  // An error in the ancestor's script must stop the button's own: the report stays on page 2
  // instead of going to 3, and the error is listed once.
  host::uo_button::clicked_hook() = [](host::uo_button&) { throw pb::RuntimeError("ancestor failed"); };
  pb::person::click(*w->pb_next);
  EXPECT_EQ(w->st_page->text, "第2页（共3页）");
  EXPECT_EQ(w->dw_print->current_page(), 2);
  ASSERT_EQ(pb::app().errors().size(), 1u);
  pb::app().clear_errors();
}

}  // namespace
}  // namespace printer::testing
