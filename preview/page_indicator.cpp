// The zoom reset of the start-up and the page indicator.
#include "preview/w_print_preview.h"
#include "runtime/builtins.h"

namespace printer {

// Both DataWindows get the same zoom and the box shows it, so switching between them keeps the
// scale. The enabling loop leaves out cb_modelmanage and cb_savemodel.
void w_print_preview::ue_scale() {
  dw_print->modify("datawindow.print.preview.zoom='100'");
  dw_temp->modify("datawindow.print.preview.zoom='100'");
  sle_scale->text = "100";
  dw_print->visible = true;
  for (pb::WindowObject* c : std::initializer_list<pb::WindowObject*>{pb_first, pb_prior, pb_next, pb_last, cb_close,
                                                                      cb_option, cb_print, cb_rule, sle_scale})
    c->enabled = true;
}

// A pagecount() that is 0 or not a number skips the row lookup, and the label then reads 第0页（共0页）.
void w_print_preview::ue_setpage() {
  pb::DataWindow& d = cbx_preview->checked ? *dw_temp : *dw_print;
  long ll_pagecount = 0;
  long ll_currentpagerow = 0;
  long ll_currentpagecount = 0;
  std::string ls_tmp = d.describe("evaluate('pagecount()',1)");
  if (pb::isnumber(ls_tmp)) ll_pagecount = static_cast<long>(pb::to_long_value(ls_tmp));
  if (ll_pagecount > 0) {
    ls_tmp = d.describe("Datawindow.FirstRowOnPage");
    if (pb::isnumber(ls_tmp)) {
      ll_currentpagerow = static_cast<long>(pb::to_long_value(ls_tmp));
      // The first row of the page becomes the current row, so this routine moves the row as well
      // as the label. page() is then evaluated at that row.
      d.setrow(ll_currentpagerow);
      ll_currentpagecount = static_cast<long>(
          pb::to_long_value(d.describe("Evaluate('page()'," + pb::number_string(ll_currentpagerow) + ")")));
    }
  }
  st_page->text =
      "第" + pb::number_string(ll_currentpagecount) + "页（共" + pb::number_string(ll_pagecount) + "页）";
}

}  // namespace printer
