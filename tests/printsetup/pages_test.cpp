// The print-setup dialog's tab pages as a person works them: layout, radio groups, spin bars, the
// print-file switch and the file dialog. Nothing here reaches a report.
#include "tests/printsetup/dialog_fixture.h"

namespace printsetup {
namespace {

namespace person = pb::person;

std::vector<std::string> names_of(const std::vector<pb::WindowObject*>& controls) {
  std::vector<std::string> out;
  for (auto* c : controls) out.push_back(c ? c->name() : "<none>");
  return out;
}

// Gives the tests here an open report and a known working directory. A test passes run() a lambda
// that plays the person at the dialog; run() hands it the w_printer and returns the dialog's
// answer, "cancel" after cb_exit.
class Pages : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    open_report();
    // The file dialog test expects the working directory to have moved to host::gs_apppath, so the
    // directory is set again here before each test and does not depend on the one before.
    pb::changedirectory(PRINTING_SOURCE_DIR);
  }
};

TEST_F(Pages, WindowAndPagesAreBuiltInTheirOrder) {
  run([](w_printer& w) {
    EXPECT_EQ(w.title, "打印设置窗口");
    EXPECT_EQ(w.windowtype, pb::WindowType::Response);
    EXPECT_TRUE(w.controlmenu);
    EXPECT_TRUE(w.center);
    EXPECT_EQ(w.icon, "None!");
    EXPECT_EQ(w.backcolor, 79741120);
    EXPECT_EQ(w.cb_ok->picturename(), "bmp\\cb_ok.bmp");
    EXPECT_EQ(w.cb_exit->picturename(), "bmp\\cb_cancel.bmp");
    // The whole vector is compared, so an added, missing or reordered control fails the test.
    EXPECT_EQ(names_of(w.control), (std::vector<std::string>{"cb_exit", "cb_ok", "dw_1", "tab_print"}));
    EXPECT_FALSE(w.dw_1->visible);
    EXPECT_EQ(w.dw_1->dataobject(), "dw_printerlist");
    EXPECT_EQ(w.dw_1->title, "保存打印机信息的临时数据窗口");
    // One describe call asks for three properties; the answers come back in the order asked,
    // separated by line ends.
    EXPECT_EQ(w.dw_1->describe("printername_t.text printerdriver_t.text printerport_t.text"),
              "打印机名称\n打印驱动\n端口");

    auto& tab = *w.tab_print;
    EXPECT_EQ(tab.selectedtab, 1);
    EXPECT_TRUE(tab.powertips);
    EXPECT_EQ(tab.font.facename, "宋体");
    EXPECT_EQ(tab.font.textsize, -9);
    EXPECT_EQ(tab.font.charset, 134);
    EXPECT_EQ(names_of(tab.control), (std::vector<std::string>{"tabpage_printer", "tabpage_page", "tabpage_other"}));

    // One row per tab page, in tab order. Only the first page, the selected one, is expected to
    // have a different tab colour from the other two.
    struct PageLook {
      pb::TabPage* page;
      const char* text;
      const char* picture;
      const char* tip;
      long tabbackcolor;
    } looks[] = {
        {tab.tabpage_printer, "打印机", "Print!", "选择打印机/页范围及方向", 67108864},
        {tab.tabpage_page, "页边距", "ListBox!", "设置页边距", 79741120},
        {tab.tabpage_other, "其它", "Report!", "打印文件/副本/奇偶页", 79741120},
    };
    for (auto& l : looks) {
      EXPECT_EQ(l.page->text, l.text);
      EXPECT_EQ(l.page->picturename, l.picture);
      EXPECT_EQ(l.page->powertiptext, l.tip);
      EXPECT_EQ(l.page->tabbackcolor, l.tabbackcolor);
      // All three pages are expected at the same spot inside the tab control.
      EXPECT_EQ(std::make_pair(l.page->x, l.page->y), std::make_pair(18, 112));
    }

    EXPECT_EQ(names_of(tab.tabpage_printer->control),
              (std::vector<std::string>{"ddlb_printerlist", "st_5", "sle_range", "rb_range", "rb_current", "rb_all",
                                        "p_l", "p_t", "st_driver", "st_13", "rb_l", "rb_t", "ddlb_papersize", "st_6",
                                        "st_port", "st_1", "st_2", "gb_5", "gb_1", "gb_2", "st_4"}));
    EXPECT_EQ(names_of(tab.tabpage_page->control),
              (std::vector<std::string>{"p_page", "vsb_right", "vsb_top", "st_12", "st_11", "st_10", "st_9",
                                        "vsb_left", "sle_left", "sle_top", "sle_right", "sle_bottom", "gb_4",
                                        "vsb_bottom", "st_14", "st_3", "st_15", "st_16"}));
    EXPECT_EQ(names_of(tab.tabpage_other->control),
              (std::vector<std::string>{"pb_selectfile", "p_2", "p_1", "rb_printsingle", "rb_printdouble",
                                        "rb_printall", "st_17", "sle_printtofile", "cbx_printtofile", "gb_3",
                                        "vsb_copies", "sle_copies", "gb_7", "gb_8"}));
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, PaperListHoldsTheFortyTwoItemsAsTheyStand) {
  // Items are counted from 1, as in PowerBuilder, so the loop runs from 1 to 42 inclusive.
  run([](w_printer& w) {
    auto& list = *w.tab_print->tabpage_printer->ddlb_papersize;
    // With sorting on, an item's position could differ from its place in the design, and ii_index,
    // which records the position of the chosen paper, would then mean another size.
    EXPECT_FALSE(list.sorted);
    ASSERT_EQ(list.totalitems(), 42);
    for (int i = 1; i <= 42; ++i) EXPECT_EQ(list.item(i), paper_item_text(i)) << i;
    // These literals back up the loop above: a slip in paper_item_text that the list shared would
    // pass there but fail here. They also pin irregular spacing such as "17 x11".
    EXPECT_EQ(list.item(1), "Letter 8 1/2 x 11英寸");
    EXPECT_EQ(list.item(4), "Ledger 17 x11 英寸");
    EXPECT_EQ(list.item(9), "A4 210 x 297 毫米");
    EXPECT_EQ(list.item(22), "Envelope 4 x 11 1/276");
    EXPECT_EQ(list.item(35), "Envelope B6 176 x 125 毫米");
    EXPECT_EQ(list.item(42), "打印机默认纸张");
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, ControlsKeepTheirDesignProperties) {
  run([](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    // The driver and port labels still show their design texts because the printer list is empty
    // here, as checked below; with no printer there is nothing to look up.
    EXPECT_EQ(pp.st_driver->text, "未知");
    EXPECT_EQ(pp.st_port->text, "LPT1:");
    EXPECT_EQ(pp.st_13->text, "类型;");
    EXPECT_EQ(pp.rb_range->text, "页码范围(G):");
    EXPECT_EQ(pp.st_4->text, "请键入页码和/或用逗号分隔的页码范围");
    EXPECT_EQ(pp.st_5->text, "（例如：1,3,5-12）。");
    EXPECT_EQ(pp.p_l->picturename(), "bmp\\p_2.bmp");
    EXPECT_EQ(pp.p_t->picturename(), "bmp\\p_1.bmp");
    EXPECT_EQ(pp.ddlb_printerlist->totalitems(), 0);
    EXPECT_FALSE(pp.ddlb_printerlist->sorted);
    EXPECT_FALSE(pp.sle_range->autohscroll);
    EXPECT_EQ(pp.sle_range->taborder, 70);
    EXPECT_EQ(pp.gb_2->text, "页面范围");

    auto& mp = *w.tab_print->tabpage_page;
    // Display-only edits refuse typing, which leaves the spin bars as the person's way to change a
    // margin.
    for (auto* sle : {mp.sle_left, mp.sle_top, mp.sle_right, mp.sle_bottom}) EXPECT_TRUE(sle->displayonly);
    for (auto* unit : {mp.st_14, mp.st_3, mp.st_15, mp.st_16}) {
      EXPECT_EQ(unit->text, "厘米");
      EXPECT_EQ(unit->backcolor, 16777215);
      EXPECT_EQ(unit->textcolor, 0);
    }
    EXPECT_EQ(mp.st_12->text, "右(R):");
    EXPECT_EQ(mp.st_11->text, " 左(&L):");
    EXPECT_EQ(mp.p_page->picturename(), "bmp\\p_3.jpg");

    auto& op = *w.tab_print->tabpage_other;
    EXPECT_EQ(op.pb_selectfile->picturename(), "bmp\\OpenFolder.bmp");
    EXPECT_EQ(op.pb_selectfile->disabledname, "bmp\\OpenFolder.bmp");
    EXPECT_EQ(op.pb_selectfile->powertiptext, "创建打印文件");
    EXPECT_EQ(op.cbx_printtofile->text, "打印到文件:");
    EXPECT_TRUE(op.sle_copies->displayonly);
    // The two pictures share one bitmap and differ in originalsize, so swapping the controls would
    // not show in the picture names alone.
    EXPECT_EQ(op.p_1->picturename(), op.p_2->picturename());
    EXPECT_TRUE(op.p_1->originalsize);
    EXPECT_FALSE(op.p_2->originalsize);
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, RadioGroupsAreOnePerGroupBox) {
  run([](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    // Choosing rb_current must clear the other two range buttons and leave rb_t, which sits in
    // another group, checked.
    person::click(*pp.rb_current);
    EXPECT_TRUE(pp.rb_current->checked());
    EXPECT_FALSE(pp.rb_all->checked());
    EXPECT_FALSE(pp.rb_range->checked());
    EXPECT_TRUE(pp.rb_t->checked());  // the orientation group is apart
    // The same check the other way round: turning the page must not disturb the page range chosen
    // above.
    person::click(*pp.rb_l);
    EXPECT_TRUE(pp.rb_l->checked());
    EXPECT_FALSE(pp.rb_t->checked());
    EXPECT_TRUE(pp.rb_current->checked());

    auto& op = *w.tab_print->tabpage_other;
    person::click(*op.rb_printdouble);
    EXPECT_FALSE(op.rb_printall->checked());
    EXPECT_FALSE(op.rb_printsingle->checked());
    EXPECT_TRUE(op.rb_printdouble->checked());
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, RangeButtonsEnableOrEmptyTheRangeEdit) {
  run([](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    // person::type returns whether the control took the text, so a false result is the expected
    // outcome for a disabled edit.
    EXPECT_FALSE(person::type(*pp.sle_range, "7"));  // disabled: nothing to type into
    person::click(*pp.rb_range);
    EXPECT_TRUE(pp.sle_range->enabled);
    EXPECT_EQ(pp.sle_range->text, "");
    // Choosing the range button also moves the focus, so the person can type the range straight
    // away.
    EXPECT_EQ(w.focused(), pp.sle_range);
    EXPECT_TRUE(person::type(*pp.sle_range, "1,3,5-12"));
    // Leaving the range choice does two things, disabling the edit and emptying it. Both are
    // checked, because a disabled edit could still hold the old range.
    person::click(*pp.rb_current);
    EXPECT_FALSE(pp.sle_range->enabled);
    EXPECT_EQ(pp.sle_range->text, "");
    person::click(*pp.rb_range);
    EXPECT_EQ(pp.sle_range->text, "");  // the typed range is gone for good
    // A second range is typed so that rb_all has something to clear; with an empty edit the check
    // below would prove nothing.
    person::type(*pp.sle_range, "2-4");
    person::click(*pp.rb_all);
    EXPECT_FALSE(pp.sle_range->enabled);
    EXPECT_EQ(pp.sle_range->text, "");
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, OrientationButtonsKeepExactlyOnePictureShown) {
  run([](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    EXPECT_TRUE(pp.p_t->visible);
    EXPECT_FALSE(pp.p_l->visible);
    person::click(*pp.rb_t);  // already chosen: no change
    EXPECT_TRUE(pp.p_t->visible);
    EXPECT_FALSE(pp.p_l->visible);
    // rb_l is clicked twice in a row in each round. Code that merely swapped the two pictures on a
    // click would pass the first click and fail the second; three rounds also catch state left
    // over from an earlier turn.
    for (int i = 0; i < 3; ++i) {
      person::click(*pp.rb_l);
      EXPECT_TRUE(pp.p_l->visible);
      EXPECT_FALSE(pp.p_t->visible);
      person::click(*pp.rb_l);
      EXPECT_TRUE(pp.p_l->visible);
      EXPECT_FALSE(pp.p_t->visible);
      person::click(*pp.rb_t);
      EXPECT_TRUE(pp.p_t->visible);
      EXPECT_FALSE(pp.p_l->visible);
    }
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, ChoosingAPaperSizeRecordsItsItem) {
  run([](w_printer& w) {
    auto& list = *w.tab_print->tabpage_printer->ddlb_papersize;
    // Two choices are made so that ii_index is seen to follow the latest one, 9 and then 42, and
    // not just the first.
    person::choose(list, 9);
    EXPECT_EQ(w.ii_index, 9);
    EXPECT_EQ(list.text, "A4 210 x 297 毫米");
    person::choose(list, 42);
    EXPECT_EQ(w.ii_index, 42);
    EXPECT_TRUE(w.ib_paperchosen);
    person::click(*w.cb_exit);
  });
}

// A margin text to start from, the arrow to click, how often, and the text expected afterwards.
// Both ends are strings because the exact formatting matters: "100.0" is expected to stay "100.0",
// not become "100".
struct MarginCase {
  const char* start;
  bool up;
  int clicks;
  const char* after;
};

TEST_F(Pages, MarginSpinBarsStepByTenthsWithinTheirBounds) {
  // The bound is tested before the step and the result is rounded to one decimal. So 2.37 down
  // gives 2.27, shown as 2.3, and 0.04 down gives -0.06, shown as -0.1, where a second click does
  // nothing. 150 up stays put but 150 down gives 149.9. An empty text counts as 0. The runs of
  // 1000 clicks would reveal rounding errors that add up.
  const MarginCase cases[] = {
      {"0.1", false, 1, "0"},      {"0.1", false, 2, "0"},      {"99.9", true, 1, "100"},
      {"99.9", true, 2, "100"},    {"0", true, 1000, "100"},    {"100", false, 1000, "0"},
      {"0.3", false, 1, "0.2"},    {"0.7", true, 1, "0.8"},     {"2.37", false, 1, "2.3"},
      {"2.37", true, 1, "2.5"},    {"0.04", false, 1, "-0.1"},  {"0.04", false, 2, "-0.1"},
      {"99.96", true, 1, "100.1"}, {"99.96", true, 2, "100.1"}, {"150", false, 1, "149.9"},
      {"150", true, 1, "150"},     {"-2", true, 1, "-1.9"},     {"-2", false, 1, "-2"},
      {"2.5", true, 3, "2.8"},     {"0", false, 1, "0"},        {"100.0", true, 1, "100.0"},
      {"", true, 1, "0.1"},
  };
  // On an E size sheet (86.36 x 111.76 cm), long enough along each margin's axis, turned to suit it, the
  // bound of 100 comes before the room a page needs (margin_room_test.cpp).
  ASSERT_EQ(host_window->dw_print->modify("datawindow.print.paper.size=26"), "");
  run([&](w_printer& w) {
    auto& mp = *w.tab_print->tabpage_page;
    // Ties a margin's edit to its spin bar and to the orientation button that lays the long side
    // of the sheet, 111.76 cm, along that margin's axis: rb_l for left and right, rb_t for top and
    // bottom. The short side, 86.36 cm, could not hold a margin of 100.
    struct Field {
      pb::SingleLineEdit* sle;
      pb::VScrollBar* vsb;
      pb::RadioButton* along;
    } fields[] = {{mp.sle_left, mp.vsb_left, w.tab_print->tabpage_printer->rb_l},
                  {mp.sle_top, mp.vsb_top, w.tab_print->tabpage_printer->rb_t},
                  {mp.sle_right, mp.vsb_right, w.tab_print->tabpage_printer->rb_l},
                  {mp.sle_bottom, mp.vsb_bottom, w.tab_print->tabpage_printer->rb_t}};
    for (auto& f : fields) {
      person::click(*f.along);
      for (auto& c : cases) {
        // All four edits are reset first and the one under test is overwritten next; the other
        // order would wipe out the start value. The reset also gives the unchanged check below a
        // known value.
        for (auto& other : fields) other.sle->text = "0.7";
        // The text is set directly because the edit is display-only and person::type would be
        // refused.
        f.sle->text = c.start;
        for (int i = 0; i < c.clicks; ++i) c.up ? person::line_up(*f.vsb) : person::line_down(*f.vsb);
        EXPECT_EQ(f.sle->text, c.after) << f.sle->name() << " from " << c.start << (c.up ? " up " : " down ")
                                        << c.clicks;
        // Fields are told apart by address, so both loops must take them by reference; with
        // copies, the edit under test would be compared with 0.7 too.
        for (auto& other : fields)
          if (&other != &f) {
            EXPECT_EQ(other.sle->text, "0.7") << "a click moved " << other.sle->name();
          }
      }
    }
    // From beyond a bound, the other arrow steps back onto it.
    person::click(*w.tab_print->tabpage_printer->rb_l);
    // The loop ended on the bottom margin with rb_t, hence the click on rb_l before this. The text
    // goes from 0.04 down to -0.1, then up to 0.
    mp.sle_left->text = "0.04";
    person::line_down(*mp.vsb_left);
    person::line_up(*mp.vsb_left);
    EXPECT_EQ(mp.sle_left->text, "0");
    // The same at the upper end: 99.96 goes up to 100.1, then down to 100.
    mp.sle_left->text = "99.96";
    person::line_up(*mp.vsb_left);
    person::line_down(*mp.vsb_left);
    EXPECT_EQ(mp.sle_left->text, "100");
    EXPECT_FALSE(person::type(*mp.sle_left, "5"));  // display-only
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, CopiesStepByWholeNumbersNeverBelowOne) {
  run([](w_printer& w) {
    auto& op = *w.tab_print->tabpage_other;
    EXPECT_EQ(op.sle_copies->text, "1");
    // At 1 the down arrow must do nothing, so the next click up gives 2; a hidden count of 0 would
    // give 1.
    person::line_down(*op.vsb_copies);
    EXPECT_EQ(op.sle_copies->text, "1");
    person::line_up(*op.vsb_copies);
    EXPECT_EQ(op.sle_copies->text, "2");
    person::line_down(*op.vsb_copies);
    EXPECT_EQ(op.sle_copies->text, "1");
    // Twelve clicks from 1 make 13, which takes the count past 9 into two digits.
    for (int i = 0; i < 12; ++i) person::line_up(*op.vsb_copies);
    EXPECT_EQ(op.sle_copies->text, "13");
    EXPECT_FALSE(person::type(*op.sle_copies, "5"));
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, PrintFileSwitchEnablesEditAndButtonAndKeepsThePath) {
  run([](w_printer& w) {
    auto& op = *w.tab_print->tabpage_other;
    person::click(*op.cbx_printtofile);
    EXPECT_TRUE(op.cbx_printtofile->checked);
    EXPECT_TRUE(op.sle_printtofile->enabled);
    EXPECT_TRUE(op.pb_selectfile->enabled);
    // Switching the print file on puts the focus in the path edit, as the range button does for
    // its own edit.
    EXPECT_EQ(w.focused(), op.sle_printtofile);
    person::type(*op.sle_printtofile, "/tmp/out.prn");
    // Switching off disables the edit and the button but keeps the text, unlike the range edit,
    // which is emptied. The path must still be there when the switch goes on again.
    person::click(*op.cbx_printtofile);
    EXPECT_FALSE(op.sle_printtofile->enabled);
    EXPECT_FALSE(op.pb_selectfile->enabled);
    EXPECT_EQ(op.sle_printtofile->text, "/tmp/out.prn");
    EXPECT_FALSE(person::click(*op.pb_selectfile));  // disabled
    EXPECT_FALSE(person::type(*op.sle_printtofile, "other"));
    person::click(*op.cbx_printtofile);
    EXPECT_TRUE(op.pb_selectfile->enabled);
    EXPECT_EQ(op.sle_printtofile->text, "/tmp/out.prn");
    EXPECT_EQ(w.focused(), op.sle_printtofile);
    person::click(*w.cb_exit);
  });
}

TEST_F(Pages, FileDialogFillsThePathAndRestoresTheApplicationDirectory) {
  // The answers are used in order, one per save dialog: 1 for a chosen file with its full path and
  // name, 0 for cancelled, -1 for failed.
  ui->answer_save_file(1, "/srv/print/week.prn", "week.prn");
  ui->answer_save_file(0);
  ui->answer_save_file(-1);
  run([&](w_printer& w) {
    auto& op = *w.tab_print->tabpage_other;
    person::click(*op.cbx_printtofile);
    // A path is typed first, so the test shows that a chosen file replaces it and that the dialog
    // is not preset with it.
    person::type(*op.sle_printtofile, "/tmp/typed.prn");

    // Moves away from the application directory before the click; otherwise the directory check
    // below could pass without the button restoring anything.
    pb::changedirectory(PRINTING_SOURCE_DIR);
    person::click(*op.pb_selectfile);
    EXPECT_EQ(op.sle_printtofile->text, "/srv/print/week.prn");  // the full path, not the name alone
    // weakly_canonical resolves links and dot segments, so a different spelling of the same
    // directory does not fail the comparison.
    EXPECT_EQ(pb::getcurrentdirectory(), std::filesystem::weakly_canonical(host::gs_apppath).string());

    // Neither outcome may touch the path chosen before, yet both must still restore the directory,
    // so it is moved away again in each round.
    for (int i = 0; i < 2; ++i) {  // cancelled, then failed
      pb::changedirectory(PRINTING_SOURCE_DIR);
      person::click(*op.pb_selectfile);
      EXPECT_EQ(op.sle_printtofile->text, "/srv/print/week.prn");
      EXPECT_EQ(pb::getcurrentdirectory(), std::filesystem::weakly_canonical(host::gs_apppath).string());
    }
    person::click(*w.cb_exit);
  });
  // An assertion, so that a wrong number of dialogs ends the test here. All three clicks must have
  // opened one, including those that were cancelled or failed.
  ASSERT_EQ(ui->save_dialogs.size(), 3u);
  for (auto& d : ui->save_dialogs) {
    EXPECT_EQ(d.title, "选择要打印到哪个文件");
    EXPECT_EQ(d.pathname, "");  // no preset, although the edit held a path
    EXPECT_EQ(d.filename, "");
    EXPECT_EQ(d.extension, "prn");
    EXPECT_EQ(d.filter, "打印机文件 (*.prn),*.prn,所有文件(*.*),*.*");
  }
}

TEST_F(Pages, CancelAndCloseBoxAnswerCancelAndTheDialogGoes) {
  // Declared outside the lambda so that it outlives the dialog; it must turn invalid once run()
  // returns, which shows the window was destroyed and not just hidden.
  pb::Ref<w_printer> seen;
  EXPECT_EQ(run([&](w_printer& w) {
              seen = pb::Ref<w_printer>(&w);
              person::click(*w.cb_exit);
            }),
            "cancel");
  EXPECT_FALSE(seen.valid());
  // A leftover "ok" in the shared message object must not be taken for this dialog's answer when
  // it is closed by the close box.
  pb::app().message().stringparm = "ok";  // left from some other dialog
  EXPECT_EQ(run([](w_printer& w) { person::close_box(w); }), "cancel");
  pb::app().message().stringparm = "ok";
  // The lambda closes nothing itself, and the answer must still be "cancel" despite the "ok" set
  // again just before.
  EXPECT_EQ(run([](w_printer&) {}), "cancel");  // the person walks away
  // None of the three ways of leaving may keep a w_printer among the open windows.
  for (pb::Window* w : pb::app().open_windows()) EXPECT_NE(w->classname(), "w_printer");
}

TEST_F(Pages, EveryOpeningStartsFromTheDesign) {
  run([](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    // Alters four settings on two pages, then cancels, so that the second opening has something it
    // could wrongly carry over.
    person::click(*pp.rb_l);
    person::click(*pp.rb_range);
    person::type(*pp.sle_range, "3");
    person::line_up(*w.tab_print->tabpage_other->vsb_copies);
    person::click(*w.cb_exit);
  });
  run([](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    // Orientation, range choice, range text and copies must all be back at their design values, so
    // none of them may be kept outside the window.
    EXPECT_TRUE(pp.rb_t->checked());
    EXPECT_TRUE(pp.rb_all->checked());
    EXPECT_EQ(pp.sle_range->text, "");
    EXPECT_EQ(w.tab_print->tabpage_other->sle_copies->text, "1");
    person::click(*w.cb_exit);
  });
}

}  // namespace
}  // namespace printsetup
