// A host program in C++ built against the installed printer library: opens the print preview on a report
// of its own, with the scripted run time playing the person, and checks what a person would see.
//   preview_host <folder of the host's report definitions> <the data folder the libraries should use>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "host/globals.h"
#include "host_check.h"
#include "host/w_main.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/data_directory.h"
#include "runtime/dw/definition.h"
#include "runtime/scripted_ui.h"

namespace {

bool inside(const std::string& file, const std::filesystem::path& folder) {
  const auto f = std::filesystem::weakly_canonical(file).string();
  const auto d = std::filesystem::weakly_canonical(folder).string() + "/";
  return f.compare(0, d.size(), d) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: preview_host <report folder> <data folder>\n";
    return 2;
  }
  const std::string reports = argv[1];
  const std::filesystem::path data = argv[2];

  auto ui = std::make_shared<pb::ScriptedUi>();
  pb::reset_application(ui);
  pb::dw::add_search_directory(reports);
  host::gs_apppath = reports;
  ui->keep_open("w_print_preview");

  pb::Window* sheet = host::open_frame("w_items", "商品")->getactivesheet();
  auto* items = sheet->create_control<pb::DataWindow>("dw_items");
  items->set_dataobject("d_items");
  items->title = "商品清单";
  items->importstring("1\t铅笔\t2.5\n2\t橡皮\t1\n3\t尺子\t3.2\n");

  pb::Ref<printer::w_print_preview> w;
  pb::app().step([&] { w = pb::open_with_parm<printer::w_print_preview>(pb::Value(*items)); });
  expect(w.valid(), "the preview window opens");
  if (w.valid()) {
    expect(w->st_page->text == "第1页（共1页）", "the page indicator", w->st_page->text);
    // The print page is the library's own DataWindow object, holding the host's report.
    pb::Ref<pb::DataWindowChild> rpt;
    expect(w->dw_temp->dataobject() == "dw_general_print", "the print page object", w->dw_temp->dataobject());
    expect(w->dw_temp->getchild("rpt", rpt) == 1 && rpt->rowcount() == 3, "the report nested in the print page");
    expect(w->dw_temp->describe("title_main.text") == "商品清单", "the print page's title",
           w->dw_temp->describe("title_main.text"));
    // Both from the installed data folder, not from a source tree.
    expect(inside(pb::dw::library_directory() + "/dw_general_print.json", data / "datawindows"),
           "the DataWindow objects of the data folder", pb::dw::library_directory());
    const std::string picture = w->cb_savemodel->picture_file();
    expect(!picture.empty() && inside(picture, data / "bmp"), "the button picture of the data folder", picture);
    pb::close(*w);
  }
  expect(ui->all_answered(), "nothing left unanswered", ui->pending());
  for (const auto& e : pb::app().errors()) expect(false, "a script failed", e);
  pb::reset_application();

  if (failures == 0) std::cout << "preview host: the preview opened on the installed library\n";
  return failures == 0 ? 0 : 1;
}
