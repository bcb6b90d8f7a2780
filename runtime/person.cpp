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

}  // namespace

bool click(WindowObject& control) {
  return step([&] {
    if (!can_act(control)) return false;
    if (focus_and_down(control)) up(control, true);
    return true;
  });
}

bool double_click(WindowObject& control) {
  return step([&] {
    if (!can_act(control)) return false;
    Ref<WindowObject> self(&control);
    if (focus_and_down(control)) up(control, true);
    if (self.valid()) control.trigger_event("doubleclicked");
    if (self.valid() && dynamic_cast<PictureButton*>(&control)) control.trigger_event("ue_lbuttonup", {0, 0, 0});
    return true;
  });
}

bool button_down(WindowObject& control) {
  return step([&] {
    if (!can_act(control)) return false;
    focus_and_down(control);
    return true;
  });
}

bool button_up(WindowObject& control, bool click) {
  return step([&] {
    if (!can_act(control)) return false;
    up(control, click);
    return true;
  });
}

bool second_press(WindowObject& control) {
  return step([&] {
    if (!can_act(control)) return false;
    control.trigger_event("doubleclicked");
    return true;
  });
}

bool focus(WindowObject& control) {
  return step([&] {
    if (!can_act(control)) return false;
    control.setfocus();
    return true;
  });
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
  return step([&] {
    if (!can_act(edit)) return false;
    edit.end_edit();
    return true;
  });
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
  return step([&] {
    if (!can_act(bar)) return false;
    bar.trigger_event("lineup");
    return true;
  });
}

bool line_down(VScrollBar& bar) {
  return step([&] {
    if (!can_act(bar)) return false;
    bar.trigger_event("linedown");
    return true;
  });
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
