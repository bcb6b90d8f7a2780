/*
 * Plays a person's actions on a DataWindow as events of the control. Each action runs inside step,
 * asks can_act first, then scrolls where it has to and triggers the event with its arguments.
 * Actions given an object's name build the DwObject themselves from the report's definition; the
 * others pass on the caller's.
 */
#include "runtime/dw/person.h"

#include <algorithm>
#include <cmath>

#include "runtime/application.h"
#include "runtime/person.h"
#include "runtime/builtins.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/pagination.h"
#include "runtime/window.h"

namespace pb::dw::person {
namespace {

using pb::person::step;

// The clicked object and where it stands, in pixels.
struct Target {
  // Owned here while the event arguments carry the bare pointer, so a Target has to outlive the
  // trigger_event call that uses it.
  std::unique_ptr<DwObject> dwo;
  long x = 0, y = 0;
};

std::optional<Target> target(const DataWindow& dw, std::string_view object) {
  Target t;
  if (object.empty() || lower_ascii(object) == "datawindow") {
    t.dwo = std::make_unique<DwObject>("datawindow", "datawindow");
    return t;
  }
  const Definition& d = dw.definition();
  const ObjectDef* o = d.find_object(object);
  if (!o) return std::nullopt;
  t.dwo = std::make_unique<DwObject>(o->name, o->type, o->band);
  // A position the object does not store counts as 0.
  auto num = [&](const char* k) {
    auto it = o->props.find(k);
    return it == o->props.end() ? 0.0 : to_double_value(it->second);
  };
  // Stored positions are in the report's units; the event takes whole pixels, hence the conversion
  // and rounding.
  t.x = std::lround(units_to_px_x(d.units(), num("x")));
  t.y = std::lround(units_to_px_y(d.units(), num("y")));
  return t;
}

Args event_args(const Target& t, long row) { return {Value(t.x), Value(t.y), Value(row), Value(t.dwo.get())}; }

}  // namespace

bool right_click(DataWindow& dw, std::string_view object, long row) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    auto t = target(dw, object);
    if (!t) return false;
    dw.trigger_event("rbuttondown", event_args(*t, row));
    return true;
  });
}

namespace {

// An event of the control with (xpos, ypos, row, dwo) as a step of the person's.
bool fire(DataWindow& dw, const char* event, DwObject& dwo, long row, long xpos, long ypos) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    dw.trigger_event(event, {Value(xpos), Value(ypos), Value(row), Value(&dwo)});
    return true;
  });
}

}  // namespace

bool right_click(DataWindow& dw, DwObject& dwo, long row, long xpos, long ypos) {
  return fire(dw, "rbuttondown", dwo, row, xpos, ypos);
}

bool click(DataWindow& dw, DwObject& dwo, long row, long xpos, long ypos) {
  return fire(dw, "clicked", dwo, row, xpos, ypos);
}

bool second_click(DataWindow& dw, DwObject& dwo, long row, long xpos, long ypos) {
  return fire(dw, "doubleclicked", dwo, row, xpos, ypos);
}

bool double_click(DataWindow& dw, std::string_view object, long row) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    auto t = target(dw, object);
    if (!t) return false;
    // A script on clicked may destroy the control. The Ref tells whether it still exists, and
    // doubleclicked is skipped when it does not; the action still answers true.
    Ref<PowerObject> self(&dw);
    dw.trigger_event("clicked", event_args(*t, row));
    if (self.valid()) dw.trigger_event("doubleclicked", event_args(*t, row));
    return true;
  });
}

bool scroll_pages(DataWindow& dw, int pages) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    // The sign of pages picks which loop runs. With 0 neither does, yet scrollvertical still fires
    // with the current position.
    for (int i = 0; i < pages; ++i) dw.scrollnextpage();
    for (int i = 0; i > pages; --i) dw.scrollpriorpage();
    double page_height = page_geometry(dw.definition()).printable_height();
    // Pages count from 1, so page 3 with a printable height of 900 gives 1800.
    long pos = std::lround((dw.current_page() - 1) * page_height);
    dw.trigger_event("scrollvertical", {Value(pos)});
    return true;
  });
}

bool scroll_to_row(DataWindow& dw, long row) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    dw.scrolltorow(row);
    const double detail = units_to_px_y(dw.definition().units(), dw.definition().band_height("detail"));
    // The rows above the target, each one detail band high: row 11 at 20 pixels gives 200, and row
    // 1 or less gives 0.
    const double pos = std::max(0L, row - 1) * detail;
    // Capped before rounding, because lround has no defined result for a value a long cannot hold;
    // a position that is not finite is sent as 0.
    dw.trigger_event("scrollvertical", {Value(std::isfinite(pos) ? std::lround(std::min(pos, 2147483647.0)) : 0L)});
    return true;
  });
}

bool key_up(DataWindow& dw) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    // An empty name yields a target without any lookup, so the result can be used unchecked.
    auto t = target(dw, {});
    dw.trigger_event("ue_keyup", event_args(*t, dw.getrow()));
    return true;
  });
}

}  // namespace pb::dw::person
