// The margins keep a page to print on: the upper arrows stop where a step would leave the paper chosen no
// room for a page's header, footer and one row (the print page's bands around the report's, unless the
// preview prints the report alone), and margins that leave none, from the report or after the paper or the
// orientation changed, are pulled in.
#include <cmath>
#include <sstream>

#include "runtime/dw/page_content.h"
#include "tests/printsetup/dialog_fixture.h"

namespace printsetup {
namespace {

namespace person = pb::person;
using testing::step_margin_to;

// Units 3 (thousandths of a centimetre), so that a margin of t cm is exactly t cm on paper: header 1 cm,
// footer 0.5 cm, rows 0.5 cm. Printed inside the print page (header 400 and footer 172 layout units, its
// nested report 4 units down: 144 pixels, 3.81 cm), a page needs 5.81 cm down; printed alone, 2 cm.
// Across, 1 cm either way.
constexpr const char* kRoomReport = R"json({"units": 3, "processing": PROCESSING,
  "bands": {"header": {"height": 1000}, "detail": {"height": 500}, "footer": {"height": 500}, "summary": {"height": 0}},
  "columns": [{"name": "id", "type": "long"}, {"name": "name", "type": "char(20)"}],
  "objects": [
    {"name": "id", "type": "column", "band": "detail", "x": 0, "y": 0, "width": 1000, "height": 500},
    {"name": "name", "type": "column", "band": "detail", "x": 1000, "y": 0, "width": 3000, "height": 500}]})json";

constexpr const char* kNoMargins =
    "datawindow.print.margin.left=0 datawindow.print.margin.top=0 datawindow.print.margin.right=0 "
    "datawindow.print.margin.bottom=0";

// The reports the preview prints inside its print page (a grid, as the ledger) and those it prints alone:
// fixed by their name, or by their processing.
constexpr const char* kLedger = "d_room";
constexpr const char* kFixedByName = "d_report_room";
constexpr const char* kFixedByProcessing = "d_room_form";

class MarginRoom : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    auto room_report = [](int processing) {
      std::string json = kRoomReport;
      json.replace(json.find("PROCESSING"), 10, std::to_string(processing));
      return json;
    };
    pb::dw::define(kLedger, room_report(1));
    pb::dw::define(kFixedByName, room_report(1));
    pb::dw::define(kFixedByProcessing, room_report(0));
    // The two-column reports of each unit, inside the print page and alone.
    for (int units = 0; units <= 3; ++units) {
      const int detail = units == 1 ? 100 : 400;
      pb::dw::define("d_ledger_u" + std::to_string(units), testing::report_definition(units, detail, 1));
      pb::dw::define("d_report_u" + std::to_string(units), testing::report_definition(units, detail, 1));
    }
  }
  // `report` (units 3 unless named otherwise) with the given print settings (a modify text) and `rows` rows.
  pb::DataWindow& open_room_report(const std::string& print, int rows = 0, const std::string& report = kLedger) {
    pb::DataWindow& dw = open_report(1, {}, 0);
    EXPECT_EQ(dw.set_dataobject(report), 1);
    std::string data;
    for (int r = 1; r <= rows; ++r) data += std::to_string(r) + "\trow " + std::to_string(r) + "\n";
    if (rows > 0) {
      EXPECT_EQ(dw.importstring(data), rows);
    }
    EXPECT_EQ(dw.modify(print), "") << print;
    return dw;
  }

  static pb::SingleLineEdit& edit(w_printer& w, int side) { return w.margin_edit(side); }
  static pb::VScrollBar& bar(w_printer& w, int side) {
    auto& mp = *w.tab_print->tabpage_page;
    pb::VScrollBar* bars[4] = {mp.vsb_left, mp.vsb_top, mp.vsb_right, mp.vsb_bottom};
    return *bars[side];
  }
  // The person holds the upper arrow until the margin stops; answers the margin it stopped at.
  static double hold_up(w_printer& w, int side) {
    std::string before;
    for (int clicks = 0; clicks < 1100 && before != edit(w, side).text; ++clicks) {
      before = edit(w, side).text;
      person::line_up(bar(w, side));
    }
    return pb::to_double_value(edit(w, side).text);
  }
  static std::vector<double> shown(w_printer& w) {
    std::vector<double> out;
    for (int side = 0; side < 4; ++side) out.push_back(pb::to_double_value(edit(w, side).text));
    return out;
  }
};

