/*
 * Builds the template-name dialog and closes it through ok(), which Cancel also uses with an empty
 * text. The opener therefore gets the same answer from Cancel as from OK on an empty edit.
 */
#include "host/w_modelname.h"

#include "host/dialog_controls.h"
#include "runtime/application.h"

namespace host {

w_modelname::w_modelname() : pb::Window("w_modelname") {
  title = "保存模板";
  windowtype = pb::WindowType::Response;
  width = 1400;
  height = 520;
  // Closed by its close box: no name.
  close_answer.clear();
  // Counted on the open event, so constructing the window does not raise the count.
  on_event("open", [] { ++openings(); });
}

void w_modelname::create() {
  dialog_control<pb::StaticText>(*this, "st_name", 60, 80, 330, 72, "模板名称：");
  sle_name = dialog_control<pb::SingleLineEdit>(*this, "sle_name", 400, 66, 900, 92);
  // The edit is read when the button is pressed, and its text is passed on untrimmed.
  cb_ok = dialog_button(*this, "cb_ok", 600, 250, "确定", [this] { ok(sle_name->text); });
  cb_cancel = dialog_button(*this, "cb_cancel", 970, 250, "取消", [this] { cancel(); });
  cb_ok->default_ = true;
  cb_cancel->cancel = true;
  control = {sle_name, cb_ok, cb_cancel};
}

void w_modelname::ok(const std::string& name) {
  pb::closewithreturn(*this, pb::Value(name));
}

void w_modelname::cancel() { ok(""); }

int& w_modelname::openings() {
  static int count = 0;
  return count;
}

}  // namespace host
