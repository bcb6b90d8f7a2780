// Confirming the print-setup dialog: what the report holds afterwards, the preview's page indicator, the
// user log, and that a dialog left any other way changes nothing.
#include "host/w_main.h"
#include "tests/printsetup/dialog_fixture.h"

namespace printsetup {
namespace {

namespace person = pb::person;
using testing::step_margin_to;

// Tests here share one pattern: open_report() sets up a report in the given units with the given
// settings, run() opens the dialog and hands it to a callback that acts as the person, and prop()
// or print_props() reads the report afterwards. run() answers "ok" or "cancel" by how the dialog
// was left, and confirm() is a run that only confirms. Several runs in one test work on the same
// report, so each starts from what the one before wrote.
class Apply : public testing::DialogTest {};

TEST_F(Apply, ConfirmingUntouchedChangesNothingInAnyUnits) {
  // None of these name copies, odd or even pages or a print file: a confirmation writes those even
  // when untouched, as later tests show, and the strict comparison below would then fail. The
  // margins include values a one-decimal centimetre display cannot give back exactly, such as
  // 734.5.
  const char* settings[] = {
      "datawindow.print.orientation=1 datawindow.print.paper.size=9 datawindow.print.margin.left=100 "
      "datawindow.print.margin.top=38 datawindow.print.margin.right=75 datawindow.print.margin.bottom=13",
      "datawindow.print.orientation=2 datawindow.print.paper.size=0 datawindow.print.page.range='1,3,5-12'",
      "datawindow.print.paper.size=256 datawindow.print.margin.left=0.5 datawindow.print.margin.top=734.5",
  };
  // The same margin number is a different length in each unit, so every setting is tried in all
  // four.
  for (int units = 0; units <= 3; ++units) {
    for (const char* s : settings) {
      open_report(units, s);
      auto before = print_props();
      EXPECT_EQ(confirm(), "ok");
      auto after = print_props();
      // Orientation 0 (the printer's default) comes back as the portrait it showed.
      if (before["datawindow.print.orientation"] == "0") before["datawindow.print.orientation"] = "2";
      EXPECT_EQ(after, before) << "units " << units << ": " << s;
    }
  }
}

// Unlike paper and margins, orientation has no "left alone" state: a report holding 0 gets 2 from
// a bare confirmation. The two runs after it go to 1 and back to 2, so each expected value differs
// from the one already there.
TEST_F(Apply, OrientationIsWrittenOnEveryConfirmation) {
  open_report(1, "datawindow.print.orientation=0");
  confirm();
  EXPECT_EQ(prop("datawindow.print.orientation"), "2");
  run([](w_printer& w) {
    person::click(*w.tab_print->tabpage_printer->rb_l);
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.orientation"), "1");
  run([](w_printer& w) {
    person::click(*w.tab_print->tabpage_printer->rb_t);
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.orientation"), "2");
}

// For items 9 and 11 the item number is also the paper code written. Item 42 is the exception: it
// writes 0, even over a report that holds code 42. A list left alone keeps the report's code,
// including 256.
TEST_F(Apply, PaperSizeFollowsTheChosenItem) {
  struct Case {
    const char* report;
    int choose;  // 0: the person leaves the list alone
    const char* after;
  } cases[] = {
      {"9", 0, "9"},    {"0", 9, "9"},    {"0", 0, "0"},   {"9", 11, "11"},
      {"256", 0, "256"}, {"42", 0, "42"}, {"9", 42, "0"},  // the printer's default paper, chosen by the person
      {"0", 42, "0"},   {"42", 42, "0"},
  };
  for (auto& c : cases) {
    open_report(1, std::string("datawindow.print.paper.size=") + c.report);
    run([&](w_printer& w) {
      // The list is touched only for a non-zero item; choosing the item already shown would count
      // as a choice and could replace the code.
      if (c.choose) person::choose(*w.tab_print->tabpage_printer->ddlb_papersize, c.choose);
      person::click(*w.cb_ok);
    });
    EXPECT_EQ(prop("datawindow.print.paper.size"), c.after) << c.report << " item " << c.choose;
  }
}

// One margin case. Both four-element arrays run left, top, right, bottom, and the checks pair them
// by index with the edits.
struct MarginChange {
  int units;
  const char* report;  // the report's margin on every side
  const char* sheet;   // the report's paper and orientation
  double cm[4];        // what the person steps left, top, right, bottom to
  const char* after[4];
};

TEST_F(Apply, ChangedMarginsAreConvertedIntoTheReportsUnits) {
  // The expected values fit 38 pixels to a centimetre in units 1 (2.6 x 38 = 98.8, so 99), 395 in
  // units 2 (0.4 x 395 = 158) and 1000 in units 3. In units 0 they fit whole pixels with the
  // fraction cut: 0.1 cm is 3.8, so 3 pixels, which is 12 down (x 4) and 14 across (x 32/7); 0.6
  // cm is 22 pixels, giving 88 and 101.
  const MarginChange cases[] = {
      {1, "38", "", {0.6, 2.5, 2.6, 0}, {"23", "95", "99", "0"}},
      {2, "1000", "", {0.4, 0.6, 1, 2}, {"158", "237", "395", "790"}},
      // A right margin of 100 cm leaves room on an E size sheet lying (111.76 cm across).
      {3, "1000", "datawindow.print.paper.size=26 datawindow.print.orientation=1 ", {0.6, 12.5, 100, 0.2},
       {"600", "12500", "100000", "200"}},
      {0, "229", "", {0.1, 0.1, 0.6, 0.6}, {"14", "12", "101", "88"}},
  };
  for (auto& c : cases) {
    std::string all = c.report;
    // The sheet text is joined straight to the next setting, so a non-empty one must end in a
    // blank. The parentheses make a std::string first; without them two plain character pointers
    // would be added, which does not compile.
    open_report(c.units, c.sheet + ("datawindow.print.margin.left=" + all) + " datawindow.print.margin.top=" + all +
                             " datawindow.print.margin.right=" + all + " datawindow.print.margin.bottom=" + all);
    run([&](w_printer& w) {
      auto& mp = *w.tab_print->tabpage_page;
      step_margin_to(*mp.sle_left, *mp.vsb_left, c.cm[0]);
      step_margin_to(*mp.sle_top, *mp.vsb_top, c.cm[1]);
      step_margin_to(*mp.sle_right, *mp.vsb_right, c.cm[2]);
      step_margin_to(*mp.sle_bottom, *mp.vsb_bottom, c.cm[3]);
      person::click(*w.cb_ok);
    });
    EXPECT_EQ(prop("datawindow.print.margin.left"), c.after[0]) << "units " << c.units;
    EXPECT_EQ(prop("datawindow.print.margin.top"), c.after[1]) << "units " << c.units;
    EXPECT_EQ(prop("datawindow.print.margin.right"), c.after[2]) << "units " << c.units;
    EXPECT_EQ(prop("datawindow.print.margin.bottom"), c.after[3]) << "units " << c.units;
  }
}

TEST_F(Apply, AMarginSteppedAwayAndBackIsKeptExactly) {
  // 100 pixels show as 2.6 cm; 2.6 cm converted back would be 99 pixels.
  open_report(1, "datawindow.print.margin.left=100 datawindow.print.margin.top=250");
  run([](w_printer& w) {
    auto& mp = *w.tab_print->tabpage_page;
    // Up to 2.7 and down again: the margin has been touched, but ends on the text it opened with.
    person::line_up(*mp.vsb_left);
    person::line_down(*mp.vsb_left);
    EXPECT_EQ(mp.sle_left->text, "2.6");
    person::line_up(*mp.vsb_top);  // 6.5 cm becomes 6.6
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.margin.left"), "100");
  // 6.6 x 38 = 250.8, rounded to 251: one step of 0.1 cm moves the stored margin by a single
  // pixel, because the stepping starts from the shown 6.5 and not from the exact 250.
  EXPECT_EQ(prop("datawindow.print.margin.top"), "251");
  EXPECT_EQ(prop("datawindow.print.margin.right"), "110");  // the definition's default, untouched
}

// The dialog does not take over the report's copies or odd/even choice: it opens at one copy and
// all pages, so a bare confirmation turns 3 and 2 into 1 and 0.
TEST_F(Apply, CopiesAndOddOrEvenPagesAreWrittenOnEveryConfirmation) {
  open_report(1, "datawindow.print.copies=3 datawindow.print.page.rangeinclude=2");
  confirm();
  EXPECT_EQ(prop("datawindow.print.copies"), "1");
  EXPECT_EQ(prop("datawindow.print.page.rangeinclude"), "0");

  struct Case {
    int button;  // 0 all, 1 even, 2 odd
    int ups;
    const char* include;
    const char* copies;
  } cases[] = {{2, 2, "2", "3"}, {1, 0, "1", "1"}, {0, 9, "0", "10"}};
  // Steps count from one copy in every run, not from the last result: after 3 copies, no step
  // gives 1, and nine steps give 10.
  for (auto& c : cases) {
    run([&](w_printer& w) {
      auto& op = *w.tab_print->tabpage_other;
      // The order matters: the index is the case's button number, which is also the value expected
      // in rangeinclude.
      pb::RadioButton* buttons[] = {op.rb_printall, op.rb_printdouble, op.rb_printsingle};
      person::click(*buttons[c.button]);
      for (int i = 0; i < c.ups; ++i) person::line_up(*op.vsb_copies);
      person::click(*w.cb_ok);
    });
    EXPECT_EQ(prop("datawindow.print.page.rangeinclude"), c.include);
    EXPECT_EQ(prop("datawindow.print.copies"), c.copies);
  }
}

TEST_F(Apply, PrintFileIsWrittenWhileSwitchedOnAndClearedWhenOff) {
  open_report(1, "datawindow.print.filename='/var/spool/old.prn'");
  // The answer is scripted before the dialog runs, ready for when the select button asks for a
  // file.
  ui->answer_save_file(1, "/srv/print/week.prn", "week.prn");
  // On, with a path chosen in the file dialog.
  run([](w_printer& w) {
    auto& op = *w.tab_print->tabpage_other;
    // The box opens switched off even though the report has a print file, so one click switches it
    // on. The steps below rely on this in each run, and each also starts from the file name the
    // previous one left.
    person::click(*op.cbx_printtofile);
    person::click(*op.pb_selectfile);
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.filename"), "/srv/print/week.prn");
  // On, with a typed path between blanks: written as typed.
  run([](w_printer& w) {
    auto& op = *w.tab_print->tabpage_other;
    person::click(*op.cbx_printtofile);
    person::type(*op.sle_printtofile, " /tmp/a b.prn ");
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.filename"), " /tmp/a b.prn ");
  // On, with blanks only: no path, so the report keeps its file.
  run([](w_printer& w) {
    auto& op = *w.tab_print->tabpage_other;
    person::click(*op.cbx_printtofile);
    person::type(*op.sle_printtofile, "   ");
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.filename"), " /tmp/a b.prn ");
  // Off (as the dialog opens): printing to a file is switched off.
  confirm();
  EXPECT_EQ(prop("datawindow.print.filename"), "");
  // Switched on and off again with a path in the edit: still off.
  run([](w_printer& w) {
    auto& op = *w.tab_print->tabpage_other;
    person::click(*op.cbx_printtofile);
    person::type(*op.sle_printtofile, "/tmp/x.prn");
    // The second click switches it off again. The report's file is already empty here, so an empty
    // result shows that the typed path was not written.
    person::click(*op.cbx_printtofile);
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.filename"), "");
}

// A typed range loses its outer blanks, unlike the print file's path, and is otherwise written as
// it stands: "z-1" arrives unchanged.
TEST_F(Apply, PageRangeFollowsTheRangeButtons) {
  struct Case {
    const char* report;
    const char* typed;  // nullptr: all pages; "": keep the loaded text
    const char* after;
  } cases[] = {
      {"2-4", nullptr, ""},
      {"", " 1,3,5-12 ", "1,3,5-12"},
      {"2-4", "   ", "2-4"},  // nothing typed: the report keeps its range
      {"", "z-1", "z-1"},
      {"7", "", "7"},
  };
  for (auto& c : cases) {
    open_report(1, std::string("datawindow.print.page.range=") + pb::quote(c.report));
    run([&](w_printer& w) {
      auto& pp = *w.tab_print->tabpage_printer;
      // The null test has to come before the first character is read. An empty string falls
      // through both branches, so the dialog is confirmed with the range it loaded.
      if (!c.typed) {
        person::click(*pp.rb_all);
      } else if (*c.typed) {
        person::click(*pp.rb_range);
        person::type(*pp.sle_range, c.typed);
      }
      person::click(*w.cb_ok);
    });
    EXPECT_EQ(prop("datawindow.print.page.range"), c.after) << c.report;
  }
}

// With nine rows to a page, 40 rows make five pages and page 3 begins at row 19. The old range
// '1-2' leaves out page 3, so it cannot be mistaken for the result.
TEST_F(Apply, CurrentPageIsThePageShownAndItsFirstRowBecomesCurrent) {
  // Units 1: 100-pixel rows on A4 with 96-pixel top and bottom margins, nine to a page.
  pb::DataWindow& dw = open_report(1, "datawindow.print.paper.size=9 datawindow.print.page.range='1-2'", 40);
  ASSERT_GE(dw.page_count(), 4);
  dw.scrollnextpage();
  dw.scrollnextpage();
  ASSERT_EQ(dw.current_page(), 3);
  // Read before the dialog opens, because confirming moves the current row.
  long first = dw.first_row_on_page();
  run([](w_printer& w) {
    person::click(*w.tab_print->tabpage_printer->rb_current);
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.page.range"), "3");
  EXPECT_EQ(dw.getrow(), first);
}

TEST_F(Apply, CurrentPageOfAReportWithoutRowsIsItsOnlyPageNeverPageZero) {
  pb::DataWindow& dw = open_report(1, "datawindow.print.page.range='5'");
  run([](w_printer& w) {
    person::click(*w.tab_print->tabpage_printer->rb_current);
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.page.range"), "1");
  EXPECT_EQ(dw.rowcount(), 0);
}

TEST_F(Apply, ThePreviewRefreshesItsPageIndicatorAfterTheDialogHasClosed) {
  pb::DataWindow& dw = open_report(1);
  // The preview must be open before the dialog is confirmed; it notes the orientation it finds at
  // each refresh.
  auto preview = pb::open<testing::w_print_preview>(&dw);
  run([&](w_printer& w) {
    person::click(*w.tab_print->tabpage_printer->rb_l);
    person::click(*w.cb_ok);
    EXPECT_TRUE(preview->seen_orientation.empty());  // posted, not run inside the handler
  });
  // One refresh, and it read the new value, so it ran after the settings were written.
  EXPECT_EQ(preview->seen_orientation, (std::vector<std::string>{"1"}));
  // Cancelling asks for no refresh.
  run([](w_printer& w) { person::click(*w.cb_exit); });
  EXPECT_EQ(preview->seen_orientation.size(), 1u);
}

TEST_F(Apply, WithoutAPreviewOrAFrameItStillWritesLogsAndCloses) {
  open_report(1, "datawindow.print.copies=4");
  // With the tag emptied and no frame opened, the log entry's first field is empty, where the next
  // test, with a frame, expects "sales report".
  host_window->dw_print->tag = "";
  EXPECT_EQ(run([](w_printer& w) {
              person::click(*w.tab_print->tabpage_printer->rb_l);
              person::click(*w.cb_ok);
            }),
            "ok");
  EXPECT_EQ(prop("datawindow.print.orientation"), "1");
  EXPECT_EQ(prop("datawindow.print.copies"), "1");
  EXPECT_EQ(host::user_log(), (std::vector<host::UserLogEntry>{{"", 7, "d_setup_u1"}}));
  EXPECT_TRUE(pb::app().errors().empty());
}

// For w_syscheck and w_waitdeal the entry pairs the sheet's title with "sales report"; with any
// other sheet, or none, it pairs "sales report" with the report's object name.
TEST_F(Apply, TheUserLogNamesTheCheckSheetOrTheReport) {
  struct Case {
    const char* sheet;  // nullptr: a frame without an active sheet
    host::UserLogEntry entry;
  } cases[] = {
      {"w_syscheck", {"sheet 12", 7, "sales report"}},
      {"w_waitdeal", {"sheet 12", 7, "sales report"}},
      {"w_other", {"sales report", 7, "d_setup_u1"}},
      {nullptr, {"sales report", 7, "d_setup_u1"}},
  };
  for (auto& c : cases) {
    pb::reset_application(ui);
    // The log outlives a case, and each is compared with a list of exactly one entry.
    host::user_log().clear();
    auto frame = host::open_frame();
    if (c.sheet) host::open_frame(c.sheet, "sheet 12");
    else frame->set_active_sheet(nullptr);
    open_report(1);
    EXPECT_EQ(confirm(), "ok");
    EXPECT_EQ(host::user_log(), (std::vector<host::UserLogEntry>{c.entry})) << (c.sheet ? c.sheet : "no sheet");
  }
}

TEST_F(Apply, CancelOrCloseBoxLeaveTheReportAsItWas) {
  open_report(2, "datawindow.print.orientation=1 datawindow.print.margin.left=1000 datawindow.print.copies=2 "
                 "datawindow.print.filename='/tmp/keep.prn'");
  auto before = print_props();
  // Changes something on each of the three tabs. Both ways of leaving use it, and the second run
  // starts from the same report only if the first left it unchanged.
  auto work = [](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    person::click(*pp.rb_t);
    person::choose(*pp.ddlb_papersize, 8);
    person::click(*pp.rb_range);
    person::type(*pp.sle_range, "4");
    person::line_up(*w.tab_print->tabpage_page->vsb_left);
    auto& op = *w.tab_print->tabpage_other;
    person::click(*op.rb_printsingle);
    person::line_up(*op.vsb_copies);
  };
  EXPECT_EQ(run([&](w_printer& w) {
              work(w);
              person::click(*w.cb_exit);
            }),
            "cancel");
  EXPECT_EQ(print_props(), before);
  EXPECT_EQ(run([&](w_printer& w) {
              work(w);
              person::close_box(w);
            }),
            "cancel");
  EXPECT_EQ(print_props(), before);
  EXPECT_TRUE(host::user_log().empty());
}

// The new orientation is valid and only the copy count is refused, so an unchanged orientation
// shows that the settings are taken together or not at all.
TEST_F(Apply, AReportThatRefusesOneSettingTakesNone) {
  open_report(1, "datawindow.print.orientation=1 datawindow.print.copies=2");
  auto before = print_props();
  bool still_open = false;
  EXPECT_EQ(run([&](w_printer& w) {
              person::click(*w.tab_print->tabpage_printer->rb_t);
              // A copy count the report cannot hold (the spin bar never makes one).
              w.tab_print->tabpage_other->sle_copies->text = "two";
              person::click(*w.cb_ok);
              // Checked inside the callback, since run() returns only once the dialog is closed.
              // The refused confirmation leaves it open, so the exit button ends it and the answer
              // is "cancel".
              still_open = w.is_open();
              EXPECT_EQ(print_props(), before);
              person::click(*w.cb_exit);
            }),
            "cancel");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(print_props(), before);
  EXPECT_TRUE(host::user_log().empty());
  EXPECT_EQ(pb::app().errors().size(), 1u);
}

TEST_F(Apply, AFailingAncestorClickWritesNothing) {
  open_report(1, "datawindow.print.orientation=1");
  // The hook is shared by all buttons, hence the test on the name. It also outlives the dialog, so
  // it is cleared below, both for the second click to succeed and to keep it out of other tests.
  host::uo_button::clicked_hook() = [](host::uo_button& b) {
    if (b.name() == "cb_ok") throw pb::RuntimeError("ancestor failed");
  };
  EXPECT_EQ(run([this](w_printer& w) {
              person::click(*w.tab_print->tabpage_printer->rb_t);
              person::click(*w.cb_ok);
              EXPECT_TRUE(w.is_open());
              EXPECT_EQ(prop("datawindow.print.orientation"), "1");
              host::uo_button::clicked_hook() = nullptr;
              person::click(*w.cb_ok);
            }),
            "ok");
  EXPECT_EQ(prop("datawindow.print.orientation"), "2");
  // One entry for two clicks on OK: the failed one logged nothing.
  EXPECT_EQ(host::user_log().size(), 1u);
}

}  // namespace
}  // namespace printsetup
