#pragma once
// What the printing tests share: the run time with the sample ledger and the test reports on the search
// path, the page printer installed, a folder of the test's own as the current directory, and the print page
// built around the ledger as the preview builds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "examples/preview/ledger_print_page.h"
#include "runtime/application.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/print/pdf_page_printer.h"
#include "runtime/scripted_ui.h"
#include "tests/cups/private_server.h"
#include "tests/print/print_failed.h"

namespace pb::printtest {

inline std::string source_dir() { return PRINTING_SOURCE_DIR; }

using printing::testing::expect_print_failed;

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<ScriptedUi>();
    reset_application(ui);
    app().set_image_root(source_dir());
    dw::clear_search_directories();
    dw::add_search_directory(source_dir() + "/examples/preview");
    print::install();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("print_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    app().change_directory(dir.string());
  }
  void TearDown() override {
    dw::set_page_printer(nullptr);
    dw::clear_search_directories();
    std::filesystem::remove_all(dir);
  }

  // The print page around the sample ledger with `rows` rows, titled and dated as the preview does it.
  static std::unique_ptr<DataStore> ledger_page(int rows) {
    auto ds = example::ledger_print_page(rows);
    EXPECT_TRUE(ds);
    return ds;
  }

  // Checks that a printed page shows every text of a report's page: its titles, headers, rows and footer.
  static void expect_shows(const std::string& printed, const DataWindowBase& report, long page) {
    const std::string shown = testcups::squeeze(printed);
    const dw::PageContent content = report.page_content(page);
    ASSERT_FALSE(content.blocks.empty()) << "page " << page;
    for (const auto& block : content.blocks)
      for (const auto& item : block.items)
        if (!testcups::squeeze(item.text).empty()) {
          EXPECT_NE(shown.find(testcups::squeeze(item.text)), std::string::npos)
              << "page " << page << " lacks " << item.object->name << " \"" << item.text << "\"";
        }
  }

  // "第n页-共m页": the print page's footer as a squeezed page text holds it.
  static std::string footer(long page, long pages) {
    return "第" + std::to_string(page) + "页-共" + std::to_string(pages) + "页";
  }

  // The print page's pages a printed document holds, in order, known by their footers.
  static std::vector<long> sheets_of(const testcups::PrintedPdf& pdf, long pages) {
    std::vector<long> sheets;
    for (const std::string& text : pdf.texts)
      for (long n = 1; n <= pages; ++n)
        if (testcups::squeeze(text).find(footer(n, pages)) != std::string::npos) sheets.push_back(n);
    return sheets;
  }

  std::filesystem::path dir;
  std::shared_ptr<ScriptedUi> ui;
};

}  // namespace pb::printtest
