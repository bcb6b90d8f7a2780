// A database that fails at each step of a save: nothing half-saved, the failure shown, and the window's
// template number as it was.
#include <sqlite3.h>

#include <functional>

#include "template_support.h"

namespace printer::testing {
namespace {

// Another connection that takes a lock and keeps it until it is dropped.
struct Blocker {
  explicit Blocker(const std::string& database) {
    t.Database = database;
    t.BusyTimeout = 0;
    EXPECT_EQ(t.connect(), 0) << t.SQLErrText;
  }
  ~Blocker() { t.rollback(); }
  pb::Transaction t;
};

class SaveFailure : public TemplateTest {
 protected:
  // A window with template 1 saved from it, and its layout changed since.
  void SetUp() override {
    TemplateTest::SetUp();
    w = open_preview(host_report());
    save_new(*w, "原模板");
    saved = std::make_pair(headers(), column_rows(1, 1));
    ASSERT_EQ(saved.second.size(), 6u);
    w->dw_print->modify("emp_name.width=352 dept.visible=0");
    w->dw_temp->modify("title_main.text='改过的标题'");
    ui->messages.clear();
  }

  void expect_failure_shown() {
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].title, "警告信息");
    EXPECT_EQ(ui->messages[0].text, "保存失败！");
    EXPECT_FALSE(host::sqlca.in_transaction());
    // The rollback keeps the database's reason for the failure.
    EXPECT_EQ(host::sqlca.SQLCode, -1);
    reasons.push_back(host::sqlca.SQLErrText);
    ui->messages.clear();
  }

  // Template 1 exactly as saved, and no other template.
  void expect_nothing_saved() {
    EXPECT_EQ(std::make_pair(headers(), column_rows(1, 1)), saved);
    EXPECT_TRUE(column_rows(1, 2).empty());
  }

  // Once the database works again, the same click saves.
  void expect_retry_saves(int number) {
    choose(number == 1 ? "overriding" : "saveas");
    if (number != 1) type_name("再试");
    expect_message("保存成功！");
    click_save(*w);
    EXPECT_EQ(w->ii_report_num, number);
    EXPECT_EQ(integer(column_rows(1, number)[1], "colwidth"), 77);
  }

  // One click of the save button, overwriting or saving as a new template, that fails: the failure is
  // shown and the window keeps its template number.
  void save_and_see_it_fail(const std::string& choice) {
    choose(choice);
    if (choice == "saveas") type_name("另存");
    expect_message("保存失败！");
    click_save(*w);
    expect_failure_shown();
    EXPECT_EQ(w->ii_report_num, 1);
  }

  // Overwrite and save-as each fail while another connection holds what `hold` takes, and leave nothing.
  void expect_both_choices_fail_while(const std::function<void(Blocker&)>& hold) {
    for (const char* choice : {"overriding", "saveas"}) {
      SCOPED_TRACE(choice);
      {
        Blocker other(database);
        hold(other);
        save_and_see_it_fail(choice);
      }
      expect_nothing_saved();
    }
  }

  pb::Ref<w_print_preview> w;
  std::pair<std::vector<StoredRow>, std::vector<StoredRow>> saved;
  std::vector<std::string> reasons;  // SQLErrText after each failed save
};


TEST_F(SaveFailure, WriteLockHeldElsewhereFailsTheUpdateForOverwriteAndSaveAs) {
  expect_both_choices_fail_while([](Blocker& writer) {
    ASSERT_EQ(writer.t.execute("INSERT INTO report_setting (report_id, report_num) VALUES (7, 7)"), 0);
  });
  EXPECT_EQ(reasons, (std::vector<std::string>{"database is locked", "database is locked"}));
  expect_retry_saves(2);
}

TEST_F(SaveFailure, HeaderRefusedAfterTheColumnsWereWrittenRollsBothBack) {
  run_elsewhere({"CREATE TRIGGER refuse BEFORE INSERT ON report_setting BEGIN SELECT RAISE(ABORT, 'refused'); END"});
  save_and_see_it_fail("overriding");
  expect_nothing_saved();

  save_and_see_it_fail("saveas");
  expect_nothing_saved();

  EXPECT_EQ(reasons, (std::vector<std::string>{"refused", "refused"}));
  run_elsewhere({"DROP TRIGGER refuse"});
  expect_retry_saves(1);
}

