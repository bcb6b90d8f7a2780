/*
 * Offers overwrite, save as new and cancel, and ends all three in answer(), which closes the
 * dialog and hands the text to the opener.
 */
#include "host/w_savemodelchoose.h"

#include "host/dialog_controls.h"

namespace host {

w_savemodelchoose::w_savemodelchoose() : pb::Window("w_savemodelchoose") {
  title = "保存模板";
  windowtype = pb::WindowType::Response;
  width = 1400;
  height = 520;
  // One count for all dialogs of this class, raised when one opens rather than when it is
  // constructed.
  on_event("open", [] { ++openings(); });
}

void w_savemodelchoose::create() {
  dialog_control<pb::StaticText>(*this, "st_ask", 60, 80, 1240, 72, "这个报表已经保存过模板：");
  cb_overwrite = dialog_button(*this, "cb_overwrite", 230, 250, "覆盖原模板", [this] { overwrite(); });
  cb_saveas = dialog_button(*this, "cb_saveas", 600, 250, "另存新模板", [this] { save_as(); });
  // Cancel sends the word "cancel", unlike the name dialog's Cancel, which sends an empty text.
  cb_cancel = dialog_button(*this, "cb_cancel", 970, 250, "取消", [this] { answer("cancel"); });
  cb_cancel->cancel = true;
  control = {cb_overwrite, cb_saveas, cb_cancel};
}

void w_savemodelchoose::answer(const std::string& text) { pb::closewithreturn(*this, pb::Value(text)); }

int& w_savemodelchoose::openings() {
  static int count = 0;
  return count;
}

}  // namespace host
