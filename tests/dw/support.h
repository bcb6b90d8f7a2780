#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/print.h"
#include "runtime/scripted_ui.h"

namespace pb::dwtest {

inline std::string fixtures() { return std::string(PRINTING_SOURCE_DIR) + "/tests/fixtures/datawindows"; }

// A fresh run time with the fixture objects on the search path and one default printer.
class DwTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<ScriptedUi>();
    reset_application(ui);
    dw::clear_search_directories();
    dw::add_search_directory(fixtures());
    app().printers().set({{"HP LaserJet", "HPPCL", "LPT1:"}, {"Epson", "ESC/P", "LPT2:"}}, "HP LaserJet");
  }
  void TearDown() override { dw::clear_search_directories(); }

  // n employees: id i, name "Emp i", department "D" + (i-1)/per_dept, salary 1000 + i.
  static std::string employees(int n, int per_dept = 10) {
    std::string s;
    for (int i = 1; i <= n; ++i)
      s += std::to_string(i) + "\tEmp " + std::to_string(i) + "\tD" + std::to_string((i - 1) / per_dept) + "\t" +
           std::to_string(1000 + i) + "\n";
    return s;
  }

  std::shared_ptr<ScriptedUi> ui;
};

}  // namespace pb::dwtest