const char* kSideName[4] = {"left", "top", "right", "bottom"};

// How far each margin's upper arrow goes, the other margins at 0, on the paper and orientation the person
// chose in the dialog. Sizes in centimetres: Envelope #9 (19) 9.8425 x 22.5425, A4 (9) 21 x 29.7,
// E size sheet (26) 86.36 x 111.76, Envelope B6 (35) 17.6 x 12.5, 6 3/4 Envelope (38) 9.2075 x 16.51.
struct PaperBound {
  int paper;  // the item chosen (42: the printer's default paper, A4 here)
  bool landscape;
  int side;
  double stops_at;
  const char* report = kLedger;
};

TEST_F(MarginRoom, EachUpperArrowStopsWhereTheNextStepWouldLeaveThePaperNoRoomToPrintOn) {
  const PaperBound cases[] = {
      {19, false, w_printer::kTop, 16.7},      // 22.5425 - 5.81: the envelope of the clerk's 301 empty pages
      {19, false, w_printer::kBottom, 16.7},   //
      {19, false, w_printer::kLeft, 8.8},      // 9.8425 - 1
      {19, true, w_printer::kTop, 4.0},        // 9.8425 - 5.81, the sheet turned
      {19, true, w_printer::kRight, 21.5},     // 22.5425 - 1
      {9, false, w_printer::kBottom, 23.8},    // 29.7 - 5.81
      {9, true, w_printer::kLeft, 28.7},       // 29.7 - 1, exactly
      {9, true, w_printer::kTop, 15.1},        // 21 - 5.81
      {42, false, w_printer::kTop, 23.8},      // the printer's default paper is A4
      {26, false, w_printer::kTop, 100},       // 111.76 - 5.81 lies beyond the bound of 100
      {26, true, w_printer::kLeft, 100},       // 111.76 - 1
      {26, false, w_printer::kLeft, 85.3},     // 86.36 - 1
      {35, false, w_printer::kTop, 6.6},       // 12.5 - 5.81: a sheet wider than high
      {35, true, w_printer::kTop, 11.7},       // 17.6 - 5.81
      {38, true, w_printer::kBottom, 3.3},     // 9.2075 - 5.81
      // Printed alone, a page needs only the report's header, footer and a row: 2 cm.
      {19, false, w_printer::kTop, 20.5, kFixedByName},           // 22.5425 - 2
      {19, false, w_printer::kBottom, 20.5, kFixedByProcessing},  //
      {19, true, w_printer::kTop, 7.8, kFixedByProcessing},       // 9.8425 - 2
      {9, true, w_printer::kTop, 19.0, kFixedByName},             // 21 - 2, exactly
      {38, true, w_printer::kBottom, 7.2, kFixedByName},          // 9.2075 - 2
      {19, false, w_printer::kLeft, 8.8, kFixedByName},           // across as before: 9.8425 - 1
  };
  for (const PaperBound& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " paper " + std::to_string(c.paper) +
                 (c.landscape ? " landscape " : " portrait ") + kSideName[c.side]);
    // The report starts on A4 upright; the person chooses the sheet and its orientation in the dialog.
    open_room_report(std::string(kNoMargins) + " datawindow.print.paper.size=9 datawindow.print.orientation=2", 40,
                     c.report);
    run([&](w_printer& w) {
      person::choose(*w.tab_print->tabpage_printer->ddlb_papersize, c.paper);
      if (c.landscape) person::click(*w.tab_print->tabpage_printer->rb_l);
      EXPECT_DOUBLE_EQ(hold_up(w, c.side), c.stops_at);
      // The lower arrow still steps down, and up again to the bound; the other margins stay at 0.
      person::line_down(bar(w, c.side));
      EXPECT_NEAR(pb::to_double_value(edit(w, c.side).text), c.stops_at - 0.1, 1e-9);
      person::line_up(bar(w, c.side));
      EXPECT_DOUBLE_EQ(pb::to_double_value(edit(w, c.side).text), c.stops_at);
      for (int other = 0; other < 4; ++other) {
        if (other != c.side) {
          EXPECT_EQ(edit(w, other).text, "0") << kSideName[other];
        }
      }
      person::click(*w.cb_ok);
    });
    // Confirmed, the margin as it stopped; the report's pages hold rows (not one a page, cut away).
    const char* paths[4] = {"datawindow.print.margin.left", "datawindow.print.margin.top",
                            "datawindow.print.margin.right", "datawindow.print.margin.bottom"};
    EXPECT_EQ(prop(paths[c.side]), pb::number_string(static_cast<std::int64_t>(std::lround(c.stops_at * 1000))));
    pb::DataWindow& dw = *host_window->dw_print;
    if (std::string_view(c.report) == kLedger) {
      EXPECT_LT(dw.page_count(), 40);
    }
    // At the bound a page of the report carries at least one row whole.
    const pb::dw::PageContent page = dw.page_content(1);
    long rows = 0;
    for (const auto& block : page.blocks)
      if (block.kind == pb::dw::PageBlock::Kind::Detail && block.height > 0) {
        ++rows;
        EXPECT_LE(block.y + block.height, page.geometry.printable_height() + 1e-6) << "row " << block.row;
      }
    EXPECT_GE(rows, 1);
  }
}

