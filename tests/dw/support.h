#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

  // `page` made the print page over d_emp, with `also` modified besides, and `rows` employees imported into
  // its nested report `child`. Call it inside ASSERT_NO_FATAL_FAILURE.
  static void employees_on_print_page(DataWindowBase& page, int rows, Ref<DataWindowChild>& child,
                                      const std::string& also = "") {
    ASSERT_EQ(page.set_dataobject("dw_general_print"), 1);
    ASSERT_EQ(page.modify("rpt.dataobject='d_emp'" + (also.empty() ? also : " " + also)), "");
    ASSERT_EQ(page.getchild("rpt", child), 1);
    if (rows > 0) {
      ASSERT_EQ(child->importstring(employees(rows)), rows);
    }
  }

  std::shared_ptr<ScriptedUi> ui;
};

// An item as a test shows it: the report, the row, the column's position in the list given, the buffer, and
// whether the original value is asked for.
using ItemShown = std::function<std::string(const DataWindowBase&, long, std::size_t, DwBuffer, bool)>;

// Everything a script can read of the rows of both buffers: the counts, and each row's status and, for each of
// `columns`, its item, the item's original value and its status.
inline std::string rows_seen(const DataWindowBase& dw, const std::vector<std::string>& columns, const ItemShown& item) {
  std::ostringstream out;
  out << dw.rowcount() << " rows, " << dw.deletedcount() << " deleted, " << dw.modifiedcount() << " modified\n";
  for (DwBuffer b : {DwBuffer::Primary, DwBuffer::Delete}) {
    const long n = b == DwBuffer::Primary ? dw.rowcount() : dw.deletedcount();
    for (long r = 1; r <= n; ++r) {
      out << static_cast<int>(dw.getitemstatus(r, "", b)) << ":";
      for (std::size_t c = 0; c < columns.size(); ++c)
        out << " " << item(dw, r, c, b, false) << "/" << item(dw, r, c, b, true) << "/"
            << static_cast<int>(dw.getitemstatus(r, columns[c], b));
      out << "\n";
    }
  }
  return out.str();
}

}  // namespace pb::dwtest
