#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/object.h"

namespace pb {

class Window;
class Menu;

// A menu item: a caption ("&" marks the access key, "-" is a separator line), help text, its own items
// and a clicked event. Items are owned by their menu or parent item.
class MenuItem : public PowerObject {
 public:
  explicit MenuItem(std::string name) : PowerObject(std::move(name), ObjectType::MenuItem) {}
  ~MenuItem() override;
  std::string text;
  std::string microhelp;
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  // The item's own items, from 1 in the run time (index 0 here).
  std::vector<MenuItem*> item;

  // Creates a child item; it is appended to `item` only by append().
  template <class I = MenuItem, class... A>
  I* create_item(A&&... args) {
    auto p = std::make_unique<I>(std::forward<A>(args)...);
    I* raw = p.get();
    raw->set_parent_object(this);
    owned_.push_back(std::move(p));
    return raw;
  }
  void append(MenuItem* child) { item.push_back(child); }
  // Destroys a child item created here and clears the member; a null member is skipped.
  void destroy_item(MenuItem*& member);

  // The menu this item belongs to.
  Menu* menu() const;
  // The window that owns the popped-up menu.
  Window* parentwindow() const;
  // Shows this item's entries as a popup at (x, y) of the active window; the person's choice runs
  // before it returns. Answers 1.
  int popmenu(int x, int y);
  // A person chooses this entry: its clicked runs when the entry is enabled, visible and no separator.
  bool choose();

 private:
  std::vector<std::unique_ptr<MenuItem>> owned_;
};

// A menu object created by a script; whoever creates it owns it.
class Menu : public MenuItem {
 public:
  explicit Menu(std::string class_name) : MenuItem(std::move(class_name)) {}
  Window* parentwindow_ = nullptr;
};

}  // namespace pb
