#include "runtime/person.h"

#include "runtime/application.h"

namespace pb::person {

bool can_act(const WindowObject& c) {
  if (!c.visible || !c.enabled) return false;
  Window* w = c.window();
  return w == nullptr || w->is_open();
}

namespace {

// The button goes down on a control that has the focus.
void down(WindowObject& c) {
  if (dynamic_cast<PictureButton*>(&c)) c.trigger_event("ue_lbuttondown", {0, 0, 0});
}

// The button comes up; over the control, that is a click: a check box flips, a radio button is checked
// (clearing its group), then clicked fires.
void up(WindowObject& c, bool click) {
  Ref<WindowObject> self(&c);
  if (dynamic_cast<PictureButton*>(&c)) c.trigger_event("ue_lbuttonup", {0, 0, 0});
  if (!self.valid() || !click) return;
  if (auto* cb = dynamic_cast<CheckBox*>(&c)) cb->checked = !cb->checked;
  if (auto* rb = dynamic_cast<RadioButton*>(&c)) rb->set_checked(true);
  c.trigger_event("clicked");
}

// Focus, then the button down: false when the control went on the way.
bool focus_and_down(WindowObject& c) {
  Ref<WindowObject> self(&c);
  c.setfocus();
  if (self.valid()) down(c);
  return self.valid();
}

// One step on a control the person can act on; nothing done, and false, on any other.
template <class F>
bool act(WindowObject& control, F&& action) {
  return step([&] {
    if (!can_act(control)) return false;
    action();
    return true;
  });
}

}  // namespace

bool click(WindowObject& control) {
  return act(control, [&] {
    if (focus_and_down(control)) up(control, true);
  });
}

bool double_click(WindowObject& control) {
  return act(control, [&] {
    Ref<WindowObject> self(&control);
    if (focus_and_down(control)) up(control, true);
    if (self.valid()) control.trigger_event("doubleclicked");
    if (self.valid()) up(control, false);
  });
}

bool button_down(WindowObject& control) {
  return act(control, [&] { focus_and_down(control); });
}

bool button_up(WindowObject& control, bool click) {
  return act(control, [&] { up(control, click); });
}

bool second_press(WindowObject& control) {
  return act(control, [&] { control.trigger_event("doubleclicked"); });
}

bool focus(WindowObject& control) {
  return act(control, [&] { control.setfocus(); });
}

bool type_only(SingleLineEdit& edit, const std::string& text) {
  return step([&] {
    if (!can_act(edit) || edit.displayonly) return false;
    Ref<WindowObject> self(&edit);
    edit.setfocus();
    if (!self.valid()) return false;
    edit.type(text);
    return true;
  });
}

bool press_enter(SingleLineEdit& edit) {
  return act(edit, [&] { edit.end_edit(); });
}

bool type(SingleLineEdit& edit, const std::string& text) {
  Ref<SingleLineEdit> self(&edit);
  if (!type_only(edit, text)) return false;
  return self.valid() && press_enter(edit);
}

bool choose(DropDownListBox& list, int index) {
  return step([&] {
    if (!can_act(list) || index < 1 || index > list.totalitems()) return false;
    Ref<WindowObject> self(&list);
    list.setfocus();
    if (!self.valid()) return false;
    list.selectitem(index);
    list.trigger_event("selectionchanged", {index});
    return true;
  });
}

bool line_up(VScrollBar& bar) {
  return act(bar, [&] { bar.trigger_event("lineup"); });
}

bool line_down(VScrollBar& bar) {
  return act(bar, [&] { bar.trigger_event("linedown"); });
}

bool select_tab(Tab& tab, int index) {
  return step([&] {
    if (!can_act(tab)) return false;
    if (tab.selecttab(index) != 1) return false;
    tab.trigger_event("selectionchanged", {index});
    return true;
  });
}

bool close_box(Window& window) {
  return step([&] { return window.is_open() && close(window) == 1; });
}

void resize(Window& window, int workspace_width, int workspace_height) {
  step([&] {
    window.resize_workspace(workspace_width, workspace_height);
    return true;
  });
}

}  // namespace pb::person
