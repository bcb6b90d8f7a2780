#pragma once
#include <string>

#include "runtime/window.h"

namespace host {

// The host's save-choice dialog: a response window opened without a parameter, asked once the preview
// holds a template number. It closes with "overriding" (overwrite the current template) or "saveas"
// (save as a new one); its close box answers "cancel".
class w_savemodelchoose : public pb::Window {
 public:
  w_savemodelchoose();
  void overwrite() { answer("overriding"); }
  void save_as() { answer("saveas"); }
  // Any other answer, as a host's dialog might give it.
  void answer(const std::string& text);
  static int& openings();
};

}  // namespace host
