// The report areas' events and the column right-click.
#include <memory>

#include "preview/column_walk.h"
#include "preview/controls/m_print_popmenu.h"
#include "preview/controls/scripts.h"
#include "runtime/application.h"
#include "runtime/args.h"
#include "runtime/builtins.h"

namespace printer::controls {
namespace {

void rbuttondown(w_print_preview& w, const pb::Args& args) {
  if (!w.cbx_preview->enabled) return;
  const pb::DwObject& dwo = *pb::object_arg<pb::DwObject>(args, 3, "dwo");
  const bool on_column = !dwo.name.empty() && (dwo.type == "column" || dwo.type == "compute");
  const bool lb_columnsetenabled = !on_column;

  // The column walk, stopped at the clicked object when it is a detail-band column.
  std::string ls_columnname;
  walk_objects(*w.dw_print, [&](const std::string& name) {
    ls_columnname = name;
    const std::string type = w.dw_print->describe(name + ".type");
    const std::string band = w.dw_print->describe(name + ".band");
    return !((type == "column" || type == "compute") && band == "detail" && name != "asd" && dwo.name == name);
  });
  // A column or computed field of another band is the object the entries act on all the same.
  if (on_column) ls_columnname = dwo.name;

  // The menu lives until its popup, and the entry chosen there, have run.
  auto lm_popmenu = std::make_unique<m_print_popmenu>();
  lm_popmenu->parentwindow_ = &w;
  if (lb_columnsetenabled) {
    auto& entries = lm_popmenu->item.at(0)->item;
    for (std::size_t li_loop = 1; li_loop + 2 <= entries.size(); ++li_loop) entries[li_loop - 1]->enabled = false;
  }
  lm_popmenu->call_function("mf_setdw", {pb::Value(w.dw_print), pb::Value(ls_columnname)});
  pb::Ui& ui = pb::app().ui();
  lm_popmenu->m_printset->popmenu(ui.pointer_x(w), ui.pointer_y(w));
}

}  // namespace

void install_report_scripts(w_print_preview& w) {
  w.dw_temp->on_event("doubleclicked", pb::PowerObject::Script([](const pb::Args&) { return 0L; }));
  w.dw_print->on_event("ue_keyup", [&w] { w.dw_print->modify("datawindow.Selected=''"); });
  w.dw_print->on_event("scrollvertical", [&w] { w.post_event("ue_setpage"); });
  // The print page's pages turn by its scroll bar, the wheel and the page keys too: the indicator counts
  // them as its footer does.
  w.dw_temp->on_event("scrollvertical", [&w] { w.post_event("ue_setpage"); });
  w.dw_print->on_event("rbuttondown", pb::PowerObject::Script([&w](const pb::Args& a) {
                         rbuttondown(w, a);
                         return 0L;
                       }));
}

}  // namespace printer::controls
