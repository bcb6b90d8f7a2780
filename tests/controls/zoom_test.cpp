#include "controls_support.h"

namespace printer::testing {
namespace {

class Zoom : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    w = open_on(20);
    ASSERT_TRUE(w.valid());
  }
  std::string zoom(pb::DataWindow* dw) { return dw->describe("datawindow.print.preview.zoom"); }
  void expect_zooms(const std::string& report, const std::string& print_page, const std::string& why = {}) {
    EXPECT_EQ(zoom(w->dw_print), report) << why;
    EXPECT_EQ(zoom(w->dw_temp), print_page) << why;
  }
  pb::Ref<w_print_preview> w;
};

TEST_F(Zoom, OpensAtOneHundredAndFocusSelectsTheText) {
  EXPECT_EQ(w->sle_scale->text, "100");
  expect_zooms("100", "100");
  ASSERT_TRUE(pb::person::focus(*w->sle_scale));
  EXPECT_EQ(w->is_zoom, "100");
  EXPECT_EQ(w->sle_scale->selected_start(), 1);
  EXPECT_EQ(w->sle_scale->selectedtext(), "100");
}

TEST_F(Zoom, TypedZoomWithinTenToFourHundredGoesToBothReportAreas) {
  struct Case {
    const char* typed;
    const char* box;
    const char* zoom;
  } cases[] = {{"10", "10", "10"}, {"400", "400", "400"}, {" 50", " 50", "50"}, {"150", "150", "150"},
               // Outside the range: the box shows the zoom it had when it got the focus.
               {"9", "150", "150"}, {"401", "150", "150"}, {"0", "150", "150"}, {"-20", "150", "150"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(pb::person::type(*w->sle_scale, c.typed));
    EXPECT_EQ(w->sle_scale->text, c.box) << c.typed;
    expect_zooms(c.zoom, c.zoom, c.typed);
    // Enter leaves the focus in the box, the zoom it shows selected to be typed over.
    EXPECT_EQ(w->focused(), w->sle_scale) << c.typed;
    EXPECT_EQ(w->sle_scale->selectedtext(), c.box) << c.typed;
  }
  EXPECT_TRUE(ui->messages.empty());
}

TEST_F(Zoom, AnEditEndedByTheFocusLeavingSendsTheFocusOnToTheRulerButton) {
  ASSERT_TRUE(pb::person::type_only(*w->sle_scale, "150"));
  ASSERT_TRUE(pb::person::focus(*w->cbx_preview));
  expect_zooms("150", "150");
  EXPECT_EQ(w->focused(), w->cb_rule);
  EXPECT_EQ(w->dw_print->describe("datawindow.print.preview.rulers"), "no");
}

TEST_F(Zoom, TypedZoomReachesThePrintPageOnScreen) {
  pb::person::click(*w->cbx_preview);
  pb::person::type(*w->sle_scale, "75");
  expect_zooms("75", "75");
}

TEST_F(Zoom, OutOfRangeEntryGoesBackToTheZoomLastAppliedOrShownAtTheLastFocus) {
  // Enter, the focus staying in the box: the zoom applied is what an entry out of range returns to.
  pb::person::type(*w->sle_scale, "150");
  expect_zooms("150", "150");
  pb::person::type(*w->sle_scale, "5");
  EXPECT_EQ(w->sle_scale->text, "150");
  EXPECT_EQ(w->is_zoom, "150");
  expect_zooms("150", "150");

  // The focus gone and back: the text the box shows then.
  pb::person::type_only(*w->sle_scale, "120");
  pb::person::focus(*w->cbx_preview);
  pb::person::focus(*w->sle_scale);
  EXPECT_EQ(w->is_zoom, "120");
  pb::person::type(*w->sle_scale, "401");
  EXPECT_EQ(w->sle_scale->text, "120");
  expect_zooms("120", "120");
}

TEST_F(Zoom, NonNumericEntryIsRefusedAndKeptWithTheFocus) {
  for (const char* typed : {"", "abc"}) {
    ui->answer_message(1, "当前内容非数字类型，请输入数字数据!");
    pb::person::type(*w->sle_scale, typed);
    EXPECT_EQ(w->sle_scale->text, typed);
    EXPECT_EQ(w->focused(), w->sle_scale);
    expect_zooms("100", "100", typed);
    w->sle_scale->text = "100";
    pb::person::focus(*w->cb_rule);
  }
  EXPECT_EQ(ui->messages.back().title, "提示信息");
}

// A platform that gives the focus back to the box when a message box closes.
class FocusReturningUi : public pb::ScriptedUi {
 public:
  int message_box(const pb::MessageBoxRequest& r) override {
    int answer = pb::ScriptedUi::message_box(r);
    if (box && ++returns <= 3) box->trigger_event("getfocus");
    return answer;
  }
  pb::SingleLineEdit* box = nullptr;
  int returns = 0;
};

// On that platform, with "abc" typed into the box and the focus moved on to the ruler button.
class ZoomFocusReturns : public Zoom {
 protected:
  void SetUp() override {
    Zoom::SetUp();
    returning = std::make_shared<FocusReturningUi>();
    returning->keep_open("w_print_preview");
    pb::app().set_ui(returning);
    ui = returning;
    ui->answer_message(1, "当前内容非数字类型，请输入数字数据!");
    pb::person::type(*w->sle_scale, "abc");
    pb::person::focus(*w->cb_rule);
  }
  std::shared_ptr<FocusReturningUi> returning;
};

TEST_F(ZoomFocusReturns, NonNumericTextAtFocusWarnsOnceEvenWhenTheFocusComesBack) {
  returning->box = w->sle_scale;
  ui->answer_message(1, "当前内容非数字类型，请输入数字!");
  pb::person::focus(*w->sle_scale);
  EXPECT_EQ(ui->messages.size(), 2u);
  EXPECT_EQ(w->is_zoom, "100");
  EXPECT_EQ(w->sle_scale->selected_length(), 0);

  // A number again: the focus takes it, and a later bad text is warned about anew.
  returning->box = nullptr;
  w->sle_scale->text = "120";
  pb::person::focus(*w->cb_rule);
  pb::person::focus(*w->sle_scale);
  EXPECT_EQ(w->is_zoom, "120");
  w->sle_scale->text = "x";
  pb::person::focus(*w->cb_rule);
  ui->answer_message(1, "当前内容非数字类型，请输入数字!");
  pb::person::focus(*w->sle_scale);
  EXPECT_EQ(ui->messages.size(), 3u);
}

TEST_F(ZoomFocusReturns, NonNumericTextIsWarnedAtEveryFocusOnlyTheWarningsOwnReturnIsSilent) {
  returning->box = w->sle_scale;

  // The person comes back to the box three times with the same text: a warning each time, however often
  // the platform hands the focus back while it is shown.
  for (int visit = 1; visit <= 3; ++visit) {
    SCOPED_TRACE(visit);
    returning->returns = 0;
    ui->answer_message(1, "当前内容非数字类型，请输入数字!");
    pb::person::focus(*w->sle_scale);
    EXPECT_EQ(returning->returns, 1);
    EXPECT_EQ(ui->messages.size(), 1u + visit);
    EXPECT_EQ(w->is_zoom, "100");
    pb::person::focus(*w->cb_rule);
  }
  EXPECT_EQ(ui->messages.back().title, "提示信息");
}

TEST_F(Zoom, SpinBarStepsByOneWithinTenToFourHundredOnBothReportAreas) {
  struct Case {
    const char* box;
    bool up;
    const char* after;
  } cases[] = {{"11", false, "10"},  {"10", false, "10"},  {"399", true, "400"}, {"400", true, "400"},
               {"100", true, "101"}, {" 50", false, "49"}, {" 10 ", false, " 10 "},
               // Texts no person can type there still give a zoom within the range.
               {"10.5", false, "10"}, {"5", true, "10"},   {"500", false, "400"}, {"399.5", true, "400"}};
  for (const Case& c : cases) {
    w->sle_scale->text = c.box;
    ASSERT_TRUE(c.up ? pb::person::line_up(*w->vsb_scale) : pb::person::line_down(*w->vsb_scale));
    EXPECT_EQ(w->sle_scale->text, c.after) << c.box;
    const std::string expected = pb::trim(c.after);
    expect_zooms(expected, expected, c.box);
  }
}

TEST_F(Zoom, SpinBarIgnoresATextThatIsNoNumber) {
  pb::person::line_up(*w->vsb_scale);
  for (const char* text : {"abc", "", "1x"}) {
    w->sle_scale->text = text;
    pb::person::line_up(*w->vsb_scale);
    pb::person::line_down(*w->vsb_scale);
    EXPECT_EQ(w->sle_scale->text, text);
    expect_zooms("101", "101", text);
  }
  EXPECT_TRUE(ui->messages.empty());
  EXPECT_TRUE(pb::app().errors().empty());
}

}  // namespace
}  // namespace printer::testing