// The bound follows the conversion into the report's units, which may take a little more than the tenths
// shown: on Envelope #9 (852 pixels high) a page of the two-column reports (rows 100 pixels, no header or
// footer) needs the print page's 144 pixels and one row, so the top margin may take 608 pixels; printed
// alone, a row only, 752 pixels.
TEST_F(MarginRoom, TheBoundIsTheMarginAsItWouldBeWrittenInTheReportsUnits) {
  struct Case {
    int units;
    bool alone;
    double stops_at;
    const char* written;
  } cases[] = {
      {0, false, 16.0, "2432"},   // 38 pixels a centimetre, cut: 608 pixels, 4 layout units each
      {1, false, 16.0, "608"},    // 16.1 would be 612 pixels
      {2, false, 17.6, "6952"},   // rows of 400 thousandths of an inch (38.4 pixels): 669.6 pixels, 6975 thousandths
      {3, false, 18.3, "18300"},  // rows of 400 thousandths of a centimetre: 22.5425 - 3.81 - 0.4 cm
      {0, true, 19.8, "3008"},    // 752.4 cut to 752 pixels
      {1, true, 19.8, "752"},     // 19.9 would be 756 pixels
      {2, true, 21.4, "8453"},    // 811.5 of 813.6 pixels; 21.5 would be 8493 thousandths, 815.3 pixels
      {3, true, 22.1, "22100"},   // 22.5425 - 0.4 cm
  };
  for (const Case& c : cases) {
    const std::string report = (c.alone ? "d_report_u" : "d_ledger_u") + std::to_string(c.units);
    SCOPED_TRACE(report);
    open_room_report(std::string(kNoMargins) + " datawindow.print.paper.size=19", 0, report);
    run([&](w_printer& w) {
      EXPECT_DOUBLE_EQ(hold_up(w, w_printer::kTop), c.stops_at);
      person::click(*w.cb_ok);
    });
    EXPECT_EQ(prop("datawindow.print.margin.top"), c.written);
  }
}

// Margins that leave no room are pulled in as the dialog opens, as the person turns the sheet or chooses
// another: the larger of a pair to the largest tenth that leaves room beside the other, not below 0, then
// the other; margins that leave room stay as they are.
struct PullIn {
  std::string report;  // the report's print settings: paper, orientation, margins in thousandths of a cm
  std::function<void(w_printer&)> person;
  std::vector<double> shown;  // left, top, right, bottom
  const char* dataobject = kLedger;
};

