// The printing side of bench/compare_libreoffice.sh: the sample sales ledger's rows written as files, and
// printed from such a file as the preview prints them (the print page around the ledger, titled and dated)
// to a PDF file.
//
//   ledger_pdf rows <count> <rows.tsv> <rows.csv>   the rows, TAB-separated as importstring takes them, and
//                                                    as a CSV file under a line of column titles
//   ledger_pdf print <rows.tsv> <out.pdf>            prints the rows of the file, read a block at a time; says
//                                                    the pages printed
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// Imports the file's rows a block of whole lines at a time, as a host that streams its rows in would: the
// process holds the rows, never the whole file beside them.
bool import_file(const char* path, pb::DataWindowBase& report) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string block, rest;
  std::vector<char> buffer(4 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    block = rest;
    block.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    const std::size_t end = in ? block.rfind('\n') : block.size() - 1;
    if (end == std::string::npos) {
      rest = block;
      continue;
    }
    rest = block.substr(end + 1);
    block.resize(end + 1);
    if (report.importstring(block) < 0) return false;
  }
  return rest.empty();
}

int print_rows(const char* tsv_path, const char* pdf_path) {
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
  if (!import_file(tsv_path, *rpt)) {
    std::cerr << "ledger_pdf: the rows of " << tsv_path << " did not import\n";
    return 1;
  }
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
