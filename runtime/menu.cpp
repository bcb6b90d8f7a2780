/*
 * Ties an item tree to its window: an item climbs its parent links to a Menu, which holds the
 * window that popups use.
 */
#include "runtime/menu.h"

#include <algorithm>

#include "runtime/application.h"
#include "runtime/window.h"

namespace pb {

MenuItem::~MenuItem() = default;

// A pointer not found among the owned items is not deleted, yet the caller's member is still
// cleared.
void MenuItem::destroy_item(MenuItem*& member) {
  if (!member) return;
  auto it = std::find_if(owned_.begin(), owned_.end(), [&](auto& p) { return p.get() == member; });
  if (it != owned_.end()) owned_.erase(it);
  member = nullptr;
}

Menu* MenuItem::menu() const {
  const PowerObject* p = this;
  Menu* found = nullptr;
  // The climb goes on past a match, so the outermost Menu wins; a Menu with no Menu above it finds
  // itself.
  while (p) {
    if (auto* m = dynamic_cast<const Menu*>(p)) found = const_cast<Menu*>(m);
    p = p->parent_object();
  }
  return found;
}

Window* MenuItem::parentwindow() const {
  Menu* m = menu();
  return m ? m->parentwindow_ : nullptr;
}

int MenuItem::popmenu(int x, int y) {
  Menu* m = menu();
  if (!m) throw RuntimeError("popmenu: item belongs to no menu");
  if (!m->parentwindow_) {
    auto open = app().open_windows();
    if (!open.empty()) m->parentwindow_ = open.back();
  }
  app().ui().popup_menu(*m, *this, x, y);
  return 1;
}

bool MenuItem::choose() {
  if (!enabled || !visible || text == "-") return false;
  trigger_event("clicked");
  return true;
}

}  // namespace pb
