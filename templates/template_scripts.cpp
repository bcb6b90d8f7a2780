// The template buttons of the preview window: saving the shown layout as a template, and the host's
// template manager.
#include <optional>
#include <string>

#include "host/globals.h"
#include "host/w_modelname.h"
#include "host/w_print_model.h"
#include "host/w_savemodelchoose.h"
#include "preview/w_print_preview.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "templates/template_store.h"

namespace printer {
namespace {

// A name from the host's name dialog and the next free number for it. False when the person gave no
// name, or when the number could not be found (then the person is told, since saving under a guessed
// number could write over another template).
bool name_new_template(w_print_preview& w, std::string& ls_reportname) {
  pb::open<host::w_modelname>();
  ls_reportname = pb::app().message().stringparm;
  if (ls_reportname.empty() || ls_reportname == "error") return false;
  // The number is read in the transaction that writes the template, holding the write lock: another
  // writer cannot take the same number meanwhile.
  std::optional<int> next;
  if (host::sqlca.begin_write() == 0) next = templates::next_template_number(host::sqlca, w.ii_report_id);
  if (!next) {
    host::sqlca.rollback_after_failure();
    pb::messagebox("警告信息", "保存失败！");
    return false;
  }
  w.ii_report_num = *next;
  return true;
}

void save_clicked(w_print_preview& w) {
  // The next-number query begins the transaction that ue_savemordal ends.
  const templates::OwnTransaction own(host::sqlca);
  const int li_previous = w.ii_report_num;
  std::string ls_reportname;
  if (w.ii_report_num == 0) {
    if (!name_new_template(w, ls_reportname)) return;
  } else {
    pb::open<host::w_savemodelchoose>();
    const std::string ls_return = pb::app().message().stringparm;
    if (ls_return == "saveas") {
      if (!name_new_template(w, ls_reportname)) return;
    } else if (ls_return != "overriding") {
      return;
    }
  }
  templates::begin_save(w.object_id());
  w.trigger_event("ue_savemordal",
                  {w.ii_report_id, w.ii_report_num, ls_reportname, pb::Value(*w.dw_print), pb::Value(*w.dw_temp)});
  // The window keeps only the number of a template that is really stored.
  if (!templates::save_committed(w.object_id())) w.ii_report_num = li_previous;
}

}  // namespace

void w_print_preview::install_template_scripts() {
  cb_savemodel->on_event("clicked", [this] { save_clicked(*this); });
  cb_modelmanage->on_event("clicked",
                           [this] { pb::open_with_parm<host::w_print_model>(pb::Value(dw_print->dataobject())); });
}

}  // namespace printer
