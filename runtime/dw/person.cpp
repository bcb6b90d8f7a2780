#include "runtime/dw/person.h"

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
  auto num = [&](const char* k) {
    auto it = o->props.find(k);
    return it == o->props.end() ? 0.0 : to_double_value(it->second);
  };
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

bool right_click(DataWindow& dw, DwObject& dwo, long row) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    dw.trigger_event("rbuttondown", {Value(0), Value(0), Value(row), Value(&dwo)});
    return true;
  });
}

bool double_click(DataWindow& dw, std::string_view object, long row) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    auto t = target(dw, object);
    if (!t) return false;
    Ref<PowerObject> self(&dw);
    dw.trigger_event("clicked", event_args(*t, row));
    if (self.valid()) dw.trigger_event("doubleclicked", event_args(*t, row));
    return true;
  });
}

bool scroll_pages(DataWindow& dw, int pages) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    for (int i = 0; i < pages; ++i) dw.scrollnextpage();
    for (int i = 0; i > pages; --i) dw.scrollpriorpage();
    double page_height = page_geometry(dw.definition()).printable_height();
    long pos = std::lround((dw.current_page() - 1) * page_height);
    dw.trigger_event("scrollvertical", {Value(pos)});
    return true;
  });
}

bool key_up(DataWindow& dw) {
  return step([&] {
    if (!pb::person::can_act(dw)) return false;
    auto t = target(dw, {});
    dw.trigger_event("ue_keyup", event_args(*t, dw.getrow()));
    return true;
  });
}

}  // namespace pb::dw::person
