// The page buttons and the preview box.
#include "preview/controls/scripts.h"

namespace printer::controls {
namespace {

// The display the page buttons move and the page indicator counts.
pb::DataWindow& shown_pages(w_print_preview& w) { return w.cbx_preview->checked ? *w.dw_temp : *w.dw_print; }

}  // namespace

void install_page_scripts(w_print_preview& w) {
  w.pb_first->on_event("clicked", [&w] {
    shown_pages(w).scrolltorow(1);
    w.trigger_event("ue_setpage");
  });
  w.pb_prior->on_event("clicked", [&w] {
    shown_pages(w).scrollpriorpage();
    w.post_event("ue_setpage");
  });
  w.pb_next->on_event("clicked", [&w] {
    shown_pages(w).scrollnextpage();
    w.trigger_event("ue_setpage");
  });
  w.pb_last->on_event("clicked", [&w] {
    // The report's row count, also on the print page, whose nested report holds the same rows.
    shown_pages(w).scrolltorow(w.dw_print->rowcount());
    w.trigger_event("ue_setpage");
  });

  w.cbx_preview->on_event("clicked", [&w] {
    if (w.cbx_preview->checked && w.dw_print->visible) {
      w.trigger_event("ue_preview");
      w.trigger_event("ue_setpage");
      w.dw_print->visible = false;
      w.dw_temp->visible = true;
    } else {
      w.dw_print->visible = true;
      w.dw_temp->visible = false;
      // The indicator follows the display the page buttons now move.
      w.trigger_event("ue_setpage");
    }
  });
}

}  // namespace printer::controls
