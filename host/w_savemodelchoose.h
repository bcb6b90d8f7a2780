#pragma once
#include <string>

#include "runtime/controls.h"
#include "runtime/window.h"

namespace host {

// The host's save-choice dialog: a response window opened without a parameter, asked once the preview
// holds a template number. It closes with "overriding" (overwrite the current template) or "saveas"
// (save as a new one); its close box answers "cancel".
// On screen: a button for each answer.
class w_savemodelchoose : public pb::Window {
 public:
  w_savemodelchoose();
  void create() override;
  void overwrite() { answer("overriding"); }
  void save_as() { answer("saveas"); }
  // Any other answer, as a host's dialog might give it.
  void answer(const std::string& text);
  static int& openings();

  pb::CommandButton* cb_overwrite = nullptr;
  pb::CommandButton* cb_saveas = nullptr;
  pb::CommandButton* cb_cancel = nullptr;
};

}  // namespace host