TEST_F(MarginRoom, MarginsThatLeaveNoRoomArePulledInAsTheDialogOpensAndAsThePaperChanges) {
  auto choose = [](int item) {
    return [item](w_printer& w) { person::choose(*w.tab_print->tabpage_printer->ddlb_papersize, item); };
  };
  auto turn = [](bool landscape) {
    return [landscape](w_printer& w) {
      person::click(landscape ? *w.tab_print->tabpage_printer->rb_l : *w.tab_print->tabpage_printer->rb_t);
    };
  };
  const std::string envelope = "datawindow.print.paper.size=19 datawindow.print.orientation=2 ";
  const std::string a4 = "datawindow.print.paper.size=9 datawindow.print.orientation=2 ";
  auto margins = [](int left, int top, int right, int bottom) {
    return "datawindow.print.margin.left=" + std::to_string(left) + " datawindow.print.margin.top=" +
           std::to_string(top) + " datawindow.print.margin.right=" + std::to_string(right) +
           " datawindow.print.margin.bottom=" + std::to_string(bottom);
  };
  const PullIn cases[] = {
      // The clerk's 25.8 cm on the envelope: down to 22.5425 - 5.81.
      {envelope + margins(1000, 25800, 1000, 0), nullptr, {1, 16.7, 1, 0}},
      {envelope + margins(1000, 20000, 1000, 15000), nullptr, {1, 1.7, 1, 15}},
      {envelope + margins(1000, 15000, 1000, 20000), nullptr, {1, 15, 1, 1.7}},
      // Neither alone leaves room: the larger goes to 0, the other down to what is left.
      {envelope + margins(1000, 20000, 1000, 20000), nullptr, {1, 0, 1, 16.7}},
      {envelope + margins(9000, 1000, 2000, 1000), nullptr, {6.8, 1, 2, 1}},
      // A margin below 0 is never raised; the other comes down.
      {envelope + margins(-2000, 1000, 12000, 1000), nullptr, {-2, 1, 10.8, 1}},
      // Room left: nothing moves, also at the very bound.
      {envelope + margins(1000, 16700, 1000, 0), nullptr, {1, 16.7, 1, 0}},
      {a4 + margins(1000, 20000, 1000, 2000), nullptr, {1, 20, 1, 2}},
      // Another, smaller sheet chosen, or the sheet turned: pulled in at once.
      {a4 + margins(1000, 20000, 1000, 2000), choose(19), {1, 14.7, 1, 2}},
      {a4 + margins(15000, 20000, 1000, 2000), turn(true), {15, 13.1, 1, 2}},
      {"datawindow.print.paper.size=9 datawindow.print.orientation=1 " + margins(25000, 1000, 1000, 1000), turn(false),
       {19, 1, 1, 1}},
      // The printer's default paper, chosen, is A4.
      {"datawindow.print.paper.size=26 datawindow.print.orientation=2 " + margins(1000, 50000, 1000, 0), choose(42),
       {1, 23.8, 1, 0}},
      // Printed alone, a page needs 2 cm: what the ledger gives up stays, beyond that the same rule.
      {envelope + margins(1000, 20000, 1000, 0), nullptr, {1, 20, 1, 0}, kFixedByName},
      {envelope + margins(1000, 20500, 1000, 0), nullptr, {1, 20.5, 1, 0}, kFixedByProcessing},
      {envelope + margins(1000, 25800, 1000, 0), nullptr, {1, 20.5, 1, 0}, kFixedByProcessing},
      {envelope + margins(1000, 13000, 1000, 9000), nullptr, {1, 11.5, 1, 9}, kFixedByName},
      {a4 + margins(1000, 20000, 1000, 2000), choose(19), {1, 18.5, 1, 2}, kFixedByName},
      {a4 + margins(1000, 20000, 1000, 2000), turn(true), {1, 17, 1, 2}, kFixedByProcessing},
  };
  for (const PullIn& c : cases) {
    SCOPED_TRACE(std::string(c.dataobject) + " " + c.report + (c.person ? " and the person's change" : ""));
    open_room_report(c.report, 0, c.dataobject);
    run([&](w_printer& w) {
      if (c.person) c.person(w);
      EXPECT_EQ(shown(w), c.shown);
      person::click(*w.cb_exit);
    });
  }
}

