#pragma once
#include <functional>
#include <string>

#include "runtime/controls.h"

namespace host {

// The host's image button: a picture button whose own clicked and doubleclicked scripts run before
// those of the controls built on it. It declares ue_lbuttondown and ue_lbuttonup (flags, xpos, ypos).
class uo_button : public pb::PictureButton {
 public:
  explicit uo_button(std::string name);
  // Enables or disables the button; answers 1.
  int uf_setenabled(bool enabled);

  // What the ancestor scripts do besides nothing: a test may script them (a failure here ends the
  // descendant's script as well).
  static std::function<void(uo_button&)>& clicked_hook();
  static std::function<void(uo_button&)>& doubleclicked_hook();
};

}  // namespace host
