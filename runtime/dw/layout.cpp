/*
 * Turns a report definition, whose properties are stored as text, into typed numbers, pixel
 * lengths, colours and parsed expressions. The Layout constructor does the conversion in one pass,
 * bands first and then objects, reading each property through small helpers that fall back to the
 * property's default. Colours and visibility can depend on a row or page, so they keep a constant
 * beside an optional expression; their at() methods evaluate the expression in a given context and
 * return the constant when it gives no usable answer. Lookups by name then work on the built
 * lists.
 */
#include "runtime/dw/layout.h"

#include <cmath>

#include "runtime/builtins.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/property_store.h"

namespace pb::dw {
namespace {

// The stored text of an object's property, or its default.
std::string_view text_of(const ObjectDef& o, std::string_view key) {
  // Three steps: the stored text, else the default listed for this object type, else empty. The
  // view can point into the definition's own text, so whatever is to be kept must be copied, as
  // the constructor does with std::string.
  if (auto it = o.props.find(key); it != o.props.end()) return it->second;
  if (const PropSpec* s = object_property(o.type, key)) return s->default_value;
  return {};
}

double number_of(const ObjectDef& o, std::string_view key) { return to_double_value(text_of(o, key)); }
// The cast drops a fraction towards zero: 400.7 becomes 400.
int int_of(const ObjectDef& o, std::string_view key) { return static_cast<int>(number_of(o, key)); }

std::optional<std::uint32_t> color_number(double d) {
  // The range is checked before the cast because converting a double outside 32 unsigned bits is
  // undefined in C++. NaN and infinity are refused too.
  if (!std::isfinite(d) || d < 0 || d > 4294967295.0) return std::nullopt;
  return static_cast<std::uint32_t>(d);
}

// The text is a number, or a number, a tab and an expression: "255<tab>if(page() = 1, 0, 255)"
// gives value 255 and the parsed if(). An expression that doesn't parse leaves only the constant,
// and a number out of range becomes 0.
ColorLayout color_of(std::string_view text) {
  ColorLayout c;
  std::string_view number = text;
  if (auto tab = text.find('\t'); tab != std::string_view::npos) {
    number = text.substr(0, tab);
    c.expression = Expression::parse(text.substr(tab + 1));
  }
  c.value = color_number(to_double_value(number)).value_or(0);
  return c;
}

Visibility visibility_of(const ObjectDef& o) {
  Visibility v;
  auto it = o.props.find("visible");
  if (it == o.props.end()) return v;
  const std::string& text = it->second;
  if (isnumber(text)) {
    v.shown = to_double_value(text) != 0;
    return v;
  }
  // Text without a tab is all condition, with shown as its fallback. "0<tab>page() = 1" splits
  // into fallback 0 and condition "page() = 1", so the object is hidden unless the condition gives
  // an answer.
  std::string fallback = "1", condition = text;
  if (auto tab = text.find('\t'); tab != std::string::npos) {
    fallback = text.substr(0, tab);
    condition = text.substr(tab + 1);
  }
  // A fallback that is no number counts as shown.
  v.shown = !isnumber(fallback) || to_double_value(fallback) != 0;
  v.expression = Expression::parse(condition);
  // The condition's text is kept even when it did not parse. It is moved only after parse has read
  // it.
  v.condition = std::move(condition);
  return v;
}

// The answer of an expression as a number, when it gives one.
std::optional<double> number_answer(const Expression& e, const EvalContext& ctx) {
  auto r = e.evaluate(ctx);
  if (!r || r->is_null()) return std::nullopt;
  if (r->is_bool()) return r->to_bool() ? 1 : 0;
  if (r->is_number()) return r->to_double();
  if (isnumber(r->to_string())) return to_double_value(r->to_string());
  return std::nullopt;
}

}  // namespace

ObjectKind object_kind(std::string_view type) {
  static const std::pair<std::string_view, ObjectKind> kinds[] = {
      {"text", ObjectKind::Text},       {"column", ObjectKind::Column},       {"compute", ObjectKind::Compute},
      {"report", ObjectKind::Report},   {"picture", ObjectKind::Picture},    {"line", ObjectKind::Line},
      {"rectangle", ObjectKind::Rectangle}, {"ellipse", ObjectKind::Ellipse},
      {"roundrectangle", ObjectKind::RoundRectangle}, {"groupbox", ObjectKind::GroupBox},
      {"button", ObjectKind::Button}};
  for (const auto& [name, kind] : kinds)
    if (name == type) return kind;
  // An unlisted type is treated as text. The match is exact, case included.
  return ObjectKind::Text;
}

std::uint32_t ColorLayout::at(const EvalContext& ctx) const {
  if (!expression) return value;
  auto n = number_answer(*expression, ctx);
  if (!n) return value;
  // An answer outside the colour range, such as -1, also falls back to the constant.
  return color_number(*n).value_or(value);
}

bool Visibility::at(const EvalContext& ctx) const {
  if (!expression) return shown;
  auto n = number_answer(*expression, ctx);
  return n ? *n != 0 : shown;
}

Layout::Layout(const Definition& d) : units(d.units()) {
  for (const BandDef& b : d.bands) {
    BandLayout band;
    band.name = b.name;
    band.height = d.band_height(b.name);
    band.px_height = units_to_px_y(units, band.height);
    auto color = b.props.find("color");
    band.color = color_of(color == b.props.end() ? std::string_view("536870912") : std::string_view(color->second));
    bands.push_back(std::move(band));
  }
  // The two layers go after the definition's bands, and before the objects, so that objects naming
  // them find a place in the loop below.
  for (const char* layer : {"foreground", "background"}) {
    BandLayout band;
    band.name = layer;
    band.color.value = 536870912;
    bands.push_back(std::move(band));
  }

  objects.reserve(d.objects.size());
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    const ObjectDef& o = d.objects[i];
    ObjectLayout l;
    // Objects are appended in definition order with none skipped, so i is the position in
    // d.objects and in objects alike. The band lists and names_ rely on this.
    l.index = i;
    l.name = o.name;
    l.kind = object_kind(o.type);
    l.band = o.band;
    if (l.kind == ObjectKind::Column) l.column = d.column_index(o.name);
    // A length across or down, in units and in pixels.
    auto across = [&](const char* key, double& in_units, double& px) {
      in_units = number_of(o, key);
      px = units_to_px_x(units, in_units);
    };
    auto down = [&](const char* key, double& in_units, double& px) {
      in_units = number_of(o, key);
      px = units_to_px_y(units, in_units);
    };
    across("x", l.x, l.px_x);
    down("y", l.y, l.px_y);
    across("width", l.width, l.px_width);
    down("height", l.height, l.px_height);
    l.alignment = int_of(o, "alignment");
    l.border = int_of(o, "border");
    l.font.face = std::string(text_of(o, "font.face"));
    l.font.height = int_of(o, "font.height");
    l.font.weight = int_of(o, "font.weight");
    l.font.italic = int_of(o, "font.italic") != 0;
    l.font.underline = int_of(o, "font.underline") != 0;
    l.font.strikethrough = int_of(o, "font.strikethrough") != 0;
    l.font.family = int_of(o, "font.family");
    l.font.pitch = int_of(o, "font.pitch");
    l.font.charset = int_of(o, "font.charset");
    l.color = color_of(text_of(o, "color"));
    l.background_color = color_of(text_of(o, "background.color"));
    l.background_mode = int_of(o, "background.mode");
    l.visible = visibility_of(o);
    l.text = std::string(text_of(o, "text"));
    l.format = std::string(text_of(o, "format"));
    // Looked up directly, without the default: an object with no stored expression gets none. The
    // text stays available even if parsing fails.
    if (auto e = o.props.find("expression"); e != o.props.end()) {
      l.expression_text = e->second;
      l.expression = Expression::parse(e->second);
    }
    l.filename = std::string(text_of(o, "filename"));
    l.dataobject = std::string(text_of(o, "dataobject"));
    across("x1", l.x1, l.px_x1);
    down("y1", l.y1, l.px_y1);
    across("x2", l.x2, l.px_x2);
    down("y2", l.y2, l.px_y2);
    l.pen.width = int_of(o, "pen.width");
    l.pen.style = int_of(o, "pen.style");
    l.pen.color = color_of(text_of(o, "pen.color"));
    l.brush.color = color_of(text_of(o, "brush.color"));
    l.brush.hatch = int_of(o, "brush.hatch");
    names_.emplace(l.name, i);
    // The first band of that name takes the object. One whose band matches none is still in
    // objects and found by name, but is in no band's list.
    for (BandLayout& b : bands)
      if (same_name(b.name, o.band)) {
        b.objects.push_back(i);
        break;
      }
    objects.push_back(std::move(l));
  }
}

// Must stay in step with the constructor: if that starts to read another property of the
// DataWindow itself, its key has to be accepted here.
bool layout_reads(const PropertyRef& ref) {
  // Of the DataWindow's own properties the layout reads the units alone; bands and objects it reads whole.
  return ref.target != PropertyRef::Target::DataWindow || ref.key == "units";
}

// The constructor's conversion for vertical lengths, default included, for one property without
// building a Layout.
double px_down(const Definition& d, const ObjectDef& o, std::string_view key) {
  return units_to_px_y(d.units(), number_of(o, key));
}

const BandLayout* Layout::band(std::string_view name) const {
  for (const BandLayout& b : bands)
    if (same_name(b.name, name)) return &b;
  return nullptr;
}

double Layout::band_px_height(std::string_view name) const {
  const BandLayout* b = band(name);
  // An unknown band counts as having no height.
  return b ? b->px_height : 0;
}

const ObjectLayout* Layout::object(std::string_view name) const {
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : &objects[it->second];
}

}  // namespace pb::dw