// Top and bottom margins that leave a report the preview prints alone room, but would leave none inside the
// print page: OK without a touch writes them back as the report held them, where the ledger's are pulled in.
TEST_F(MarginRoom, OKLeavesTheMarginsOfAReportPrintedAloneAsTheyWereWhereTheLedgersArePulledIn) {
  const char* margin_paths[4] = {"datawindow.print.margin.left", "datawindow.print.margin.top",
                                 "datawindow.print.margin.right", "datawindow.print.margin.bottom"};
  struct Case {
    const char* report;
    const char* margins;  // left, top, right, bottom in the report's units, on A4 upright (29.7 cm)
    std::vector<std::string> written;
  } cases[] = {
      // 3.7 cm left: room for 2 cm, not for 5.81 cm; the larger, the bottom, comes to 29.7 - 12 - 5.81.
      {kFixedByName, "1000 12000 1000 14000", {"1000", "12000", "1000", "14000"}},
      {kFixedByProcessing, "1000 12000 1000 14000", {"1000", "12000", "1000", "14000"}},
      {kLedger, "1000 12000 1000 14000", {"1000", "12000", "1000", "11800"}},
      // Pixels, 13.2 and 13.7 cm shown: 102.5 of 1122.5 pixels left, a row needs 100 alone, 244 in the print
      // page, which leaves the bottom 378.5 pixels: 9.9 cm.
      {"d_report_u1", "0 500 0 520", {"0", "500", "0", "520"}},
      {"d_ledger_u1", "0 500 0 520", {"0", "500", "0", "376"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + c.margins);
    std::istringstream margins(c.margins);
    std::string print = "datawindow.print.paper.size=9 datawindow.print.orientation=2";
    for (const char* path : margin_paths) {
      std::string value;
      margins >> value;
      print += std::string(" ") + path + "=" + value;
    }
    open_room_report(print, 40, c.report);
    EXPECT_EQ(confirm(), "ok");
    for (int side = 0; side < 4; ++side) EXPECT_EQ(prop(margin_paths[side]), c.written[side]) << kSideName[side];
  }
}

TEST_F(MarginRoom, APulledInMarginStaysWhenTheLargerSheetComesBackAndTheArrowTakesItUpAgain) {
  open_room_report("datawindow.print.paper.size=9 datawindow.print.orientation=2 " + std::string(kNoMargins) +
                   " datawindow.print.margin.top=20000");
  run([&](w_printer& w) {
    person::choose(*w.tab_print->tabpage_printer->ddlb_papersize, 19);
    EXPECT_EQ(edit(w, w_printer::kTop).text, "16.7");
    person::choose(*w.tab_print->tabpage_printer->ddlb_papersize, 9);
    EXPECT_EQ(edit(w, w_printer::kTop).text, "16.7");
    EXPECT_DOUBLE_EQ(hold_up(w, w_printer::kTop), 23.8);
    person::click(*w.cb_exit);
  });
}

TEST_F(MarginRoom, ConfirmingWritesThePulledInMarginsAndCancellingLeavesTheReportsOwn) {
  const std::string settings = "datawindow.print.paper.size=19 datawindow.print.orientation=2 " +
                               std::string(kNoMargins) + " datawindow.print.margin.top=25800";
  open_room_report(settings, 300);
  EXPECT_EQ(host_window->dw_print->page_count(), 300);  // every row on a page of its own, cut away
  EXPECT_EQ(run([](w_printer& w) { person::click(*w.cb_exit); }), "cancel");
  EXPECT_EQ(prop("datawindow.print.margin.top"), "25800");

  EXPECT_EQ(confirm(), "ok");
  EXPECT_EQ(prop("datawindow.print.margin.top"), "16700");
  EXPECT_EQ(prop("datawindow.print.margin.left"), "0");  // untouched, room or not
  // Each page holds rows whole inside its printable area: 22.5425 - 16.7 cm, less 1.5 cm of header and
  // footer, hold eight rows of 0.5 cm.
  pb::DataWindow& dw = *host_window->dw_print;
  EXPECT_EQ(dw.page_count(), 38);
  const pb::dw::PageContent page = dw.page_content(1);
  long rows = 0;
  for (const auto& block : page.blocks)
    if (block.kind == pb::dw::PageBlock::Kind::Detail) {
      ++rows;
      EXPECT_LE(block.y + block.height, page.geometry.printable_height() + 1e-6) << "row " << block.row;
    }
  EXPECT_EQ(rows, 8);

  // A margin a script left in the edit beyond the room is not confirmed as it stands either.
  run([](w_printer& w) {
    w.margin_edit(w_printer::kBottom).text = "40";
    person::click(*w.cb_ok);
  });
  EXPECT_EQ(prop("datawindow.print.margin.bottom"), "0");
  EXPECT_EQ(prop("datawindow.print.margin.top"), "16700");
}

}  // namespace
}  // namespace printsetup
