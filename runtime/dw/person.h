#pragma once
// What a person does with a DataWindow control. Each action is a top-level step (app().step): events
// posted during it run once it has ended. An action on a hidden or disabled control does nothing and answers
// false.
#include <string_view>

#include "runtime/dw/datawindow.h"

namespace pb::dw::person {

// A right click on a named object of the report ("" or "datawindow": on no object) at a row: rbuttondown
// fires with (xpos, ypos, row, dwo), dwo naming the object with its type and band. An object the report
// lacks answers false and fires nothing.
bool right_click(DataWindow& dw, std::string_view object = {}, long row = 0);
// The same with a clicked object made by the caller (a name that is empty, for example, or what a screen
// found under the pointer at xpos, ypos, pixels in the control).
bool right_click(DataWindow& dw, DwObject& dwo, long row = 0, long xpos = 0, long ypos = 0);
// A click of the left button, as a screen sees it: clicked fires with (xpos, ypos, row, dwo); the second
// press of a double click fires doubleclicked with the same arguments.
bool click(DataWindow& dw, DwObject& dwo, long row, long xpos, long ypos);
bool second_click(DataWindow& dw, DwObject& dwo, long row, long xpos, long ypos);
// A double click: clicked, then doubleclicked, with the same arguments as a right click.
bool double_click(DataWindow& dw, std::string_view object = {}, long row = 0);
// Drags the vertical scroll bar by whole pages (positive: down): the control scrolls, then scrollvertical
// fires with the new position (pixels from the top of the report).
bool scroll_pages(DataWindow& dw, int pages);
// Drags the vertical scroll bar until `row` is the top row: the control scrolls to it, then scrollvertical
// fires with the new position (pixels from the top of the report's rows).
bool scroll_to_row(DataWindow& dw, long row);
// A key is released in the control: the key-up notification, user event "ue_keyup" with
// (xpos, ypos, row, dwo) as a right click on no object.
bool key_up(DataWindow& dw);

}  // namespace pb::dw::person
