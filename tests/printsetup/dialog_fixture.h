#pragma once
// What the print-setup tests share: a window that holds a report as the preview does, the run time set
// up afresh with a scripted person, and a way to open the dialog on that report and work it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/globals.h"
#include "host/n_printer.h"
#include "host/uo_button.h"
#include "host/user_log.h"
#include "printsetup/w_printer.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"

namespace printsetup::testing {

// A report of two columns whose detail band is `detail` units high, in the given units and processing.
inline std::string report_definition(int units, int detail, int processing = 0) {
  std::string json = R"json({"units": UNITS, "processing": PROCESSING,
  "bands": {"header": {"height": 0}, "detail": {"height": DETAIL}, "footer": {"height": 0}, "summary": {"height": 0}},
  "columns": [{"name": "id", "type": "long"}, {"name": "name", "type": "char(20)"}],
  "objects": [
    {"name": "id", "type": "column", "band": "detail", "x": 0, "y": 0, "width": 100, "height": DETAIL},
    {"name": "name", "type": "column", "band": "detail", "x": 100, "y": 0, "width": 200, "height": DETAIL}]})json";
  auto put = [&json](const std::string& key, const std::string& value) {
    for (auto at = json.find(key); at != std::string::npos; at = json.find(key)) json.replace(at, key.size(), value);
  };
  put("UNITS", std::to_string(units));
  put("DETAIL", std::to_string(detail));
  put("PROCESSING", std::to_string(processing));
  return json;
}

// The window that holds the report while the dialog is open (the preview window in the product).
class w_report_host : public pb::Window {
 public:
  w_report_host() : pb::Window("w_report_host") {}
  void create() override {
    dw_print = create_control<pb::DataWindow>("dw_print");
    control = {dw_print};
  }
  pb::DataWindow* dw_print = nullptr;
};

// Stands in for the preview window: records each page-indicator refresh and what the report then held.
class w_print_preview : public pb::Window {
 public:
  explicit w_print_preview(pb::DataWindow* report) : pb::Window("w_print_preview"), report_(report) {
    on_event("ue_setpage", [this] { seen_orientation.push_back(report_->describe("datawindow.print.orientation")); });
  }
  std::vector<std::string> seen_orientation;

 private:
  pb::DataWindow* report_;
};

// The ten print properties the dialog edits, by their dot-notation paths.
inline const std::vector<std::string>& print_paths() {
  static const std::vector<std::string> paths = {
      "datawindow.print.orientation",   "datawindow.print.paper.size",      "datawindow.print.margin.left",
      "datawindow.print.margin.top",    "datawindow.print.margin.right",    "datawindow.print.margin.bottom",
      "datawindow.print.copies",        "datawindow.print.filename",        "datawindow.print.page.rangeinclude",
      "datawindow.print.page.range"};
  return paths;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<pb::ScriptedUi>();
    pb::reset_application(ui);
    host::gs_apppath = std::filesystem::temp_directory_path().string();
    host::user_log().clear();
    host::n_printer::requests().clear();
    for (int units = 0; units <= 3; ++units)
      pb::dw::define("d_setup_u" + std::to_string(units), report_definition(units, units == 1 ? 100 : 400));
  }
  void TearDown() override {
    host::n_printer::request_hook() = nullptr;
    host::uo_button::clicked_hook() = nullptr;
    pb::reset_application();
  }

  // Opens a report in the given units with `rows` rows and the given print properties (a modify text).
  pb::DataWindow& open_report(int units = 1, const std::string& print = {}, int rows = 0) {
    host_window = pb::open<w_report_host>();
    pb::DataWindow& dw = *host_window->dw_print;
    EXPECT_EQ(dw.set_dataobject("d_setup_u" + std::to_string(units)), 1);
    dw.tag = "sales report";
    std::string data;
    for (int r = 1; r <= rows; ++r) data += std::to_string(r) + "\trow " + std::to_string(r) + "\n";
    if (rows > 0) {
      EXPECT_EQ(dw.importstring(data), rows);
    }
    if (!print.empty()) {
      EXPECT_EQ(dw.modify(print), "") << print;
    }
    return dw;
  }

  std::string prop(const std::string& path) const { return host_window->dw_print->describe(path); }
  std::map<std::string, std::string> print_props() const {
    std::map<std::string, std::string> out;
    for (auto& p : print_paths()) out[p] = prop(p);
    return out;
  }

  // Opens the dialog on the report as the preview's setup button does; the person works it. Returns the
  // answer the caller reads.
  std::string run(const std::function<void(w_printer&)>& act) {
    ui->on_modal("w_printer", [&](pb::Window& w) { act(static_cast<w_printer&>(w)); });
    pb::app().step([&] { pb::open_with_parm<w_printer>(pb::Value(host_window->dw_print)); });
    EXPECT_TRUE(ui->all_answered()) << ui->pending();
    return pb::app().message().stringparm;
  }
  // Confirms the dialog without touching it.
  std::string confirm() {
    return run([](w_printer& w) { pb::person::click(*w.cb_ok); });
  }

  std::shared_ptr<pb::ScriptedUi> ui;
  pb::Ref<w_report_host> host_window;
};

// Clicks a spin bar until its edit shows the wanted margin (a number of tenths away).
inline void step_margin_to(pb::SingleLineEdit& sle, pb::VScrollBar& bar, double target) {
  for (int guard = 0; guard < 2000 && pb::to_double_value(sle.text) != target; ++guard) {
    if (pb::to_double_value(sle.text) < target) {
      pb::person::line_up(bar);
    } else {
      pb::person::line_down(bar);
    }
  }
  ASSERT_EQ(pb::to_double_value(sle.text), target) << sle.name();
}

}  // namespace printsetup::testing
