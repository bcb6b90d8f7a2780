/*
 * Wires a picture button's two click events to hooks shared by all buttons of the class. The
 * handlers fetch the hook when the event comes, so one set after construction still takes effect.
 */
#include "host/uo_button.h"

namespace host {

uo_button::uo_button(std::string name) : pb::PictureButton(std::move(name)) {
  originalsize = true;
  on_event("clicked", [this] {
    if (auto& h = clicked_hook()) h(*this);
  });
  on_event("doubleclicked", [this] {
    if (auto& h = doubleclicked_hook()) h(*this);
  });
}

int uo_button::uf_setenabled(bool on) {
  enabled = on;
  return 1;
}

std::function<void(uo_button&)>& uo_button::clicked_hook() {
  static std::function<void(uo_button&)> hook;
  return hook;
}

std::function<void(uo_button&)>& uo_button::doubleclicked_hook() {
  static std::function<void(uo_button&)> hook;
  return hook;
}

}  // namespace host
