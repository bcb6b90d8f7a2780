// The zoom box and its spin bar.
#include <algorithm>
#include <memory>

#include "preview/controls/scripts.h"
#include "runtime/builtins.h"

namespace printer::controls {
namespace {

constexpr double kMinZoom = 10;
constexpr double kMaxZoom = 400;

void set_zoom(pb::DataWindow& dw, const std::string& zoom) {
  dw.modify("datawindow.print.preview.zoom='" + zoom + "'");
}

// One arrow of the spin bar: a step within 10 to 400, then the box's value to both report areas.
void step_zoom(w_print_preview& w, int direction) {
  std::string ls_scale = pb::trim(w.sle_scale->text);
  if (!pb::isnumber(ls_scale)) return;
  const double value = pb::to_double_value(ls_scale);
  double stepped = value;
  if (direction < 0 && value > kMinZoom) stepped = value - 1;
  if (direction > 0 && value < kMaxZoom) stepped = value + 1;
  stepped = std::clamp(stepped, kMinZoom, kMaxZoom);
  if (stepped != value) {
    ls_scale = pb::number_string(stepped);
    w.sle_scale->text = ls_scale;
  }
  set_zoom(*w.dw_print, ls_scale);
  set_zoom(*w.dw_temp, ls_scale);
}

}  // namespace

void install_zoom_scripts(w_print_preview& w) {
  pb::SingleLineEdit& box = *w.sle_scale;
  // True while the focus warning is shown: a platform that gives the focus back to the box when the
  // warning closes runs getfocus again from inside it, and that focus must not warn once more, or the
  // warning would come back without end. Every other focus on a text that is no number is warned.
  auto warning = std::make_shared<bool>(false);

  box.on_event("ue_clicked", [&box] { box.selecttext(1, static_cast<int>(pb::len(box.text))); });

  box.on_event("getfocus", [&w, &box, warning] {
    const std::string ls_scale = pb::trim(box.text);
    if (!pb::isnumber(ls_scale)) {
      if (*warning) return;
      *warning = true;
      struct Shown {
        bool& flag;
        ~Shown() { flag = false; }
      } shown{*warning};
      pb::messagebox("提示信息", "当前内容非数字类型，请输入数字!");
      return;
    }
    w.is_zoom = ls_scale;
    box.trigger_event("ue_clicked");
  });

  box.on_event("modified", [&w, &box] {
    const std::string ls_scale = pb::trim(box.text);
    if (!pb::isnumber(ls_scale)) {
      pb::messagebox("提示信息", "当前内容非数字类型，请输入数字数据!");
      return;
    }
    const int zoom = pb::integer(ls_scale);
    if (zoom < kMinZoom || zoom > kMaxZoom) {
      box.text = w.is_zoom;
    } else {
      // Both report areas: the print page shows the zoom the box shows.
      set_zoom(*w.dw_print, ls_scale);
      set_zoom(*w.dw_temp, ls_scale);
    }
    // Enter ends the edit with the focus still in the box, and there it stays for the next zoom. As on a
    // return to the box, the zoom shown becomes the one an entry out of range goes back to, selected to be
    // typed over. Only an edit the focus left sends it on to the ruler button.
    if (w.focused() == &box) {
      w.is_zoom = pb::trim(box.text);
      box.trigger_event("ue_clicked");
      return;
    }
    w.cb_rule->setfocus();
  });

  w.vsb_scale->on_event("lineup", [&w] { step_zoom(w, +1); });
  w.vsb_scale->on_event("linedown", [&w] { step_zoom(w, -1); });
}

}  // namespace printer::controls
