/*
 * Reads and changes a report's properties by textual path, the way describe and modify scripts
 * name them. A path is first resolved to a target (the DataWindow, a band, an object or a bare
 * column) and a lower-case key. Reading then takes the stored value or the default from the
 * constant tables; writing checks the value against the same tables and yields an Assignment.
 * Planning leaves the definition untouched, and apply does the writing, so a modify text with an
 * error in it can be refused before anything has changed.
 */
#include "runtime/dw/property_store.h"

#include <cmath>
#include <span>
#include <type_traits>

#include "runtime/builtins.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/quote.h"
#include "runtime/number_text.h"
#include "runtime/object.h"

namespace pb::dw {
namespace {

// The properties of each kind of object, as constant tables: a describe or a modify finds a key in them
// without building anything first, also the first one in a process.
struct NamedSpec {
  std::string_view key;
  PropSpec property;
};
using Specs = std::span<const NamedSpec>;

// An entry holds the kind, the default as text and, where given, the lowest and highest value,
// both of them allowed. Keys must be written in lower case, since lookups compare them exactly
// with a lowered key.
constexpr NamedSpec kCommonSpecs[] = {
    {"x", {PropKind::Int, "0"}},          {"y", {PropKind::Int, "0"}},
    {"width", {PropKind::Int, "0"}},      {"height", {PropKind::Int, "0"}},
    {"visible", {PropKind::Visible, "1"}}, {"tag", {PropKind::Text, ""}},
    {"border", {PropKind::Int, "0", 0, 6}}, {"moveable", {PropKind::Int, "0", 0, 1}},
    {"resizeable", {PropKind::Int, "0", 0, 1}},
};

constexpr NamedSpec kFontSpecs[] = {
    {"font.face", {PropKind::Text, "Arial"}},
    {"font.height", {PropKind::Int, "-10", -32768, 32767}},
    {"font.weight", {PropKind::Int, "400", 0, 1000}},
    {"font.italic", {PropKind::Int, "0", 0, 1}},
    {"font.underline", {PropKind::Int, "0", 0, 1}},
    {"font.strikethrough", {PropKind::Int, "0", 0, 1}},
    {"font.family", {PropKind::Int, "2", 0, 5}},
    {"font.pitch", {PropKind::Int, "2", 0, 2}},
    {"font.charset", {PropKind::Int, "0", 0, 255}},
    {"color", {PropKind::Color, "0"}},
    {"background.color", {PropKind::Color, "536870912"}},
    {"background.mode", {PropKind::Int, "1", 0, 2}},
    {"alignment", {PropKind::Int, "0", 0, 3}},
};

constexpr NamedSpec kTextSpecs[] = {{"text", {PropKind::Text, ""}}};
constexpr NamedSpec kColumnSpecs[] = {{"format", {PropKind::Text, "[general]"}},
                                      {"edit.limit", {PropKind::Int, "0", 0, 32767}}};
constexpr NamedSpec kComputeSpecs[] = {{"expression", {PropKind::Expression, ""}},
                                       {"format", {PropKind::Text, "[general]"}}};
constexpr NamedSpec kReportSpecs[] = {{"dataobject", {PropKind::DataObject, ""}}};
constexpr NamedSpec kPictureSpecs[] = {{"filename", {PropKind::Text, ""}},
                                       {"originalsize", {PropKind::Int, "0", 0, 1}}};
constexpr NamedSpec kLineSpecs[] = {
    {"x1", {PropKind::Int, "0"}},
    {"y1", {PropKind::Int, "0"}},
    {"x2", {PropKind::Int, "0"}},
    {"y2", {PropKind::Int, "0"}},
};
constexpr NamedSpec kRectangleSpecs[] = {
    {"brush.color", {PropKind::Color, "16777215"}},
    {"brush.hatch", {PropKind::Int, "7", 0, 8}},
};
// Lines and shapes.
constexpr NamedSpec kPenSpecs[] = {
    {"pen.width", {PropKind::Int, "1", 0, 1000}},
    {"pen.style", {PropKind::Int, "0", 0, 5}},
    {"pen.color", {PropKind::Color, "0"}},
};

bool is_shape(std::string_view type) { return type == "rectangle" || type == "ellipse" || type == "roundrectangle"; }

// The properties an object of the type has beside the common ones, its font's and its pen's.
Specs type_specs(std::string_view type) {
  // Captions share one table: a groupbox and a button have the same extra property as a text.
  if (type == "text" || type == "groupbox" || type == "button") return kTextSpecs;
  if (type == "column") return kColumnSpecs;
  if (type == "compute") return kComputeSpecs;
  if (type == "report") return kReportSpecs;
  if (type == "picture") return kPictureSpecs;
  if (type == "line") return kLineSpecs;
  if (is_shape(type)) return kRectangleSpecs;
  return {};
}

bool has_font(std::string_view type) {
  return type == "text" || type == "column" || type == "compute" || type == "groupbox" || type == "button";
}

// A ReadOnly entry such as processing can be read like the others, but normalize refuses each
// value offered for it.
constexpr NamedSpec kDataWindowSpecs[] = {
    {"units", {PropKind::Int, "0", 0, 3}},
    {"processing", {PropKind::ReadOnly, "0"}},
    {"color", {PropKind::Color, "16777215"}},
    {"selected", {PropKind::Text, ""}},
    {"readonly", {PropKind::YesNo, "no"}},
    {"print.orientation", {PropKind::Int, "0", 0, 2}},
    {"print.paper.size", {PropKind::Int, "0", 0, 32767}},
    {"print.paper.source", {PropKind::Int, "0", 0, 32767}},
    {"print.margin.left", {PropKind::Number, "110"}},
    {"print.margin.right", {PropKind::Number, "110"}},
    {"print.margin.top", {PropKind::Number, "96"}},
    {"print.margin.bottom", {PropKind::Number, "96"}},
    {"print.copies", {PropKind::Int, "1", 0, kLongMax}},
    {"print.collate", {PropKind::YesNo, "yes"}},
    {"print.filename", {PropKind::Text, ""}},
    {"print.page.range", {PropKind::Text, ""}},
    {"print.page.rangeinclude", {PropKind::Int, "0", 0, 2}},
    {"print.documentname", {PropKind::Text, ""}},
    {"print.printername", {PropKind::Text, ""}},
    {"print.prompt", {PropKind::YesNo, "no"}},
    {"print.canusedefaultprinter", {PropKind::YesNo, "yes"}},
    {"print.preview", {PropKind::YesNo, "no"}},
    {"print.preview.zoom", {PropKind::Int, "100", 1, 1000}},
    {"print.preview.rulers", {PropKind::YesNo, "no"}},
};

// The pointer leads into a constant table and stays good for the life of the process; nullptr
// means the key is not in this table.
const PropSpec* find_spec(Specs specs, std::string_view key) {
  for (const NamedSpec& s : specs)
    if (s.key == key) return &s.property;
  return nullptr;
}

// Bands have no table of their own. These two specs serve band_property, and the upper bound keeps
// a height well inside the integer that normalize converts it to.
const PropSpec kBandHeight{PropKind::Int, "0", 0, 1e9};
const PropSpec kBandColor{PropKind::Color, "536870912"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool expression_ok(std::string_view text) { return Expression::parse(text).has_value(); }

// "<number>\t<expression>": a default with a condition, as conditional properties are written.
bool conditional_ok(std::string_view v) {
  // The first tab splits the value: in "255<tab>if(a > 1, 255, 0)" the part before it must be a
  // number and the part after it must parse as an expression.
  std::size_t tab = v.find('\t');
  if (tab == std::string_view::npos) return false;
  return isnumber(v.substr(0, tab)) && expression_ok(v.substr(tab + 1));
}

std::string column_label(std::string_view text, std::size_t offset) {
  // Columns count from 1: an error at offset 0 is reported at column 1. The line is 1 whatever
  // line breaks the text holds.
  return "Line 1 Column " + std::to_string(len(text.substr(0, offset)) + 1) + ": ";
}

const PropSpec* band_property(std::string_view key) {
  if (key == "height") return &kBandHeight;
  if (key == "color") return &kBandColor;
  return nullptr;
}

// DataWindow keys whose answers are worked out, never stored.
bool computed_key(std::string_view key) {
  // plan_assignment refuses these keys before it looks at the tables, so a script cannot store a
  // value that would stand beside the worked-out one.
  return key == "objects" || key == "column.count" || key == "bands" || key == "firstrowonpage" ||
         key == "lastrowonpage";
}

bool read_only_object_key(std::string_view key) {
  return key == "name" || key == "type" || key == "band" || key == "id" || key == "coltype" || key == "dbname";
}

}  // namespace

const PropSpec* object_property(std::string_view type, std::string_view key) {
  // The first table that has the key wins: common, then the type's own, then font or pen. A type
  // with a font does not get as far as the pen table.
  if (const PropSpec* s = find_spec(kCommonSpecs, key)) return s;
  if (const PropSpec* s = find_spec(type_specs(type), key)) return s;
  if (has_font(type)) return find_spec(kFontSpecs, key);
  return type == "line" || is_shape(type) ? find_spec(kPenSpecs, key) : nullptr;
}

const PropSpec* datawindow_property(std::string_view key) { return find_spec(kDataWindowSpecs, key); }

// Turns a value into the form that is stored, or refuses it with a reason in *why. Numbers and
// yes/no values get one spelling; texts and expressions are kept exactly as given.
std::optional<std::string> normalize(const PropSpec& prop, std::string_view value, std::string* why) {
  auto refuse = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  switch (prop.kind) {
    case PropKind::ReadOnly: return refuse("property is read-only");
    case PropKind::Text:
    case PropKind::DataObject: return std::string(value);
    case PropKind::Int:
    case PropKind::Number: {
      if (!isnumber(value)) return refuse("not a number");
      double d = to_double_value(value);
      // The fraction goes before the range check, so 1000.9 for a highest value of 1000 becomes
      // 1000 and passes. A Number keeps its fraction and is checked with it.
      if (prop.kind == PropKind::Int) d = std::trunc(d);
      if (d < prop.min || d > prop.max) return refuse("out of range");
      if (prop.kind == PropKind::Int) return number_string(static_cast<std::int64_t>(d));
      return number_string(d);
    }
    case PropKind::YesNo: {
      // Six spellings, in either case and with blanks around them, come down to "yes" and "no", so
      // readers can compare with those two.
      std::string v = lower_ascii(trim(value));
      if (v == "yes" || v == "true" || v == "1") return std::string("yes");
      if (v == "no" || v == "false" || v == "0") return std::string("no");
      return refuse("not yes or no");
    }
    case PropKind::Color: {
      if (isnumber(value)) {
        double d = to_double_value(value);
        // A colour must be a whole number that fits 32 unsigned bits. Unlike an Int, one with a
        // fraction is refused, not cut.
        if (d < 0 || d > 4294967295.0 || std::trunc(d) != d) return refuse("not a colour");
        return number_string(static_cast<std::int64_t>(d));
      }
      // What is not a plain number may still be a default with a condition, kept whole, tab
      // included.
      if (conditional_ok(value)) return std::string(value);
      return refuse("not a colour");
    }
    case PropKind::Visible: {
      if (isnumber(value)) {
        // Tried in order: a number, cut to whole and checked against the range; a default with a
        // condition; an expression alone. A colour has no such third form.
        double d = std::trunc(to_double_value(value));
        if (d < prop.min || d > prop.max) return refuse("out of range");
        return number_string(static_cast<std::int64_t>(d));
      }
      if (conditional_ok(value)) return std::string(value);
      if (!trim(value).empty() && expression_ok(value)) return std::string(value);
      return refuse("not a visibility");
    }
    case PropKind::Expression: {
      std::string err;
      if (trim(value).empty()) return refuse("empty expression");
      // Parsing here serves as a check, and its own message becomes the reason. The text is what
      // gets stored, not the parsed form.
      if (!Expression::parse(value, &err)) return refuse(err);
      return std::string(value);
    }
  }
  return refuse("unknown property kind");
}

namespace {

// What a path names, and the object it names when it names one. Scripts ask these paths in the hundreds
// (a column walk asks three for every object): the path is read where it lies, and only its key is kept.
std::optional<PropertyRef> resolve(const Definition& d, std::string_view path, const ObjectDef** object) {
  // "<first>.<key>", with no segment empty.
  const std::size_t dot = path.find('.');
  // The first dot separates the object from the key, so "datawindow.print.page.range" gives the
  // key "print.page.range". A path without a dot, or starting with one, names nothing.
  if (dot == 0 || dot == std::string_view::npos) return std::nullopt;
  const std::string_view first = path.substr(0, dot), rest = path.substr(dot + 1);
  if (rest.empty() || rest.front() == '.' || rest.back() == '.' || rest.find("..") != std::string_view::npos)
    return std::nullopt;
  PropertyRef ref;
  // Keys are matched exactly from here on, in the tables and in the property maps, so the case has
  // to be settled now.
  ref.key = lower_ascii(rest);
  if (same_name(first, "datawindow")) {
    // "datawindow.<band>.<key>" names a band's own property: a band's name may hold dots ("header.1").
    for (const auto& b : d.bands) {
      const std::size_t n = b.name.size();
      // The band's name must be followed by a dot and a last segment without dots. For
      // "header.1.height", the band "header" fails, as "1.height" still holds a dot, while
      // "header.1" matches and leaves "height".
      if (ref.key.size() > n + 1 && ref.key[n] == '.' && same_name(std::string_view(ref.key).substr(0, n), b.name) &&
          ref.key.find('.', n + 1) == std::string::npos) {
        ref.target = PropertyRef::Target::Band;
        ref.object = b.name;
        ref.key.erase(0, n + 1);
        return ref;
      }
    }
    // No band fits, so the key belongs to the DataWindow. Whether such a property exists is left
    // to the caller.
    ref.target = PropertyRef::Target::DataWindow;
    return ref;
  }
  const ObjectDef* o = nullptr;
  if (first[0] == '#') {
    const std::string_view digits = first.substr(1);
    // "#3" means the third column. Six digits at most keep the number small before it is compared
    // with the column count.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    const auto n = static_cast<std::size_t>(read_int64(digits).value_or(0));
    if (n < 1 || n > d.columns.size()) return std::nullopt;
    const ColumnDef& c = d.columns[n - 1];
    o = d.find_object(c.name);
    // A column may have no object of its own on the report. It then resolves to the column's
    // definition, which has facts to read but no property to set.
    if (!o || o->type != "column") {
      ref.target = PropertyRef::Target::Column;
      ref.object = c.name;
      return ref;
    }
  } else {
    o = d.find_object(first);
  }
  if (!o) return std::nullopt;
  ref.target = PropertyRef::Target::Object;
  ref.object = o->name;
  // Handing the object back spares read and plan_assignment a second search by name. It points
  // into the definition, so it is good until the objects there change.
  if (object) *object = o;
  return ref;
}

}  // namespace

std::optional<PropertyRef> resolve_path(const Definition& d, std::string_view path) {
  return resolve(d, path, nullptr);
}

namespace {

// A property as set, else the default of its kind as `kind_of` finds it (only then); none when it is neither
// set nor known.
template <class KindOf>
std::optional<std::string> stored_or_default(const PropertyMap& props, const std::string& key, KindOf kind_of) {
  // The stored value is taken even when the tables do not know the key. The default is looked up
  // after that, so a stored property costs no table search.
  if (auto it = props.find(key); it != props.end()) return it->second;
  if (const PropSpec* kind = kind_of()) return std::string(kind->default_value);
  return std::nullopt;
}

// read_property, with the object the path was found to name when it names one.
std::optional<std::string> read(const Definition& d, const PropertyRef& ref, const ObjectDef* object) {
  switch (ref.target) {
    case PropertyRef::Target::DataWindow: {
      if (ref.key == "objects") {
        // Names come in the order of the definition with tabs between them and none at the end; a
        // report without objects answers an empty text.
        std::string out;
        for (std::size_t i = 0; i < d.objects.size(); ++i) {
          if (i) out += '\t';
          out += d.objects[i].name;
        }
        return out;
      }
      if (ref.key == "column.count") return std::to_string(d.columns.size());
      if (ref.key == "bands") {
        std::string out;
        for (std::size_t i = 0; i < d.bands.size(); ++i) {
          if (i) out += '\t';
          out += d.bands[i].name;
        }
        return out;
      }
      return stored_or_default(d.props, ref.key, [&] { return datawindow_property(ref.key); });
    }
    case PropertyRef::Target::Band: {
      const BandDef* b = d.find_band(ref.object);
      if (!b) return std::nullopt;
      return stored_or_default(b->props, ref.key, [&] { return band_property(ref.key); });
    }
    case PropertyRef::Target::Column: {
      // column_index counts from 0 and id from 1: index 2 reads as "3", the number the "#3" form
      // takes.
      int i = d.column_index(ref.object);
      if (i < 0) return std::nullopt;
      const ColumnDef& c = d.columns[static_cast<std::size_t>(i)];
      if (ref.key == "name") return c.name;
      if (ref.key == "type") return std::string("column");
      if (ref.key == "id") return std::to_string(i + 1);
      if (ref.key == "coltype") return c.type;
      if (ref.key == "dbname") return c.dbname;
      return std::nullopt;
    }
    case PropertyRef::Target::Object: {
      // read_property passes no object, so its reference is searched by name here, and a name the
      // definition no longer has gives no answer.
      const ObjectDef* o = object ? object : d.find_object(ref.object);
      if (!o) return std::nullopt;
      if (ref.key == "name") return o->name;
      if (ref.key == "type") return o->type;
      if (ref.key == "band") return o->band;
      // These facts live in the column's definition, not in the object's properties. For another
      // type of object the same keys go on to the stored properties below.
      if (o->type == "column" && (ref.key == "id" || ref.key == "coltype" || ref.key == "dbname")) {
        int i = d.column_index(o->name);
        if (i < 0) return std::nullopt;
        if (ref.key == "id") return std::to_string(i + 1);
        if (ref.key == "coltype") return d.columns[static_cast<std::size_t>(i)].type;
        return d.columns[static_cast<std::size_t>(i)].dbname;
      }
      return stored_or_default(o->props, ref.key, [&] { return object_property(o->type, ref.key); });
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> read_property(const Definition& d, const PropertyRef& ref) { return read(d, ref, nullptr); }

// Checks one assignment against the definition without changing it. The result carries the
// resolved target, the kind and the normalized value; a refusal puts a full sentence in *error.
std::optional<Assignment> plan_assignment(const Definition& d, std::string_view path, std::string_view value,
                                          std::string* error) {
  auto refuse = [&](std::string reason) -> std::optional<Assignment> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  const ObjectDef* object = nullptr;
  auto ref = resolve(d, path, &object);
  if (!ref) {
    // Without a dot, find gives npos and substr keeps the whole path, so the message still names
    // what was written.
    std::string first(path.substr(0, path.find('.')));
    return refuse("Unknown object \"" + first + "\".");
  }
  const PropSpec* prop = nullptr;
  // Stands in for a property that the definition stores but the tables lack: it can be changed as
  // plain text. prop may point at it, so it has to live until the value is normalized.
  PropSpec text_spec{PropKind::Text, ""};
  switch (ref->target) {
    case PropertyRef::Target::DataWindow:
      if (computed_key(ref->key)) return refuse("Property \"" + std::string(path) + "\" is read-only.");
      prop = datawindow_property(ref->key);
      if (!prop && d.props.count(ref->key)) prop = &text_spec;
      break;
    case PropertyRef::Target::Band: {
      prop = band_property(ref->key);
      const BandDef* b = d.find_band(ref->object);
      if (!prop && b && b->props.count(ref->key)) prop = &text_spec;
      break;
    }
    case PropertyRef::Target::Column:
      // Other keys of a column without an object leave prop null and end as an unknown property.
      if (read_only_object_key(ref->key)) return refuse("Property \"" + std::string(path) + "\" is read-only.");
      break;
    case PropertyRef::Target::Object: {
      if (read_only_object_key(ref->key)) return refuse("Property \"" + std::string(path) + "\" is read-only.");
      // resolve sets object whenever the target is Object, which is why it is used without a test.
      prop = object_property(object->type, ref->key);
      if (!prop && object->props.count(ref->key)) prop = &text_spec;
      break;
    }
  }
  if (!prop) return refuse("Unknown property \"" + std::string(path) + "\".");
  std::string why;
  auto kept = normalize(*prop, value, &why);
  if (!kept) return refuse("Invalid value for \"" + std::string(path) + "\": " + why + ".");
  Assignment a;
  a.ref = std::move(*ref);
  a.kind = prop->kind;
  a.value = std::move(*kept);
  return a;
}

// Reads "path=value path=value ..." into assignments, all or none. Each is checked against the
// definition as it stands, not as the assignments before it in the same text would leave it.
ModifyPlan plan_modify(const Definition& d, std::string_view text) {
  ModifyPlan plan;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto fail = [&](std::size_t at, const std::string& what) {
    // Drops what was planned so far, so that a plan with an error carries no assignments a caller
    // might apply.
    plan.assignments.clear();
    plan.error = column_label(text, at) + what;
    return plan;
  };
  for (;;) {
    while (i < n && is_space(text[i])) ++i;
    if (i >= n) break;
    // Errors are reported at the start of the assignment they belong to, not at the character
    // where reading stopped.
    const std::size_t start = i;
    while (i < n && !is_space(text[i]) && text[i] != '=' && text[i] != '\'' && text[i] != '"') ++i;
    std::string_view path = text.substr(start, i - start);
    // The path is empty when the text has a quote or an equals sign where a name should begin, as
    // in "=5".
    if (path.empty()) return fail(start, "incorrect syntax.");
    while (i < n && is_space(text[i])) ++i;
    if (i >= n || text[i] != '=') return fail(start, "incorrect syntax.");
    ++i;
    while (i < n && is_space(text[i])) ++i;
    if (i >= n) return fail(start, "value expected.");
    std::string value;
    if (text[i] == '\'' || text[i] == '"') {
      // unquote moves i past the closing quote, and a quoted value may hold blanks and equals
      // signs.
      auto v = unquote(text, i);
      if (!v) return fail(start, "unterminated string.");
      value = std::move(*v);
    } else {
      const std::size_t vs = i;
      while (i < n && !is_space(text[i])) {
        // A value without quotes runs to the next blank. A quote or equals sign inside it, as in
        // a.x=1b.y=2, points to a missing blank and is refused.
        if (text[i] == '\'' || text[i] == '"' || text[i] == '=') return fail(start, "incorrect syntax.");
        ++i;
      }
      value = std::string(text.substr(vs, i - vs));
    }
    // A blank or the end must follow a quoted value too: a.text='p'b.text='q' fails here.
    if (i < n && !is_space(text[i])) return fail(start, "incorrect syntax.");
    std::string error;
    auto a = plan_assignment(d, path, value, &error);
    if (!a) return fail(start, error);
    plan.assignments.push_back(std::move(*a));
  }
  return plan;
}

namespace {

// The properties an assignment sets; nullptr when it sets none.
template <class Def>
auto* props_of(Def& d, const PropertyRef& ref) {
  using Map = std::conditional_t<std::is_const_v<Def>, const PropertyMap, PropertyMap>;
  switch (ref.target) {
    case PropertyRef::Target::DataWindow: return &d.props;
    case PropertyRef::Target::Band:
      if (auto* b = d.find_band(ref.object)) return &b->props;
      break;
    case PropertyRef::Target::Object:
      if (auto* o = d.find_object(ref.object)) return &o->props;
      break;
    case PropertyRef::Target::Column: break;
  }
  // The cast gives this return the same type as the ones above; a plain nullptr would make the
  // deduced return types differ and not compile.
  return static_cast<Map*>(nullptr);
}

}  // namespace

bool changes(const Definition& d, const Assignment& a) {
  const PropertyMap* props = props_of(d, a.ref);
  if (!props) return false;
  auto it = props->find(a.ref.key);
  // The comparison is with the stored value, not the default: setting visible to "1" on an object
  // that stores no visible counts as a change.
  return it == props->end() || it->second != a.value;
}

void apply(Definition& d, const Assignment& a) {
  // Adds the key or overwrites it. The value is taken as already normalized, and a target that no
  // longer exists is passed over silently.
  if (PropertyMap* props = props_of(d, a.ref)) (*props)[a.ref.key] = a.value;
}

namespace {

// The next name of a describe text from `pos` on, and `pos` past it; empty at the end. A name runs to the
// next blank outside quotes and brackets (an evaluate call is one name), so it is a piece of the text as it
// stands.
std::string_view next_describe_name(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  const std::size_t start = pos;
  // Blanks end a name at depth 0 outside quotes: evaluate('a b', 1) t.x gives two names, since the
  // blank after the comma stands at depth 1.
  int depth = 0;
  char q = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (q) {
      // The character after an escape is skipped, so an escaped quote does not close the string.
      if (c == kEscape && pos + 1 < text.size()) ++pos;
      else if (c == q) q = 0;
    } else if (c == '\'' || c == '"') {
      q = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Kept from going below 0, or a stray closing bracket would stop later blanks from ending
      // the name.
      if (depth > 0) --depth;
    } else if (is_space(c) && depth == 0) {
      break;
    }
  }
  // At least one character has been taken unless the text is at its end, so the callers can use an
  // empty name as their end mark.
  return text.substr(start, pos - start);
}

}  // namespace

std::vector<std::string> split_describe(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (std::string_view name; !(name = next_describe_name(text, pos)).empty();) out.emplace_back(name);
  return out;
}

// Takes evaluate('expression', row) as one whole name, with blanks allowed between its parts. Any
// departure from that form gives nullopt, and describe_text then treats the name as an ordinary
// path.
std::optional<EvaluateCall> parse_evaluate(std::string_view name) {
  constexpr std::string_view kw = "evaluate";
  // This tests the beginning alone; a longer word such as "evaluated" is turned away by the
  // bracket test that follows.
  if (name.size() < kw.size() || !same_name(name.substr(0, kw.size()), kw)) return std::nullopt;
  std::size_t i = kw.size();
  auto skip = [&] {
    while (i < name.size() && is_space(name[i])) ++i;
  };
  skip();
  if (i >= name.size() || name[i] != '(') return std::nullopt;
  ++i;
  skip();
  auto expr = unquote(name, i);
  if (!expr) return std::nullopt;
  skip();
  if (i >= name.size() || name[i] != ',') return std::nullopt;
  ++i;
  skip();
  // The row is a whole number with an optional sign. For 1.5 the digits stop at the dot, and the
  // closing bracket is then missing.
  std::size_t ns = i;
  if (i < name.size() && (name[i] == '-' || name[i] == '+')) ++i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  std::string_view num = name.substr(ns, i - ns);
  if (!isnumber(num) || num.size() > 12) return std::nullopt;
  skip();
  if (i >= name.size() || name[i] != ')') return std::nullopt;
  ++i;
  // Text after the closing bracket makes it no evaluate call.
  if (i != name.size()) return std::nullopt;
  return EvaluateCall{std::move(*expr), static_cast<long>(to_long_value(num))};
}

std::string describe_text(const Definition& d, std::string_view text, const DescribeHooks& hooks) {
  std::string out;
  bool first = true;
  std::size_t pos = 0;
  // Each name adds one answer, joined by line breaks. A name that cannot be answered adds "!" and
  // the rest go on, so the answers keep the order of the names.
  for (std::string_view name; !(name = next_describe_name(text, pos)).empty();) {
    if (!first) out += '\n';
    first = false;
    // Tested before the path, because the expression may hold dots that resolve would take for the
    // end of an object's name.
    if (auto call = parse_evaluate(name)) {
      out += hooks.evaluate ? hooks.evaluate(*call) : std::string("!");
      continue;
    }
    const ObjectDef* object = nullptr;
    auto ref = resolve(d, name, &object);
    if (!ref) {
      out += '!';
      continue;
    }
    // The hook is asked about each DataWindow key before the definition is, so its answer takes
    // precedence over a stored value or a default; with none from it, read goes on as usual.
    if (ref->target == PropertyRef::Target::DataWindow && hooks.computed) {
      if (auto c = hooks.computed(ref->key)) {
        out += *c;
        continue;
      }
    }
    auto v = read(d, *ref, object);
    if (v) out += *v;
    else out += '!';
  }
  return out;
}

}  // namespace pb::dw
