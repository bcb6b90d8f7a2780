/*
 * Edits a copy of a font and hands it back in a new structure. The open event copies the font from
 * the message into font_ and shows it in the controls; OK writes the controls back into font_ and
 * calls apply(). A direct call of apply() skips the controls and returns font_ as it stands.
 */
#include "host/w_set_print_font.h"

#include <algorithm>
#include <memory>

#include "host/dialog_controls.h"
#include "host/recent_records.h"
#include "runtime/builtins.h"

#include "runtime/application.h"

namespace host {

w_set_print_font::w_set_print_font() : pb::Window("w_set_print_font") {
  title = "字体设置";
  windowtype = pb::WindowType::Response;
  width = 1500;
  height = 760;
  on_event("open", [this] {
    // When the message holds no struc_data_font the cast gives null, and font_ keeps its defaults:
    // no face, height 0, weight 0.
    if (auto* s = dynamic_cast<struc_data_font*>(pb::app().message().powerobjectparm.get())) font_ = s->values();
    keep_recent(openings(), font_);
    sle_face->text = font_.facename;
    sle_size->text = std::to_string(font_.height);
    // A weight from 700 up counts as bold: 900 ticks the box, 600 does not. take_controls() uses
    // the same limit, so an untouched box leaves the weight alone.
    cbx_bold->checked = font_.weight >= 700;
    cbx_italic->checked = font_.italic;
    cbx_underline->checked = font_.underline;
    cbx_strikeout->checked = font_.strikeout;
  });
}

void w_set_print_font::create() {
  dialog_control<pb::StaticText>(*this, "st_face", 60, 70, 250, 72, "字体：");
  sle_face = dialog_control<pb::SingleLineEdit>(*this, "sle_face", 320, 56, 1000, 92);
  dialog_control<pb::StaticText>(*this, "st_size", 60, 200, 250, 72, "字号：");
  sle_size = dialog_control<pb::SingleLineEdit>(*this, "sle_size", 320, 186, 300, 92);
  // Three characters are enough for 999, the largest size take_controls() accepts.
  sle_size->limit = 3;
  cbx_bold = dialog_control<pb::CheckBox>(*this, "cbx_bold", 60, 320, 300, 80, "粗体");
  cbx_italic = dialog_control<pb::CheckBox>(*this, "cbx_italic", 380, 320, 300, 80, "斜体");
  cbx_underline = dialog_control<pb::CheckBox>(*this, "cbx_underline", 700, 320, 300, 80, "下划线");
  cbx_strikeout = dialog_control<pb::CheckBox>(*this, "cbx_strikeout", 1020, 320, 300, 80, "删除线");
  cb_ok = dialog_button(*this, "cb_ok", 620, 480, "确定", [this] {
    // Has to come before apply(), which sends font_ back and closes the dialog.
    take_controls();
    apply();
  });
  cb_cancel = dialog_button(*this, "cb_cancel", 990, 480, "取消", [this] { cancel(); });
  cb_ok->default_ = true;
  cb_cancel->cancel = true;
  control = {sle_face, sle_size, cbx_bold, cbx_italic, cbx_underline, cbx_strikeout, cb_ok, cb_cancel};
}

void w_set_print_font::take_controls() {
  font_.facename = pb::trim(sle_face->text);
  const std::string size = pb::trim(sle_size->text);
  // Text that is not a number leaves the old height. A number is held to 1 to 999, so "0" becomes
  // 1; the bounds also keep the value within 16 bits.
  if (pb::isnumber(size)) font_.height = static_cast<std::int16_t>(std::clamp(static_cast<int>(pb::integer(size)), 1, 999));
  // The weight changes only when the person changed boldness.
  if (cbx_bold->checked != (font_.weight >= 700)) font_.weight = cbx_bold->checked ? 700 : 400;
  font_.italic = cbx_italic->checked;
  font_.underline = cbx_underline->checked;
  font_.strikeout = cbx_strikeout->checked;
}

void w_set_print_font::apply() { close_with(true); }

void w_set_print_font::cancel() { close_with(false); }

void w_set_print_font::close_with(bool ifapply) {
  // The answer is a fresh structure, so the one the opener passed in keeps its values. Cancel
  // returns font_ too, and ifapply tells the two apart.
  auto answer = std::make_shared<struc_data_font>(font_);
  answer->ifapply = ifapply;
  pb::closewithreturn(*this, std::move(answer));
}

std::vector<data_font_values>& w_set_print_font::openings() {
  static std::vector<data_font_values> list;
  return list;
}

}  // namespace host
