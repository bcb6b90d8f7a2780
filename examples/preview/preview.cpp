// The preview window at work: the host opens it on a sales ledger of a few hundred rows, a person
// looks at the print page, and the print page is printed to a PDF print file and, only when the example
// is run with --default-printer, to the machine's default printer (a CUPS queue) too. Then the person
// zooms, pages, gives a column a bigger font from the column menu and exports the ledger to an Excel and
// a Word file.
//   preview [--default-printer]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "examples/preview/sample_host.h"
#include "host/dw_export.h"
#include "host/globals.h"
#include "host/user_log.h"
#include "host/w_set_print_font.h"
#include "host/w_main.h"
#include "preview/controls/m_print_popmenu.h"
#include "preview/w_print_preview.h"
#include "printsetup/w_printer.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/person.h"
#include "runtime/dw/print.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"

namespace {


void show(const std::string& heading, const std::string& text) {
  std::cout << "---- " << heading << "\n" << text << "\n";
}

std::string zooms(printer::w_print_preview& w) {
  return "box " + w.sle_scale->text + ", report " + w.dw_print->describe("datawindow.print.preview.zoom") +
         "%, print page " + w.dw_temp->describe("datawindow.print.preview.zoom") + "%";
}

std::string font(printer::w_print_preview& w, const std::string& column) {
  return w.dw_print->describe(column + ".font.face") + " " + w.dw_print->describe(column + ".font.height") +
         " weight " + w.dw_print->describe(column + ".font.weight");
}

// A right click on a report column and a choice in the column menu.
void choose(pb::ScriptedUi& ui, printer::w_print_preview& w, const std::string& column,
            pb::MenuItem* printer::m_print_popmenu::m_printset_item::*entry) {
  ui.on_popup([entry](pb::Menu& menu, pb::MenuItem&) {
    (dynamic_cast<printer::m_print_popmenu&>(menu).m_printset->*entry)->choose();
  });
  pb::dw::person::right_click(*w.dw_print, column);
}

// The first line of a file that holds `needle`.
std::string line_with(const std::filesystem::path& file, const std::string& needle) {
  std::ifstream f(file);
  for (std::string line; std::getline(f, line);)
    if (line.find(needle) != std::string::npos) return line;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string usage = "usage: preview [--default-printer]\n";
  bool to_default_printer = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--default-printer") {
      std::cerr << usage;
      return 2;
    }
    to_default_printer = true;
  }
  auto ui = std::make_shared<pb::ScriptedUi>();
  pb::reset_application(ui);
  const fs::path work = example::start_host("printing_preview_example", false);
  ui->keep_open("w_print_preview");

  // The host: a sheet with the ledger in a DataWindow control.
  pb::DataWindow* ledger_dw = &example::ledger_sheet(300);
  std::cout << "host report: " << ledger_dw->rowcount() << " rows of " << ledger_dw->dataobject() << "\n";

  pb::Ref<printer::w_print_preview> w;
  pb::app().step([&] { w = pb::open_with_parm<printer::w_print_preview>(pb::Value(*ledger_dw)); });
  if (!w.valid()) {
    std::cerr << "the preview window did not open\n";
    return 1;
  }
  std::cout << "preview open: " << w->st_page->text << ", zoom " << w->sle_scale->text << "%\n";

  // A person ticks the preview box: the print page takes the report's place.
  pb::app().step([&] {
    w->cbx_preview->checked = true;
    w->trigger_event("ue_preview");
    w->trigger_event("ue_setpage");
  });
  show("print page, first page, " + w->st_page->text, w->dw_temp->render_page(1));

  // Printing the print page: to the machine's default printer when asked, then to a PDF print file.
  int rc = 1;
  if (!to_default_printer) {
    std::cout << "print to the default printer: not asked (run preview --default-printer, or ./project.sh "
                 "examples --default-printer, to print the ledger there too)\n";
  } else if (const std::string printer = pb::app().printers().default_printer(); printer.empty()) {
    std::cout << "print: this machine has no default printer (" << pb::app().printers().no_default_reason()
              << "), so nothing went to a printer\n";
  } else {
    const std::string queue = printer.substr(0, printer.find('\t'));
    // A queue that does not take the job has print() tell the person why; this person reads it and goes on.
    ui->on_unexpected = [](const std::string& shown) { std::cout << "the person is told: " << shown << "\n"; };
    const int sent = w->dw_temp->print();
    ui->on_unexpected = nullptr;
    std::cout << "print to the default printer \"" << queue << "\": "
              << (sent == 1 ? "the queue took the job \"" + pb::dw::job_title(w->dw_temp->definition()) + "\""
                            : "not printed (" + w->dw_temp->last_error() + ")")
              << "\n";
  }
  fs::path file = work / "ledger.pdf";
  fs::remove(file);
  w->dw_temp->modify("datawindow.print.filename=" + pb::quote(file.string()));
  rc = w->dw_temp->print();
  if (rc == 1)
    std::cout << "print to the print file " << file.string() << ": " << w->dw_temp->page_count()
              << " PDF pages, " << fs::file_size(file) << " bytes (pdftoppm -png -r 60 " << file.string()
              << " page shows them)\n";
  else
    std::cout << "print to the print file " << file.string() << " failed: " << w->dw_temp->last_error() << "\n";
  w->dw_temp->modify("datawindow.print.filename=''");

  // Back to the report; zoom by typing and with the spin bar.
  pb::person::click(*w->cbx_preview);
  std::cout << "preview box unticked: the report again, " << w->st_page->text << "\n";
  pb::person::type(*w->sle_scale, "150");
  std::cout << "typed zoom 150: " << zooms(*w) << "\n";
  pb::person::line_down(*w->vsb_scale);
  pb::person::line_down(*w->vsb_scale);
  std::cout << "spin bar down twice: " << zooms(*w) << "\n";

  // Paging.
  pb::person::click(*w->pb_next);
  std::cout << "next page: " << w->st_page->text << "\n";
  pb::person::click(*w->pb_last);
  std::cout << "last page: " << w->st_page->text << "\n";
  pb::person::click(*w->pb_first);
  std::cout << "first page: " << w->st_page->text << "\n";

  // Print setup: landscape, A4 and pages 2 to 3, confirmed; the print page takes the settings over.
  ui->on_modal("w_printer", [](pb::Window& dialog) {
    auto& d = dynamic_cast<printsetup::w_printer&>(dialog);
    auto& page = *d.tab_print->tabpage_printer;
    pb::person::click(*page.rb_l);
    for (int i = 1; i <= page.ddlb_papersize->totalitems(); ++i)
      if (page.ddlb_papersize->item(i).rfind("A4 210", 0) == 0) pb::person::choose(*page.ddlb_papersize, i);
    pb::person::click(*page.rb_range);
    pb::person::type(*page.sle_range, "2-3");
    std::cout << "print setup: " << page.rb_l->text << ", " << page.ddlb_papersize->text << ", 页码 "
              << page.sle_range->text << "\n";
    pb::person::click(*d.cb_ok);
  });
  pb::person::click(*w->cb_option);
  std::cout << "report now: orientation " << w->dw_print->describe("datawindow.print.orientation") << ", paper "
            << w->dw_print->describe("datawindow.print.paper.size") << ", range "
            << w->dw_print->describe("datawindow.print.page.range") << "; user log: "
            << host::user_log().back().action << " " << host::user_log().back().detail << "\n";
  pb::person::click(*w->cbx_preview);
  show("print page after print setup, " + w->st_page->text, w->dw_temp->render_page(1));
  pb::person::click(*w->cbx_preview);

  // A bigger, bold font for the customer column through the column menu and the host's font dialog.
  std::cout << "customer column font: " << font(*w, "customer") << "\n";
  ui->on_modal("w_set_print_font", [](pb::Window& dialog) {
    auto& d = dynamic_cast<host::w_set_print_font&>(dialog);
    d.font().height = 12;
    d.font().weight = 700;
    d.apply();
  });
  choose(*ui, *w, "customer", &printer::m_print_popmenu::m_printset_item::m_font_set);
  std::cout << "after 字体设置: " << font(*w, "customer") << "\n";

  // Exports of the current view (the print page, whose rows are the ledger's) to both kinds of file.
  bool exported = true;
  for (const char* name : {"ledger.xls", "ledger.doc"}) {
    fs::path out = work / name;
    fs::remove(out);
    ui->answer_save_file(1, out.string(), name);
    if (std::string(name).ends_with(".doc")) ui->answer_message(2);  // not opened now
    ui->answer_message(1, "数据导出成功！");
    choose(*ui, *w, "customer", &printer::m_print_popmenu::m_printset_item::m_dataexport);
    const host::ExportCall& call = host::export_calls().back();
    exported = exported && call.result == 1 && fs::exists(out);
    std::cout << "数据导出 to " << out.string() << ": " << call.rows << " rows, " << fs::file_size(out) << " bytes, "
              << ui->messages.back().text << "\n";
  }
  std::cout << "  a row of the sheet: " << line_with(work / "ledger.xls", "东方纺织厂") << "\n";
  std::cout << "  the Word file begins: " << line_with(work / "ledger.doc", "rtf1") << "\n";

  pb::app().step([&] { pb::close(*w); });
  return rc == 1 && exported && ui->all_answered() && pb::app().errors().empty() ? 0 : 1;
}
