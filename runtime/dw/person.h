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
// The same with a clicked object made by the caller (a name that is empty, for example).
bool right_click(DataWindow& dw, DwObject& dwo, long row = 0);
// A double click: clicked, then doubleclicked, with the same arguments as a right click.
bool double_click(DataWindow& dw, std::string_view object = {}, long row = 0);
// Drags the vertical scroll bar by whole pages (positive: down): the control scrolls, then scrollvertical
// fires with the new position (pixels from the top of the report).
bool scroll_pages(DataWindow& dw, int pages);
// A key is released in the control: the key-up notification, user event "ue_keyup" with
// (xpos, ypos, row, dwo) as a right click on no object.
bool key_up(DataWindow& dw);

}  // namespace pb::dw::person
