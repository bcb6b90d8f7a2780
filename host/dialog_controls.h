#pragma once
// The controls of the host's small dialogs, placed in layout units, in the dialog font.
#include <functional>
#include <string>
#include <type_traits>

#include "host/dialog_font.h"
#include "runtime/window.h"

namespace host {

// Every control but a text is a tab stop, in the order the dialog creates them: the first takes the
// focus when the dialog opens.
template <class C>
C* dialog_control(pb::Window& w, const char* name, int x, int y, int width, int height, std::string text = {}) {
  int stops = 0;
  for (const pb::WindowObject* other : w.children()) stops += other->taborder > 0 ? 1 : 0;
  C* c = w.create_control<C>(name);
  c->x = x;
  c->y = y;
  c->width = width;
  c->height = height;
  c->text = std::move(text);
  c->font = dialog_font();
  if constexpr (!std::is_same_v<C, pb::StaticText>) c->taborder = 10 * (stops + 1);
  return c;
}

inline pb::CommandButton* dialog_button(pb::Window& w, const char* name, int x, int y, std::string text,
                                        std::function<void()> clicked) {
  auto* b = dialog_control<pb::CommandButton>(w, name, x, y, 330, 100, std::move(text));
  b->on_event("clicked", std::move(clicked));
  return b;
}

}  // namespace host
