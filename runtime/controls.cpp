/*
 * Implements the behaviour of window controls: focus, ownership of child controls, picture lookup,
 * radio groups, edit text and lists. A Container owns its controls from adopt until release or
 * destroy_remaining, and a control finds its Window by climbing its parents. The Window holds the
 * focused control, which setfocus and the control's destructor keep up to date. Scripts triggered
 * along the way can change focus or destroy controls, so state is set before an event is
 * triggered.
 */
#include "runtime/controls.h"

#include <algorithm>
#include <filesystem>

#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/window.h"

namespace pb {

WindowObject::~WindowObject() {
  // Clears the window's focus so it does not keep pointing at a control that is gone.
  if (Window* w = window(); w && w->focused() == this) w->set_focused(nullptr);
}

Window* WindowObject::window() const {
  for (PowerObject* p = parent_object(); p; p = p->parent_object())
    if (auto* w = dynamic_cast<Window*>(p)) return w;
  return nullptr;
}

int WindowObject::setfocus() {
  Window* w = window();
  if (!w) return -1;
  WindowObject* previous = w->focused();
  if (previous == this) return 1;
  // The previous control's focus_lost may destroy this control or move the focus again. The
  // reference detects the first and the test on focused() the second; getfocus is then not
  // triggered.
  Ref<WindowObject> self(this);
  w->set_focused(this);
  if (previous) previous->focus_lost();
  if (self.valid() && w->focused() == this) trigger_event("getfocus");
  return 1;
}

Container::~Container() = default;

// The parent and the ownership are in place before create() runs, so code run there can already
// reach the window and find this control in its container.
void Container::adopt(std::unique_ptr<WindowObject> c) {
  c->set_parent_object(&container_object());
  WindowObject* raw = c.get();
  owned_.push_back(std::move(c));
  raw->create();
}

void Container::release(WindowObject* c) {
  auto it = std::find_if(owned_.begin(), owned_.end(), [&](auto& p) { return p.get() == c; });
  if (it == owned_.end()) return;
  // Taken out of the list before destroy() runs, so the container no longer finds the control and
  // changes to the list cannot disturb this call. It is deleted when `gone` leaves scope.
  std::unique_ptr<WindowObject> gone = std::move(*it);
  owned_.erase(it);
  gone->destroy();
}

void Container::destroy_remaining() {
  // Tests the list afresh each round, since destroy() may itself add or remove controls.
  while (!owned_.empty()) {
    std::unique_ptr<WindowObject> gone = std::move(owned_.front());
    owned_.erase(owned_.begin());
    gone->destroy();
  }
}

WindowObject* Container::find_control(std::string_view name) const {
  std::string key = lower_ascii(name);
  for (auto& c : owned_)
    if (lower_ascii(c->name()) == key) return c.get();
  return nullptr;
}

std::vector<WindowObject*> Container::children() const {
  std::vector<WindowObject*> out;
  out.reserve(owned_.size());
  for (auto& c : owned_) out.push_back(c.get());
  return out;
}

std::string find_image(const std::string& picture_name) {
  if (picture_name.empty()) return {};
  // A name ending in "!" is handed back as it is, without a file lookup.
  if (picture_name.back() == '!') return picture_name;
  std::string rel = picture_name;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  std::string wanted = lower_ascii(rel);
  std::error_code ec;
  std::filesystem::path root(app().image_root());
  // Walk the path one part at a time, matching each part without regard to case.
  std::filesystem::path at = root;
  std::size_t start = 0;
  while (start <= wanted.size()) {
    std::size_t slash = wanted.find('/', start);
    std::string part = wanted.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    bool found = false;
    // With ec a folder that cannot be read yields no entries instead of throwing, so the lookup
    // ends with an empty result.
    for (auto& e : std::filesystem::directory_iterator(at, ec)) {
      if (lower_ascii(e.path().filename().string()) == part) {
        at = e.path();
        found = true;
        break;
      }
    }
    if (!found) return {};
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return std::filesystem::is_regular_file(at, ec) ? at.string() : std::string{};
}

std::string PictureButton::picture_file() const { return find_image(picturename_); }
std::string Picture::picture_file() const { return find_image(picturename_); }

void RadioButton::set_checked(bool on) {
  // Unchecks the rest of the group directly through checked_; calling set_checked there is not
  // needed, as unchecking affects no other button.
  if (on)
    for (RadioButton* other : group())
      if (other != this) other->checked_ = false;
  checked_ = on;
}

std::vector<RadioButton*> RadioButton::group() const {
  std::vector<RadioButton*> out;
  auto* parent = dynamic_cast<Container*>(parent_object());
  if (!parent) return out;
  auto inside = [](const WindowObject& c, const GroupBox& g) {
    // A control belongs to a box only when it lies wholly within it, edges included.
    return c.x >= g.x && c.y >= g.y && c.x + c.width <= g.x + g.width && c.y + c.height <= g.y + g.height;
  };
  auto box_of = [&](const WindowObject& c) -> const GroupBox* {
    for (WindowObject* o : parent->control)
      if (auto* g = dynamic_cast<GroupBox*>(o); g && inside(c, *g)) return g;
    return nullptr;
  };
  // Null when the button is in no box, so all buttons of the parent outside boxes form one group.
  const GroupBox* mine = box_of(*this);
  for (WindowObject* o : parent->control)
    if (auto* r = dynamic_cast<RadioButton*>(o); r && box_of(*r) == mine) out.push_back(r);
  // Keeps this button in its own group even when the parent's control list does not hold it.
  if (std::find(out.begin(), out.end(), this) == out.end()) out.push_back(const_cast<RadioButton*>(this));
  return out;
}

int SingleLineEdit::selecttext(int start, int length) {
  int n = static_cast<int>(len(text));
  if (start < 1 || start > n + 1) {
    sel_start_ = 0;
    sel_length_ = 0;
    return 0;
  }
  sel_start_ = start;
  // Cuts the length at the end of the text: with 5 characters, start 4 and length 10 select 2.
  // Start n + 1 is valid and selects nothing.
  sel_length_ = std::clamp(length, 0, n - start + 1);
  return sel_length_;
}

std::string SingleLineEdit::selectedtext() const {
  return sel_length_ > 0 ? mid(text, sel_start_, sel_length_) : std::string{};
}

void SingleLineEdit::type(const std::string& typed) {
  // The limit counts characters, and the comparison uses the cut text, so typing beyond a full
  // field does not mark it changed.
  std::string t = limit > 0 ? left(typed, limit) : typed;
  if (t != text) dirty_ = true;
  text = t;
  sel_start_ = sel_length_ = 0;
}

void SingleLineEdit::end_edit() {
  if (!dirty_) return;
  // Cleared before the event, so a script that gets back here does not trigger modified twice for
  // one change.
  dirty_ = false;
  trigger_event("modified");
}

int DropDownListBox::additem(const std::string& item) {
  items.push_back(item);
  if (!sorted) {
    shown_.push_back(item);
    return static_cast<int>(shown_.size());
  }
  // Goes after equal entries and relies on shown_ being in order already; items keeps the order of
  // adding.
  auto at = std::upper_bound(shown_.begin(), shown_.end(), item);
  int index = static_cast<int>(at - shown_.begin());
  shown_.insert(at, item);
  // `index` counts from 0 and selected_ from 1: inserting at index 1 while 2 is selected moves the
  // selection to 3, the same item.
  if (selected_ > index) ++selected_;
  return index + 1;
}

int DropDownListBox::deleteitem(int index) {
  if (index < 1 || index > totalitems()) return -1;
  std::string gone = shown_[index - 1];
  shown_.erase(shown_.begin() + (index - 1));
  // The two lists can differ in order, so the item is looked up by its text; with duplicates the
  // first one goes.
  if (auto it = std::find(items.begin(), items.end(), gone); it != items.end()) items.erase(it);
  if (selected_ == index) {
    selected_ = 0;
    text.clear();
  } else if (selected_ > index) {
    --selected_;
  }
  return totalitems();
}

void DropDownListBox::reset() {
  items.clear();
  shown_.clear();
  selected_ = 0;
  text.clear();
}

std::string DropDownListBox::item(int index) const {
  return index >= 1 && index <= totalitems() ? shown_[index - 1] : std::string{};
}

int DropDownListBox::selectitem(int index) {
  if (index < 1 || index > totalitems()) {
    selected_ = 0;
    text.clear();
    return -1;
  }
  selected_ = index;
  text = shown_[index - 1];
  return index;
}

int DropDownListBox::selectitem(const std::string& wanted, int start) {
  // Matches the beginning of an item, case included. Without a match the present selection stays,
  // unlike a bad index, which clears it.
  for (int i = std::max(start, 1); i <= totalitems(); ++i)
    if (shown_[i - 1].rfind(wanted, 0) == 0) return selectitem(i);
  return 0;
}

int Tab::selecttab(int index) {
  // An index outside 1 to the number of pages leaves the selected tab unchanged.
  if (index < 1 || index > static_cast<int>(control.size())) return -1;
  selectedtab = index;
  return 1;
}

}  // namespace pb
