/*
 * Checks how the ruler button of the print preview window changes its picture and the rulers of
 * the two report areas. The fixture opens the window and records the button's picture after each
 * mouse event, so a test can compare the whole sequence as well as the end state. The later tests
 * set picture names directly and raise single events, which reaches states that a person's clicks
 * do not.
 */
#include "controls_support.h"

namespace printer::testing {
namespace {

class Ruler : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    w = open_on(5);
    // A fatal failure here ends SetUp before the null window is used below, and GoogleTest then
    // skips the test body.
    ASSERT_TRUE(w.valid());
    // The picture after each event of the button, as a person sees it change.
    for (const char* e : {"ue_lbuttondown", "ue_lbuttonup", "clicked", "doubleclicked"})
      w->cb_rule->on_event(e, [this] { pictures.push_back(w->cb_rule->picturename()); });
  }
  std::string rulers(pb::DataWindow* dw) { return dw->describe("datawindow.print.preview.rulers"); }

  pb::Ref<w_print_preview> w;
  std::vector<std::string> pictures;
};

TEST_F(Ruler, ClicksSwitchBothRulersAndThePicturePressedOnTheWay) {
  EXPECT_EQ(w->cb_rule->picturename(), "bmp\\cb_rule.bmp");
  EXPECT_EQ(rulers(w->dw_print), "no");

  ASSERT_TRUE(pb::person::click(*w->cb_rule));
  EXPECT_EQ(pictures, (std::vector<std::string>{"bmp\\cb_rule1.bmp", "bmp\\cb_rule.bmp", "bmp\\cb_hideruler.bmp"}));
  EXPECT_EQ(rulers(w->dw_print), "yes");
  EXPECT_EQ(rulers(w->dw_temp), "yes");

  // The record only grows, so without this the second click's three pictures would follow the
  // first click's three.
  pictures.clear();
  pb::person::click(*w->cb_rule);
  EXPECT_EQ(pictures,
            (std::vector<std::string>{"bmp\\cb_hideruler1.bmp", "bmp\\cb_hideruler.bmp", "bmp\\cb_rule.bmp"}));
  EXPECT_EQ(rulers(w->dw_print), "no");
  EXPECT_EQ(rulers(w->dw_temp), "no");
  for (const char* p : {"bmp\\cb_rule1.bmp", "bmp\\cb_hideruler.bmp", "bmp\\cb_hideruler1.bmp"})
    EXPECT_FALSE(pb::find_image(p).empty()) << p;
}

TEST_F(Ruler, EachReportAreaInvertsItsOwnRulers) {
  // Only one area is changed, so the two start as yes and no, and one click must swap them to no
  // and yes.
  w->dw_print->modify("datawindow.print.preview.rulers=yes");
  pb::person::click(*w->cb_rule);
  EXPECT_EQ(rulers(w->dw_print), "no");
  EXPECT_EQ(rulers(w->dw_temp), "yes");
  // The picture follows its own name, not the rulers.
  EXPECT_EQ(w->cb_rule->picturename(), "bmp\\cb_hideruler.bmp");
  pb::person::click(*w->cb_rule);
  EXPECT_EQ(rulers(w->dw_print), "yes");
  EXPECT_EQ(rulers(w->dw_temp), "no");
}

TEST_F(Ruler, DoubleClickReportsTheReportsRulersAndLeavesAWholePictureName) {
  ui->answer_message(1, "已经打开标尺！");
  ASSERT_TRUE(pb::person::double_click(*w->cb_rule));
  ASSERT_EQ(ui->messages.size(), 1u);
  EXPECT_EQ(ui->messages[0].title, "提示");
  // down, up, clicked, doubleclicked, and the release that ends the double click.
  EXPECT_EQ(pictures, (std::vector<std::string>{"bmp\\cb_rule1.bmp", "bmp\\cb_rule.bmp", "bmp\\cb_hideruler.bmp",
                                                "bmp\\cb_hideruler.bmp", "bmp\\cb_hideruler.bmp"}));
  // One double click inverts the rulers once, from no to yes; a second inversion would have
  // brought back no.
  EXPECT_EQ(rulers(w->dw_print), "yes");

  // The message follows the report alone.
  w->dw_temp->modify("datawindow.print.preview.rulers=no");
  // The areas now differ: the report goes from yes to no while the other goes from no to yes, so
  // the text about hidden rulers can only come from the report.
  ui->answer_message(1, "已经隐藏标尺！");
  pb::person::double_click(*w->cb_rule);
  EXPECT_EQ(w->cb_rule->picturename(), "bmp\\cb_rule.bmp");
  EXPECT_EQ(rulers(w->dw_print), "no");
  EXPECT_EQ(rulers(w->dw_temp), "yes");
  EXPECT_FALSE(pb::find_image(w->cb_rule->picturename()).empty());
}

TEST_F(Ruler, PressAndReleaseOnlyEverAddOrDropThePressedMark) {
  struct Case {
    const char* before;
    const char* event;
    const char* after;
  } cases[] = {
      {"bmp\\cb_hideruler.bmp", "ue_lbuttondown", "bmp\\cb_hideruler1.bmp"},
      {"bmp\\cb_hideruler1.bmp", "ue_lbuttonup", "bmp\\cb_hideruler.bmp"},
      {"bmp\\cb_rule.jpg", "ue_lbuttondown", "bmp\\cb_rule1.bmp"},
      // A release without a press, and a second press, leave the name as it is.
      {"bmp\\cb_rule.bmp", "ue_lbuttonup", "bmp\\cb_rule.bmp"},
      {"bmp\\cb_rule1.bmp", "ue_lbuttondown", "bmp\\cb_rule1.bmp"},
      // A name without an extension is left alone.
      {"cb_rule", "ue_lbuttondown", "cb_rule"},
      {"cb_rule", "ue_lbuttonup", "cb_rule"},
  };
  for (const Case& c : cases) {
    w->cb_rule->set_picturename(c.before);
    // Raising the one event directly keeps the rest of a click from rewriting the name under test.
    pb::app().step([&] { w->cb_rule->trigger_event(c.event, {0, 0, 0}); });
    EXPECT_EQ(w->cb_rule->picturename(), c.after) << c.before << " " << c.event;
  }
}

TEST_F(Ruler, ClickOnAnyOtherPictureShowsTheShowRulersPicture) {
  // The upper-case name counts as another picture, so the comparison is case-sensitive.
  for (const char* before : {"bmp\\cb_hideruler.bmp", "bmp\\cb_rule1.bmp", "BMP\\CB_RULE.BMP"}) {
    w->cb_rule->set_picturename(before);
    // A full click would not do here: its release turns cb_rule1.bmp into cb_rule.bmp first, and
    // the click would then end at cb_hideruler.bmp.
    pb::app().step([&] { w->cb_rule->trigger_event("clicked"); });
    EXPECT_EQ(w->cb_rule->picturename(), "bmp\\cb_rule.bmp") << before;
  }
}

}  // namespace
}  // namespace printer::testing
