// What the print-setup dialog shows when it opens on a report: paper item, orientation, margins in
// centimetres and page range from the report; one copy, all pages and no print file always.
#include "tests/printsetup/dialog_fixture.h"

namespace printsetup {
namespace {

namespace person = pb::person;

// Checks the state of the dialog's controls right after it opens on a report. Most tests set print
// properties through open_report, then hand look a callback that compares the controls with a
// table of expected values; the margin conversions are also called directly, without a dialog.
// Since look ends in a cancel, what a test reads from the report afterwards is what opening and
// cancelling left there. Checks inside the callback run while the dialog is still open, the only
// time its controls can be read.
class Load : public testing::DialogTest {
 protected:
  // Opens the dialog on the report, lets the test look, and cancels.
  void look(const std::function<void(w_printer&)>& check) {
    // The callback runs inside the modal loop that run starts, so capturing check by reference is
    // enough. The click on cb_exit has to come last, because it ends the dialog.
    run([&](w_printer& w) {
      check(w);
      person::click(*w.cb_exit);
    });
  }
};

TEST_F(Load, PaperSizeSelectsItsItem) {
  struct Case {
    const char* size;
    int selected;
    const char* text;
    // Expected w.ii_index. It differs from selected only for a size without an item: 256 selects
    // nothing (0) yet is kept as 256.
    int index;
  } cases[] = {
      {"0", 42, "打印机默认纸张", 42},
      {"42", 42, "打印机默认纸张", 42},
      {"9", 9, "A4 210 x 297 毫米", 9},
      {"1", 1, "Letter 8 1/2 x 11英寸", 1},
      {"256", 0, "", 256},  // no such item: none selected
  };
  for (auto& c : cases) {
    open_report(1, std::string("datawindow.print.paper.size=") + c.size);
    look([&](w_printer& w) {
      auto& list = *w.tab_print->tabpage_printer->ddlb_papersize;
      EXPECT_EQ(list.selected_index(), c.selected) << c.size;
      EXPECT_EQ(list.text, c.text) << c.size;
      EXPECT_EQ(w.ii_index, c.index) << c.size;
      EXPECT_EQ(list.totalitems(), 42);
    });
  }
}

TEST_F(Load, OrientationChecksItsButtonAndShowsItsPicture) {
  // Only "1" counts as landscape; "0", like "2", shows as portrait.
  struct Case {
    const char* orientation;
    bool landscape;
  } cases[] = {{"1", true}, {"2", false}, {"0", false}};
  for (auto& c : cases) {
    open_report(1, std::string("datawindow.print.orientation=") + c.orientation);
    look([&](w_printer& w) {
      auto& pp = *w.tab_print->tabpage_printer;
      EXPECT_EQ(pp.rb_l->checked(), c.landscape) << c.orientation;
      EXPECT_EQ(pp.rb_t->checked(), !c.landscape) << c.orientation;
      EXPECT_EQ(pp.p_l->visible, c.landscape) << c.orientation;
      EXPECT_EQ(pp.p_t->visible, !c.landscape) << c.orientation;
    });
  }
}

// Margins are texts in the report's own units, since they are pasted into a modify text. The
// entries of shown run left, top, right, bottom.
struct MarginCase {
  int units;
  const char* left;
  const char* top;
  const char* right;
  const char* bottom;
  // What the edits show, in centimetres.
  const char* shown[4];
};

TEST_F(Load, MarginsAreShownInCentimetresWithOneDecimal) {
  // Worked values: 75 pixels * 0.026 = 1.95, shown as "2" without a trailing ".0"; 250 thousandths
  // of an inch * 2.54 = 0.635, shown as 0.6; 1250 thousandths of a centimetre = 1.25, where the
  // half rounds up to 1.3.
  const MarginCase cases[] = {
      {1, "100", "38", "0", "75", {"2.6", "1", "0", "2"}},
      {2, "250", "1000", "0", "393.7", {"0.6", "2.5", "0", "1"}},
      {3, "1240", "1260", "1250", "99999", {"1.2", "1.3", "1.3", "100"}},
      // Layout units go through whole pixels per axis: 229 units are 50 pixels across, 57 down.
      {0, "229", "200", "229", "229", {"1.3", "1.3", "1.3", "1.5"}},
      {0, "0", "4", "5", "2", {"0", "0", "0", "0"}},
  };
  for (auto& c : cases) {
    // On an E size sheet (86.36 x 111.76 cm), which leaves a page room beside a margin of 100 cm.
    open_report(c.units, std::string("datawindow.print.paper.size=26 datawindow.print.margin.left=") + c.left +
                             " datawindow.print.margin.top=" + c.top + " datawindow.print.margin.right=" + c.right +
                             " datawindow.print.margin.bottom=" + c.bottom);
    look([&](w_printer& w) {
      auto& mp = *w.tab_print->tabpage_page;
      EXPECT_EQ(mp.sle_left->text, c.shown[0]) << "units " << c.units << " left " << c.left;
      EXPECT_EQ(mp.sle_top->text, c.shown[1]) << "units " << c.units << " top " << c.top;
      EXPECT_EQ(mp.sle_right->text, c.shown[2]) << "units " << c.units << " right " << c.right;
      EXPECT_EQ(mp.sle_bottom->text, c.shown[3]) << "units " << c.units << " bottom " << c.bottom;
    });
  }
}

TEST_F(Load, ConversionsBothWaysFollowTheirOwnFactors) {
  // Into centimetres: 0.026 cm a pixel, 2.54 an inch; other units stay as they are.
  EXPECT_EQ(margin_to_centimetres("1", "100", true), "2.6");
  EXPECT_EQ(margin_to_centimetres("2", "250", true), "0.6");
  EXPECT_EQ(margin_to_centimetres("3", "1234", false), "1.2");
  // The flag picks the axis, which matters for layout units only: 50 pixels * 0.026 = 1.3 across,
  // while 57 * 0.026 = 1.482 gives 1.5 down.
  EXPECT_EQ(margin_to_centimetres("0", "229", true), "1.3");
  EXPECT_EQ(margin_to_centimetres("0", "229", false), "1.5");
  // An unknown or empty unit code hands the text back unchanged, without scaling or rounding.
  EXPECT_EQ(margin_to_centimetres("4", "1250", true), "1250");
  EXPECT_EQ(margin_to_centimetres("", "1250", true), "1250");
  // Back: 38 pixels, 395 thousandths of an inch, 1000 thousandths of a centimetre; layout units cut the
  // pixel count first.
  struct Back {
    // The way back is not an exact inverse: 100 pixels show as 2.6 cm, but 2.6 * 38 = 98.8 gives
    // 99. Pixels are rounded, whereas layout units cut first: 0.1 * 38 = 3.8 becomes 3 pixels,
    // which is 14 units across and 12 down.
    const char* units;
    const char* cm;
    bool horizontal;
    const char* value;
  } back[] = {
      {"1", "0.6", true, "23"},   {"1", "2.5", true, "95"},      {"1", "2.6", true, "99"},
      {"1", "0", true, "0"},      {"2", "0.4", true, "158"},     {"2", "0.6", true, "237"},
      {"2", "1", true, "395"},    {"2", "2", true, "790"},       {"3", "0.6", true, "600"},
      {"3", "12.5", true, "12500"}, {"3", "100", true, "100000"}, {"0", "0.1", true, "14"},
      {"0", "0.1", false, "12"},  {"0", "0.6", true, "101"},     {"0", "0.6", false, "88"},
      {"0", "1.3", true, "224"},  {"9", "1.5", true, "1.5"},
  };
  for (auto& b : back)
    EXPECT_EQ(margin_from_centimetres(b.units, b.cm, b.horizontal), b.value) << b.units << " " << b.cm;
}

TEST_F(Load, PageRangeChecksTheRangeButtonAndFillsTheEdit) {
  // Only an empty range means all pages. Blanks alone still count as a range, and "z-1" shows that
  // the text is neither checked nor trimmed on loading.
  struct Case {
    const char* range;
    bool ranged;
  } cases[] = {{"1,3,5-12", true}, {"", false}, {"   ", true}, {"z-1", true}};
  for (auto& c : cases) {
    open_report(1, std::string("datawindow.print.page.range=") + pb::quote(c.range));
    look([&](w_printer& w) {
      auto& pp = *w.tab_print->tabpage_printer;
      EXPECT_EQ(pp.rb_range->checked(), c.ranged) << '"' << c.range << '"';
      EXPECT_EQ(pp.rb_all->checked(), !c.ranged);
      // The current-page button stays off in every case, as the report's range decides only
      // between the other two.
      EXPECT_FALSE(pp.rb_current->checked());
      EXPECT_EQ(pp.sle_range->enabled, c.ranged);
      EXPECT_EQ(pp.sle_range->text, c.range);
    });
  }
}

TEST_F(Load, OutputPageStartsAfreshWhateverTheReportHolds) {
  // All three settings differ from what the output page must show, so a value carried over from
  // the report would fail a check below.
  open_report(1, "datawindow.print.copies=3 datawindow.print.filename='/tmp/old.prn' "
                 "datawindow.print.page.rangeinclude=1");
  look([](w_printer& w) {
    auto& op = *w.tab_print->tabpage_other;
    EXPECT_EQ(op.sle_copies->text, "1");
    EXPECT_FALSE(op.cbx_printtofile->checked);
    EXPECT_FALSE(op.sle_printtofile->enabled);
    EXPECT_FALSE(op.pb_selectfile->enabled);
    EXPECT_EQ(op.sle_printtofile->text, "");
    EXPECT_TRUE(op.rb_printall->checked());
    EXPECT_FALSE(op.rb_printdouble->checked());
    EXPECT_FALSE(op.rb_printsingle->checked());
  });
  // Opening never writes into the report.
  EXPECT_EQ(prop("datawindow.print.copies"), "3");
  EXPECT_EQ(prop("datawindow.print.filename"), "/tmp/old.prn");
  EXPECT_EQ(prop("datawindow.print.page.rangeinclude"), "1");
}

TEST_F(Load, DialogImagesAreFoundInTheImageSetWhateverTheirCase) {
  // Set before the dialog opens, so that its pictures are looked up under the source folder.
  pb::app().set_image_root(PRINTING_SOURCE_DIR);
  open_report();
  look([](w_printer& w) {
    auto& pp = *w.tab_print->tabpage_printer;
    auto& mp = *w.tab_print->tabpage_page;
    auto& op = *w.tab_print->tabpage_other;
    // The casts give the braced list one element type, which the loop needs to deduce even where
    // the members' own types differ.
    for (const pb::Picture* p : {static_cast<pb::Picture*>(pp.p_l), static_cast<pb::Picture*>(pp.p_t),
                                 static_cast<pb::Picture*>(mp.p_page), static_cast<pb::Picture*>(op.p_1),
                                 static_cast<pb::Picture*>(op.p_2)})
      EXPECT_FALSE(p->picture_file().empty()) << p->picturename();
    std::string folder = op.pb_selectfile->picture_file();
    // Only the file name is compared, as the folder depends on where the sources lie. The
    // comparison is exact in case, so it pins the spelling of the file found.
    EXPECT_EQ(std::filesystem::path(folder).filename(), "openfolder.bmp");
  });
}

}  // namespace
}  // namespace printsetup
