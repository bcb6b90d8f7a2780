// The ruler button: both report areas' rulers on and off, its picture following.
#include "preview/controls/scripts.h"
#include "runtime/builtins.h"

namespace printer::controls {
namespace {

constexpr const char* kShowRulers = "bmp\\cb_rule.bmp";
constexpr const char* kHideRulers = "bmp\\cb_hideruler.bmp";

bool rulers_shown(pb::DataWindow& dw) { return pb::lower(dw.describe("datawindow.print.preview.rulers")) == "yes"; }

void toggle_rulers(pb::DataWindow& dw) {
  dw.modify(rulers_shown(dw) ? "datawindow.print.preview.rulers=no" : "datawindow.print.preview.rulers=yes");
}

}  // namespace

void install_ruler_scripts(w_print_preview& w) {
  host::uo_button& b = *w.cb_rule;
  b.on_event("clicked", [&w, &b] {
    toggle_rulers(*w.dw_print);
    toggle_rulers(*w.dw_temp);
    b.set_picturename(b.picturename() == kShowRulers ? kHideRulers : kShowRulers);
  });

  // The pressed look is the picture whose name carries "1" before its extension. A press adds the "1"
  // once, a release takes away only a "1" that is there: the release that ends a double click comes
  // without a press and must leave the name alone.
  b.on_event("ue_lbuttondown", pb::PowerObject::Script([&b](const pb::Args&) {
               const std::string ls_picturename = b.picturename();
               const long p = pb::pos(ls_picturename, ".");
               if (p < 1) return 0L;
               const std::string ls_tmp = pb::left(ls_picturename, p - 1);
               if (pb::right(ls_tmp, 1) != "1") b.set_picturename(ls_tmp + "1.bmp");
               return 0L;
             }));
  b.on_event("ue_lbuttonup", pb::PowerObject::Script([&b](const pb::Args&) {
               const std::string ls_picturename = b.picturename();
               const long p = pb::pos(ls_picturename, ".");
               if (p < 2 || pb::mid(ls_picturename, p - 1, 1) != "1") return 0L;
               b.set_picturename(pb::left(ls_picturename, p - 2) + ".bmp");
               return 0L;
             }));

  b.on_event("doubleclicked", [&w] {
    if (rulers_shown(*w.dw_print)) pb::messagebox("提示", "已经打开标尺！");
    else pb::messagebox("提示", "已经隐藏标尺！");
  });
}

}  // namespace printer::controls
