// A host that runs all day: opening and closing the preview and exporting from it again and again keeps the
// heap as it was once the first rounds have filled what is kept for good.
#include "controls_support.h"
#include "tests/heap_growth.h"

namespace printer::testing {
namespace {

using printing::testing::heap_growth_per_round;

// Less than any record kept per round (an export's record alone is over 100 bytes): what is left is the
// allocator's own rounding.
constexpr double kAllowedPerRound = 64;

class LongRun : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (!printing::testing::heap_counted()) GTEST_SKIP() << "the heap is the sanitizer's here";
  }
  // What the scripted person records is the test's, not the host's: dropped after every round.
  void forget_what_the_person_saw() {
    ui->messages.clear();
    ui->save_dialogs.clear();
    ui->color_dialogs.clear();
    ui->modal_windows.clear();
    ui->popups.clear();
    ui->pointer_history.clear();
    ui->progress_shown.clear();
  }
};

TEST_F(LongRun, OpeningAndClosingThePreviewKeepsTheHeapFlat) {
  pb::DataWindow& report = host_report("d_staff", 40);
  const double grown = heap_growth_per_round(100, 500, [&] {
    pb::Ref<w_print_preview> w = open_preview(pb::Value(report));
    ASSERT_TRUE(w.valid());
    pb::person::click(*w->cbx_preview);
    pb::person::click(*w->pb_next);
    pb::person::click(*w->cb_close);
    forget_what_the_person_saw();
  });
  EXPECT_LT(grown, kAllowedPerRound);
}

TEST_F(LongRun, ExportingAgainAndAgainKeepsTheHeapFlat) {
  auto w = open_on(40);
  int n = 0;
  const double grown = heap_growth_per_round(100, 600, [&] {
    const bool word = ++n % 2 == 0;
    const std::string file = word ? "ledger.doc" : "ledger.xls";
    ui->answer_save_file(1, path(file), file);
    if (word) ui->answer_message(1);  // yes, open the file
    ui->answer_message(1, "数据导出成功！");
    bool chosen = false;
    right_click(*w, "emp_name", [&](m_print_popmenu& menu, pb::MenuItem&) {
      chosen = menu.m_printset->m_dataexport->choose();
    });
    ASSERT_TRUE(chosen);
    forget_what_the_person_saw();
  });
  EXPECT_LT(grown, kAllowedPerRound);
  EXPECT_EQ(host::export_calls().back().path, path("ledger.doc"));
  EXPECT_EQ(host::opened_documents().back(), path("ledger.doc"));
}

}  // namespace
}  // namespace printer::testing
