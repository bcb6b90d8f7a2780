// The printing side of bench/compare_libreoffice.sh: the sample sales ledger's rows written as files, and
// printed from such a file as the preview prints them (the print page around the ledger, titled and dated)
// to a PDF file.
//
//   ledger_pdf rows <count> <rows.tsv> <rows.csv>   the rows, TAB-separated as importstring takes them, and
//                                                    as a CSV file under a line of column titles
//   ledger_pdf print <rows.tsv> <out.pdf>            prints the rows of the file; says the pages printed
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "examples/preview/ledger.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/quote.h"
#include "runtime/print/pdf_page_printer.h"
#include "runtime/scripted_ui.h"

namespace {

int write_rows(long count, const char* tsv_path, const char* csv_path) {
  const std::string tsv = example::ledger(static_cast<int>(count));
  std::ofstream tsv_file(tsv_path, std::ios::binary);
  tsv_file << tsv;
  // The same rows with commas (no field of the ledger holds a comma or a quote), under the report's titles.
  std::ofstream csv_file(csv_path, std::ios::binary);
  csv_file << "单号,日期,客户,商品,数量,金额\n";
  std::string line;
  std::istringstream in(tsv);
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == '\t') c = ',';
    csv_file << line << '\n';
  }
  return tsv_file.flush() && csv_file.flush() ? 0 : 1;
}

int print_rows(const char* tsv_path, const char* pdf_path) {
  std::ifstream in(tsv_path, std::ios::binary);
  if (!in) {
    std::cerr << "ledger_pdf: cannot read " << tsv_path << "\n";
    return 1;
  }
  std::string rows((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pb::reset_application(std::make_shared<pb::ScriptedUi>());
  pb::dw::add_search_directory(std::string(PRINTING_SOURCE_DIR) + "/examples/preview");
  pb::print::install();
  pb::DataStore page;
  pb::Ref<pb::DataWindowChild> rpt;
  if (page.set_dataobject("dw_general_print") != 1 || !page.modify("rpt.dataobject='d_sales_ledger'").empty() ||
      page.getchild("rpt", rpt) != 1) {
    std::cerr << "ledger_pdf: the print page did not load\n";
    return 1;
  }
  if (rpt->importstring(rows) < 0) {
    std::cerr << "ledger_pdf: the rows did not import\n";
    return 1;
  }
  rows = std::string();
  page.modify("title_main.text='销售台账' title_sub.text='示范商贸有限公司' "
              "current_date.text='打印日期：2024年5月7日' datawindow.print.filename=" +
              pb::quote(pdf_path));
  if (page.print() != 1) {
    std::cerr << "ledger_pdf: " << page.last_error() << "\n";
    return 1;
  }
  std::cout << page.page_count() << " pages\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "rows" && argc == 5) return write_rows(std::atol(argv[2]), argv[3], argv[4]);
  if (command == "print" && argc == 4) return print_rows(argv[2], argv[3]);
  std::cerr << "usage: ledger_pdf rows <count> <rows.tsv> <rows.csv> | ledger_pdf print <rows.tsv> <out.pdf>\n";
  return 2;
}
