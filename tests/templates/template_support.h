#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/globals.h"
#include "host/w_main.h"
#include "host/w_modelname.h"
#include "host/w_print_model.h"
#include "host/w_savemodelchoose.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/dw/definition.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"
#include "runtime/sql/transaction.h"
#include "tests/preview/preview_support.h"

namespace printer::testing {


// One stored row, by column name; null items are absent.
using StoredRow = std::map<std::string, pb::SqlValue>;

// The host side: a frame with a sheet holding a report, sqlca connected to a database file of this test
// alone, and the preview window opened on the report as the host opens it. A person answers the host's
// template dialogs and the message boxes through the scripted Ui.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = start_run_time(source_dir() + "/tests/templates/fixtures");
    host::w_modelname::openings() = 0;
    host::w_savemodelchoose::openings() = 0;
    host::w_print_model::openings().clear();
    dir = test_directory("printing_templates");
    host::gs_apppath = dir.string();
    host::gs_commname = "某某公司";
    database = (dir / "printing.db").string();
    host::sqlca.BusyTimeout = 0;
    ASSERT_EQ(host::connect_database(database), 0) << host::sqlca.SQLErrText;
    ui->keep_open("w_print_preview");
    sheet = host::open_frame("w_salary", "工资表")->getactivesheet();
  }

  void TearDown() override {
    finish_run_time(*ui);
    host::sqlca.disconnect();
    host::sqlca.BusyTimeout = 5000;
    std::filesystem::remove_all(dir);
  }

  // The host's report control on its sheet (a fresh one for each call).
  pb::DataWindow& host_report(const std::string& dataobject = "d_payroll", int rows = 60) {
    auto* dw = sheet->create_control<pb::DataWindow>("dw_list" + std::to_string(++reports_));
    dw->set_dataobject(dataobject);
    dw->title = "员工工资表";
    if (dataobject == "d_stock")
      dw->importstring("螺丝\t100\n螺母\t200\n");
    else
      dw->importstring(staff(rows));
    return *dw;
  }

  pb::Ref<w_print_preview> open_preview(pb::DataWindow& report) {
    pb::Ref<w_print_preview> w;
    pb::app().step([&] { w = pb::open_with_parm<w_print_preview>(pb::Value(report)); });
    return w;
  }

  void close_preview(pb::Ref<w_print_preview>& w) {
    if (w.valid()) pb::app().step([&] { pb::close(*w); });
  }

  // What the person answers in the host's dialogs.
  void type_name(const std::string& name) {
    ui->on_modal("w_modelname", [name](pb::Window& d) { static_cast<host::w_modelname&>(d).ok(name); });
  }
  void choose(const std::string& answer) {
    ui->on_modal("w_savemodelchoose",
                 [answer](pb::Window& d) { static_cast<host::w_savemodelchoose&>(d).answer(answer); });
  }
  void expect_message(const std::string& text) { ui->answer_message(1, text); }

  // The person presses the save button.
  void click_save(w_print_preview& w) { ASSERT_TRUE(pb::person::click(*w.cb_savemodel)); }
  // A first save (or a save as) under a name that succeeds.
  void save_new(w_print_preview& w, const std::string& name) {
    type_name(name);
    expect_message("保存成功！");
    click_save(w);
  }

  // The host applies a template to the window's report and print page.
  void apply(w_print_preview& w, int report_id, int report_num) {
    pb::app().step([&] {
      w.trigger_event("ue_applymordal", {report_id, report_num, pb::Value(*w.dw_print), pb::Value(*w.dw_temp)});
    });
  }

  // What another connection sees: only what has been committed.
  std::vector<StoredRow> stored(const std::string& sql, const std::vector<pb::SqlValue>& params = {}) const {
    pb::Transaction other;
    other.Database = database;
    other.BusyTimeout = 0;
    std::vector<StoredRow> out;
    if (other.connect() != 0) {
      ADD_FAILURE() << other.SQLErrText;
      return out;
    }
    pb::SqlRows rows;
    if (other.query(sql, params, rows) != 0) {
      ADD_FAILURE() << other.SQLErrText << " in " << sql;
      return out;
    }
    for (const auto& r : rows.rows) {
      StoredRow row;
      for (std::size_t c = 0; c < rows.columns.size(); ++c)
        if (!r[c].is_null()) row[rows.columns[c]] = r[c];
      out.push_back(std::move(row));
    }
    return out;
  }
  std::vector<StoredRow> headers() const {
    return stored("SELECT * FROM report_setting ORDER BY report_id, report_num, rowid");
  }
  std::vector<StoredRow> column_rows(int report_id, int report_num) const {
    return stored("SELECT * FROM report_setting_column WHERE report_id = ? AND report_num = ? ORDER BY rowid",
                  {report_id, report_num});
  }
  // Runs statements on another connection and commits them.
  void run_elsewhere(const std::vector<std::string>& statements) const {
    pb::Transaction other;
    other.Database = database;
    ASSERT_EQ(other.connect(), 0) << other.SQLErrText;
    for (const auto& s : statements) ASSERT_EQ(other.execute(s), 0) << other.SQLErrText << " in " << s;
    ASSERT_EQ(other.commit(), 0) << other.SQLErrText;
  }

  static long integer(const StoredRow& row, const std::string& column) {
    auto it = row.find(column);
    return it == row.end() ? -99999 : static_cast<long>(*it->second.as_integer());
  }
  static std::string text(const StoredRow& row, const std::string& column) {
    auto it = row.find(column);
    return it == row.end() ? "<null>" : *it->second.as_text();
  }

  std::shared_ptr<pb::ScriptedUi> ui;
  pb::Window* sheet = nullptr;
  std::filesystem::path dir;
  std::string database;
  int reports_ = 0;
};

}  // namespace printer::testing
