#pragma once
#include <string>

#include "runtime/application.h"
#include "runtime/controls.h"
#include "runtime/menu.h"
#include "runtime/window.h"

// What a person does with the controls. Each action is a top-level step: events posted during it run
// once it has ended. Actions on a hidden or disabled control do nothing and answer false.
namespace pb::person {

// Whether a person can reach the control: shown, enabled, on an open window.
bool can_act(const WindowObject& control);
// Runs an action as one top-level step and answers what it answered.
template <class F>
bool step(F&& action) {
  bool done = false;
  app().step([&] { done = action(); });
  return done;
}

// A click: on a picture button the left button goes down, up, then clicked; a check box flips, a
// radio button is checked (clearing its group) before clicked fires.
bool click(WindowObject& control);
// A double click: down, up, clicked, doubleclicked, then the second up, as the windowing system
// delivers them.
bool double_click(WindowObject& control);
// The same click and double click in the pieces a screen sees them in, each a step of its own: the
// button goes down (the focus moves here first), comes up (a click when it came up over the control),
// and the second press of a double click, whose button then comes up without a click.
bool button_down(WindowObject& control);
bool button_up(WindowObject& control, bool click);
bool second_press(WindowObject& control);
// Moves the focus into the edit, types over its text and ends the edit with Enter.
bool type(SingleLineEdit& edit, const std::string& text);
// Types without ending the edit; the edit ends when the focus leaves or on press_enter.
bool type_only(SingleLineEdit& edit, const std::string& text);
bool press_enter(SingleLineEdit& edit);
bool focus(WindowObject& control);
// Picks the item at a position from 1 of a drop-down list: selectionchanged fires.
bool choose(DropDownListBox& list, int index);
bool line_up(VScrollBar& bar);
bool line_down(VScrollBar& bar);
bool select_tab(Tab& tab, int index);
// The close box in the title bar.
bool close_box(Window& window);
// Resizes the window so that its work area has this size.
void resize(Window& window, int workspace_width, int workspace_height);

}  // namespace pb::person
