// Report templates at work: a person changes the layout of a sales ledger in the preview window and
// saves it as a template in the application's database; the report is opened again, and the template,
// picked in the host's template manager, brings the layout back.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "examples/preview/sample_host.h"
#include "host/globals.h"
#include "host/w_main.h"
#include "host/w_modelname.h"
#include "host/w_print_model.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/dw/definition.h"
#include "runtime/person.h"
#include "runtime/scripted_ui.h"

namespace {


// The first lines of the print page's first page.
void show_page(const std::string& heading, printer::w_print_preview& w, int lines) {
  std::cout << "---- " << heading << ", " << w.st_page->text << "\n";
  std::istringstream page(w.dw_temp->render_page(1));
  std::string line;
  for (int i = 0; i < lines && std::getline(page, line); ++i) std::cout << line << "\n";
  std::cout << "   …\n";
}

void show_layout(const std::string& heading, const pb::DataWindow& report) {
  std::cout << "---- " << heading << ": orientation " << report.describe("datawindow.print.orientation")
            << ", bill_date visible " << report.describe("bill_date.visible") << ", customer width "
            << report.describe("customer.width") << ", goods font " << report.describe("goods.font.face") << "\n";
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  auto ui = std::make_shared<pb::ScriptedUi>();
  pb::reset_application(ui);
  pb::app().printers().set({{"柜台打印机", "HP LaserJet", "LPT1:"}}, "柜台打印机");
  const fs::path work = example::start_host("printing_templates_example", true);
  if (work.empty()) return 1;
  std::cout << "database: " << host::sqlca.Database << "\n";
  ui->keep_open("w_print_preview");

  pb::DataWindow* ledger_dw = &example::ledger_sheet(120);

  auto open_preview = [&] {
    pb::Ref<printer::w_print_preview> w;
    pb::app().step([&] { w = pb::open_with_parm<printer::w_print_preview>(pb::Value(*ledger_dw)); });
    return w;
  };

  // A person lays the report out: landscape, no date column, a wider customer column, the goods in bold
  // type, and titles of their own.
  auto w = open_preview();
  if (!w.valid()) return 1;
  pb::app().step([&] {
    w->dw_print->object("datawindow.print.orientation") = pb::Value(1);
    w->dw_print->modify(
        "bill_date.visible=0 customer.x=400 customer.width=1120 goods.x=1540 "
        "goods.font.face='黑体' goods.font.weight=700");
    w->dw_temp->modify("title_main.text='销售台账（横向）' title_sub.text='示范商贸有限公司 财务部'");
  });
  show_layout("changed layout", *w->dw_print);

  // Saved as a template: the host asks for a name, and the window says whether it was saved.
  ui->on_modal("w_modelname", [](pb::Window& d) { static_cast<host::w_modelname&>(d).ok("销售台账横向"); });
  ui->answer_message(1, "保存成功！");
  pb::person::click(*w->cb_savemodel);
  std::cout << "save: " << ui->messages.back().title << " \"" << ui->messages.back().text << "\", template number "
            << w->ii_report_num << "\n";
  pb::SqlRows rows;
  host::sqlca.query(
      "SELECT colname, colvisible, colx, colwidth FROM report_setting_column "
      "WHERE report_id = ? AND report_num = ? ORDER BY column_id",
      {w->ii_report_id, w->ii_report_num}, rows);
  host::sqlca.rollback();
  std::cout << "stored columns (x in layout units, width in pixels):";
  for (const auto& r : rows.rows)
    std::cout << " " << r[0].as_text().value_or("") << "(" << r[1].as_integer().value_or(0) << ", "
              << r[2].as_integer().value_or(0) << ", " << r[3].as_integer().value_or(0) << ")";
  std::cout << "\n";
  pb::app().step([&] { pb::close(*w); });

  // The report again, as designed; the person ticks the preview box, opens the template manager and
  // applies the template.
  auto again = open_preview();
  if (!again.valid()) return 1;
  show_layout("opened again", *again->dw_print);
  pb::app().step([&] {
    again->cbx_preview->checked = true;
    again->trigger_event("ue_preview");
    again->trigger_event("ue_setpage");
  });
  ui->on_modal("w_print_model", [](pb::Window& d) {
    auto& manager = static_cast<host::w_print_model&>(d);
    for (const auto& t : manager.templates())
      std::cout << "template manager for " << manager.report_object() << ": " << t.report_num << " \""
                << t.report_name.value_or("") << "\"\n";
    manager.apply(1, 1);
    manager.done();
  });
  pb::person::click(*again->cb_modelmanage);
  show_layout("template applied", *again->dw_print);
  show_page("print page after the template", *again, 8);

  pb::app().step([&] { pb::close(*again); });
  host::sqlca.disconnect();
  return ui->all_answered() && pb::app().errors().empty() ? 0 : 1;
}
