#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/globals.h"
#include "host/user_log.h"
#include "host/w_main.h"
#include "host/w_set_print_title.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/print.h"
#include "runtime/scripted_ui.h"
#include "tests/preview/staff_rows.h"

namespace printer::testing {

inline std::string source_dir() { return PRINTING_SOURCE_DIR; }

// The print page's nested report.
inline pb::Ref<pb::DataWindowChild> nested(w_print_preview& w) {
  pb::Ref<pb::DataWindowChild> rpt;
  w.dw_temp->getchild("rpt", rpt);
  return rpt;
}

// Checks that the person answered everything and no script failed, then ends the run time.
inline void finish_run_time(const pb::ScriptedUi& ui) {
  EXPECT_TRUE(ui.all_answered()) << ui.pending();
  EXPECT_TRUE(pb::app().errors().empty()) << pb::app().errors().front();
  pb::reset_application();
  pb::dw::clear_search_directories();
}

// A fresh run time as the window tests see it: a scripted person, the image set, a fixed date, one
// printer, and the DataWindow objects of a fixture folder.
inline std::shared_ptr<pb::ScriptedUi> start_run_time(const std::string& fixtures) {
  auto ui = std::make_shared<pb::ScriptedUi>();
  pb::reset_application(ui);
  pb::app().set_image_root(source_dir());
  pb::app().set_today(pb::Date{2024, 5, 7});
  pb::app().printers().set({{"HP LaserJet", "HPPCL", "LPT1:"}}, "HP LaserJet");
  pb::dw::clear_search_directories();
  pb::dw::add_search_directory(fixtures);
  return ui;
}

// An empty folder of the running test's own.
inline std::filesystem::path test_directory(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" +
                                                       info->test_suite_name() + "_" + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The host side of a test: a frame with a sheet holding the report in a DataWindow control, or a
// DataStore, and the preview window opened on it as the host opens it.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = start_run_time(source_dir() + "/tests/preview/fixtures");
    host::user_log().clear();
    host::w_set_print_title::openings().clear();
    host::gs_apppath = source_dir();
    host::gs_commname = "某某公司";
    ui->keep_open("w_print_preview");
    sheet = host::open_frame("w_salary", "工资表")->getactivesheet();
  }
  void TearDown() override { finish_run_time(*ui); }

  // The host's report control on its sheet.
  pb::DataWindow& host_report(const std::string& dataobject = "d_staff", int rows = 5) {
    auto* dw = sheet->create_control<pb::DataWindow>("dw_list");
    dw->set_dataobject(dataobject);
    dw->tag = "工资报表";
    dw->title = "员工工资表";
    if (rows > 0) dw->importstring(staff(rows));
    return *dw;
  }

  pb::Ref<w_print_preview> open_preview(const pb::Value& parm) {
    pb::Ref<w_print_preview> w;
    pb::app().step([&] { w = pb::open_with_parm<w_print_preview>(parm); });
    return w;
  }

  std::shared_ptr<pb::ScriptedUi> ui;
  pb::Window* sheet = nullptr;
};

}  // namespace printer::testing
