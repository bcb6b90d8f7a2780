#pragma once
// The sample host application of the preview examples: its start (the ledger's definition on the search
// path, the image set, a new application folder of the run's own under the temporary directory, the company
// name and, when asked, the database there) and its sheet with the sales ledger in a DataWindow control.
#include <filesystem>
#include <iostream>
#include <string>

#include "examples/preview/ledger.h"
#include "examples/work_folder.h"
#include "host/globals.h"
#include "host/w_main.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"

namespace example {

// The application folder, new for this run; an empty path when the database was asked for and did not connect.
inline std::filesystem::path start_host(const std::string& folder, bool database) {
  namespace fs = std::filesystem;
  pb::dw::add_search_directory(std::string(PRINTING_SOURCE_DIR) + "/examples/preview");
  pb::app().set_image_root(PRINTING_SOURCE_DIR);
  const fs::path work = new_work_folder(folder);
  host::gs_apppath = work.string();
  host::gs_commname = "示范商贸有限公司";
  if (database && host::connect_database() != 0) {
    std::cerr << "no database: " << host::sqlca.SQLErrText << "\n";
    return {};
  }
  return work;
}

// The frame with its sheet, the ledger of `rows` rows in its control dw_ledger.
inline pb::DataWindow& ledger_sheet(int rows) {
  pb::Window* sheet = host::open_frame("w_sales", "销售台账")->getactivesheet();
  auto* ledger = sheet->create_control<pb::DataWindow>("dw_ledger");
  ledger->set_dataobject("d_sales_ledger");
  ledger->title = "销售台账";
  ledger->tag = "销售台账";
  ledger->importstring(example::ledger(rows));
  return *ledger;
}

}  // namespace example
