// The print page: its refresh from the report, the print-date stamp and the title dialog.
#include "host/globals.h"
#include "host/w_set_print_title.h"
#include "preview/print_page.h"
#include "preview/redraw.h"
#include "preview/w_print_preview.h"
#include "runtime/builtins.h"
#include "runtime/guards.h"

namespace printer {

// Letter case is ignored, and the processing is asked only when the prefix does not match.
bool printed_alone(const pb::DataWindowBase& report) {
  return pb::lower(pb::left(report.dataobject(), 8)) == "d_report" || report.describe("DataWindow.Processing") == "0";
}

void w_print_preview::ue_refreshdata() {
  pb::RedrawOff<pb::Window> window_redraw(*this);
  pb::PointerGuard pointer(pb::kPointerHourGlass);

  // Commits an edit still open in a field, so that the rows copied below include it.
  dw_print->accepttext();
  dw_temp->reset();
  // The nested report takes the DataObject of dw_print, so the copied rows find the same columns.
  // The child is fetched only after this change.
  dw_temp->modify("rpt.dataobject=" + pb::quote(dw_print->dataobject()));
  pb::Ref<pb::DataWindowChild> ldwc_child;
  dw_temp->getchild("rpt", ldwc_child);
  // A print page whose nested report cannot be reached still gets its titles and date.
  if (pb::DataWindowChild* child = ldwc_child.get()) {
    child->settransobject(host::sqlca);
    // The blank row gives an empty report one row to show. Copied rows go in before it: in an
    // empty child, three rows push it to row 4, the last, which deleterow then removes.
    child->insertrow(0);
    if (dw_print->rowcount() > 0) {
      dw_print->rowscopy(1, dw_print->rowcount(), pb::DwBuffer::Primary, *child, 1, pb::DwBuffer::Primary);
      child->deleterow(child->rowcount());
    }
    // The host's source, or the window's own copy when the host's object has gone.
    pb::DataWindowBase* source = dw_print;
    // A DataWindow host never falls through to ds_data; if dw_data has gone, dw_print itself stays
    // the source.
    if (my_object.valid() && my_object->type_of() == pb::ObjectType::DataWindow) {
      if (dw_data.valid()) source = dw_data.get();
    } else if (ds_data.valid()) {
      source = ds_data.get();
    }
    hide_source_columns(*source, *child);
  }

  if (dw_print->title) dw_temp->modify("title_main.Text=" + pb::quote(*dw_print->title));
  std::string ls_subtitle = pb::trim(dw_temp->describe("title_sub.Text"));
  if (ls_subtitle == "副标题") dw_temp->modify("title_sub.Text=" + pb::quote(host::gs_commname));
  stamp_print_date();
}

void w_print_preview::stamp_print_date() {
  std::string ls_date = dw_temp->describe("current_date.Text");
  // Only the untouched placeholder is stamped, so a second call finds other text and adds no
  // second date.
  if (ls_date == "打印日期")
    dw_temp->modify("current_date.Text=" + pb::quote(ls_date + "：" + pb::date_string(pb::today(), "YYYY年M月D日")));
}

void w_print_preview::ue_set_print_title() {
  trigger_event("ue_refreshdata");
  dw_temp->visible = true;
  dw_print->visible = false;
  host::struc_print_title lstruc_data;
  // The structure lives in this call and is passed by address, so the dialog must be done with it
  // before the event returns.
  lstruc_data.ldw_print = pb::Ref<pb::DataWindow>(dw_print);
  lstruc_data.ldw_temp = pb::Ref<pb::DataWindow>(dw_temp);
  lstruc_data.ls_title = dw_print->title;
  pb::open_with_parm<host::w_set_print_title>(pb::Value(&lstruc_data));
  dw_print->visible = true;
  dw_temp->visible = false;
}

}  // namespace printer