TEST_F(SaveFailure, ColumnsRefusedStillLeaveTheHeaderAsItWas) {
  run_elsewhere(
      {"CREATE TRIGGER refuse BEFORE DELETE ON report_setting_column BEGIN SELECT RAISE(ABORT, 'refused'); END"});
  save_and_see_it_fail("overriding");
  expect_nothing_saved();
}

TEST_F(SaveFailure, FailingCommitIsAFailureAndLeavesNothing) {
  // An open read elsewhere keeps COMMIT from finishing.
  expect_both_choices_fail_while([](Blocker& reader) {
    std::vector<pb::SqlValue> into;
    ASSERT_EQ(reader.t.select_into("SELECT count(*) FROM report_setting", {}, into), 0);
  });
  expect_retry_saves(1);
}

TEST_F(SaveFailure, MissingColumnTableFailsTheRetrieveBeforeAnythingIsRemoved) {
  run_elsewhere({"DROP TABLE report_setting_column"});
  save_and_see_it_fail("overriding");
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0], saved.first[0]);
}

TEST_F(SaveFailure, NextNumberThatCannotBeReadStopsASaveAs) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  save_and_see_it_fail("saveas");
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  expect_nothing_saved();
  expect_retry_saves(2);
}

// The host's header object names its name column otherwise and reads every template of the report: the
// save's read of the stored name is a run-time error that ends ue_savemordal after its reads, before any
// update. Whichever way the save was started, no transaction of it stays open, so
// another connection can commit at once.
TEST_F(SaveFailure, ARunTimeErrorEndingTheSaveLeavesNoTransactionOpen) {
  const std::function<void()> starts[] = {
      [&] {
        choose("overriding");
        click_save(*w);
      },
      [&] {
        choose("saveas");
        type_name("另存");
        click_save(*w);
      },
      [&] {
        pb::app().step([&] {
          w->trigger_event("ue_savemordal", {1, 1, "直接", pb::Value(*w->dw_print), pb::Value(*w->dw_temp)});
        });
      },
  };
  w->dw_reportsetting->set_dataobject("dw_report_setting_renamed");
  int start = 0;
  for (const auto& save : starts) {
    SCOPED_TRACE(++start);
    save();
    ASSERT_EQ(pb::app().errors().size(), 1u);
    EXPECT_NE(pb::app().errors()[0].find("report_name"), std::string::npos) << pb::app().errors()[0];
    pb::app().clear_errors();
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_FALSE(host::sqlca.in_transaction());
    EXPECT_EQ(w->ii_report_num, 1);

    Blocker other(database);
    EXPECT_EQ(other.t.execute("UPDATE report_setting SET report_name = report_name"), 0) << other.t.SQLErrText;
    EXPECT_EQ(other.t.commit(), 0) << other.t.SQLErrText;
  }
  expect_nothing_saved();
  ui->errors.clear();

  w->dw_reportsetting->set_dataobject("dw_report_setting");
  expect_retry_saves(2);
}

using NextNumberFailure = TemplateTest;

TEST_F(NextNumberFailure, MissingHeaderTableStopsTheFirstSaveWithoutTouchingTheColumnTable) {
  // Template 1 of another report lives on in the column table; a guessed number 1 would overwrite it.
  run_elsewhere(
      {"INSERT INTO report_setting_column (report_id, report_num, column_id, colname) "
       "VALUES (1, 1, 1, 'item')",
       "DROP TABLE report_setting"});
  auto w = open_preview(host_report());
  type_name("新模板");
  expect_message("保存失败！");
  click_save(*w);
  EXPECT_EQ(ui->messages.back().title, "警告信息");
  EXPECT_EQ(w->ii_report_num, 0);
  auto cols = column_rows(1, 1);
  ASSERT_EQ(cols.size(), 1u);
  EXPECT_EQ(text(cols[0], "colname"), "item");
}

TEST_F(NextNumberFailure, NoNumberIsLeftAfterTheLastSixteenBitOne) {
  run_elsewhere({"INSERT INTO report_setting (report_id, report_num) VALUES (1, 32767)"});
  auto w = open_preview(host_report());
  type_name("新模板");
  expect_message("保存失败！");
  click_save(*w);
  EXPECT_EQ(w->ii_report_num, 0);
  EXPECT_EQ(headers().size(), 1u);
  EXPECT_TRUE(stored("SELECT * FROM report_setting_column").empty());
}

}  // namespace
}  // namespace printer::testing
