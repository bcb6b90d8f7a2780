// Long work's progress as the person's Ui hears of it: every step, or only as often as the Ui asks; a
// cancel holds from the step the person pressed it at.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "runtime/application.h"
#include "runtime/progress.h"
#include "runtime/scripted_ui.h"

namespace pb {
namespace {

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<ScriptedUi>();
    reset_application(ui);
  }
  // Runs `total` steps of work titled "导出", its texts counted; answers the steps that went on.
  long run(long total, int& texts_made) {
    Progress progress("导出", total, [&texts_made](long done) {
      ++texts_made;
      return "第" + std::to_string(done + 1) + "行";
    });
    long went_on = 0;
    for (long i = 0; i < total; ++i)
      if (progress.step(i)) ++went_on;
    return went_on;
  }
  std::shared_ptr<ScriptedUi> ui;
};

TEST_F(ProgressTest, TheUiHearsEveryStepOrAsOftenAsItAsksAndACancelHolds) {
  struct Case {
    const char* what;
    std::chrono::milliseconds interval;
    std::optional<long> cancel_at;
    long told;     // steps the Ui heard of
    long went_on;  // steps that answered true
  };
  const Case cases[] = {
      {"every step", std::chrono::milliseconds(0), std::nullopt, 5, 5},
      {"every step, cancelled at the third", std::chrono::milliseconds(0), 2, 3, 2},
      {"cancelled at the first", std::chrono::milliseconds(0), 0, 1, 0},
      // A Ui that asks once an hour hears of the first step only; no text is made for the others.
      {"once an hour", std::chrono::hours(1), std::nullopt, 1, 5},
      {"once an hour, cancelled at the first", std::chrono::hours(1), 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->progress_shown.clear();
    ui->set_progress_interval(c.interval);
    if (c.cancel_at) ui->cancel_progress_at(*c.cancel_at);
    int texts = 0;
    EXPECT_EQ(run(5, texts), c.went_on);
    EXPECT_EQ(texts, c.told);
    ASSERT_EQ(ui->progress_shown.size(), 1u);
    const ScriptedUi::ProgressShown& shown = ui->progress_shown[0];
    EXPECT_EQ(shown.title, "导出");
    ASSERT_EQ(static_cast<long>(shown.steps.size()), c.told);
    EXPECT_EQ(shown.steps.back().text, "第" + std::to_string(c.told) + "行");
    EXPECT_EQ(shown.steps.back().total, 5);
    EXPECT_EQ(shown.cancelled, c.cancel_at.has_value());
    EXPECT_TRUE(shown.ended);
    EXPECT_TRUE(ui->all_answered()) << ui->pending();
  }
}

TEST_F(ProgressTest, WorkWithoutStepsShowsNothingAndACancelWaitsForItsStep) {
  int texts = 0;
  run(0, texts);
  EXPECT_TRUE(ui->progress_shown.empty());
  // A cancel at a step the work never reaches stays with the person, to be seen as unanswered.
  ui->cancel_progress_at(9);
  EXPECT_EQ(run(5, texts), 5);
  EXPECT_FALSE(ui->progress_shown.back().cancelled);
  EXPECT_EQ(ui->pending(), "cancel of long work at step 9\n");
}

}  // namespace
}  // namespace pb
