/*
 * Builds a Definition from JSON and writes one back, and implements the shared property maps and
 * case-blind name lookups that a Definition rests on. Text goes through parse_json, which bounds
 * the nesting, then definition_from_json, which fills properties, bands, columns, objects and the
 * table in that order because the later parts are checked against names from the earlier ones.
 * Property values become text under lower-case dotted keys and pass through normalize_props, which
 * checks and rewrites those that have a spec. A failed check throws DefinitionError with the path
 * of the bad entry, so a caller gets a whole definition or none. definition_json walks the
 * finished structure in the other direction.
 */
#include "runtime/dw/definition.h"

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>

#include "runtime/builtins.h"
#include "runtime/dw/definition_json.h"
#include "runtime/dw/property_store.h"
#include "runtime/object.h"

namespace pb::dw {
namespace {

using json = Json;

bool ieq(std::string_view a, std::string_view b) { return same_name(a, b); }

// Folds one byte to one byte and leaves everything outside A-Z alone, so lengths never change.
// same_name and NameHash must both use it, or equal names could hash differently.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The where part is a path such as "orders.columns[2]". Being noreturn, it may end a function that
// returns a value, as in scalar_text.
[[noreturn]] void bad(const std::string& where, const std::string& what) {
  throw DefinitionError(where + ": " + what);
}

// Booleans become "1" or "0". Lists, objects and null match no branch and are refused at the end,
// so callers deal with null and nested objects first.
std::string scalar_text(const json& v, const std::string& where) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
  if (v.is_number_float()) return number_string(v.get<double>());
  bad(where, "a property value must be a text, a number or true/false");
}

// Nested objects become dotted keys: {"font": {"face": "Arial"}} is "font.face".
void flatten(const json& obj, const std::string& prefix, PropertyMap& out, const std::string& where) {
  // A null entry leaves the property absent instead of storing an empty text, and an empty object
  // adds nothing. Keys that become equal after lower-casing share one slot, where the one visited
  // last wins.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    std::string key = prefix.empty() ? lower_ascii(it.key()) : prefix + "." + lower_ascii(it.key());
    if (it.value().is_null()) continue;
    if (it.value().is_object()) {
      flatten(it.value(), key, out, where);
      continue;
    }
    out[key] = scalar_text(it.value(), where + "." + key);
  }
}

// Absent and null are treated alike: an error when required, otherwise an empty text. A present
// but empty text passes even when required, so names still go through check_identifier.
std::string get_string(const json& obj, const char* key, const std::string& where, bool required) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) {
    if (required) bad(where, std::string("\"") + key + "\" is missing");
    return {};
  }
  if (!it->is_string()) bad(where, std::string("\"") + key + "\" must be a text");
  return it->get<std::string>();
}

// Strict about type: 1 or "true" is an error, not a true value. Absent and null both give the
// fallback.
bool get_bool(const json& obj, const char* key, bool fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) bad(where, std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

void check_identifier(const std::string& name, const std::string& where) {
  if (!valid_identifier(name)) bad(where, "\"" + name + "\" is not a valid name");
}

// Rewrites the values in place, each in the form normalize gives it. Keys stay as they are, which
// keeps the sorted map valid while it is being walked.
void normalize_props(PropertyMap& props, const std::function<const PropSpec*(std::string_view)>& spec_of,
                     const std::string& where) {
  for (auto& [key, value] : props) {
    const PropSpec* s = spec_of(key);
    if (!s) continue;  // kept as text
    // A read-only property is only required to hold a number; its text is stored as written and
    // does not go through normalize.
    if (s->kind == PropKind::ReadOnly) {
      if (!isnumber(value)) bad(where + "." + key, "must be a number");
      continue;
    }
    std::string why;
    auto kept = normalize(*s, value, &why);
    if (!kept) bad(where + "." + key, why);
    value = std::move(*kept);
  }
}

const std::set<std::string, std::less<>> kObjectTypes = {"column",  "compute",   "text",    "report",
                                                         "picture", "line",      "rectangle", "ellipse",
                                                         "roundrectangle", "groupbox", "button"};

BandDef parse_band(const std::string& name, const json& j, const std::string& where) {
  BandDef b;
  b.name = name;
  if (!j.is_object()) bad(where, "a band must be an object");
  flatten(j, "", b.props, where);
  normalize_props(
      b.props,
      [](std::string_view key) -> const PropSpec* {
        // Static because normalize_props uses the returned pointer after this lambda has ended.
        static const PropSpec height{PropKind::Int, "0", 0, 1e9};
        static const PropSpec color{PropKind::Color, "536870912"};
        if (key == "height") return &height;
        if (key == "color") return &color;
        return nullptr;
      },
      where);
  return b;
}

}  // namespace

// Readers of an empty map share one static empty block, so begin(), end() and find() work without
// a null test and their iterators belong to the same container.
const PropertyMap::Map& PropertyMap::map() const {
  static const Map none;
  return block_ ? *block_ : none;
}

// Every change goes through here. If a copy of the definition holds the same block, the count is 2
// and this map clones it, leaving the other copy untouched. Iterators and references taken before
// the clone still point into the old block, so fetch them again afterwards.
PropertyMap::Map& PropertyMap::own() {
  if (!block_) block_ = std::make_shared<Map>();
  else if (block_.use_count() > 1) block_ = std::make_shared<Map>(*block_);
  return *block_;
}

const std::string& PropertyMap::at(std::string_view key) const {
  auto it = find(key);
  // In this const method end() is the reading overload. The non-const one calls own(), which could
  // move the map to a new block and make the two iterators incomparable.
  if (it == end()) throw std::out_of_range("no property " + std::string(key));
  return it->second;
}

std::size_t PropertyMap::erase(std::string_view key) {
  // Looking first means that erasing an absent key does not clone a shared block.
  if (!count(key)) return 0;
  Map& m = own();
  // The search is repeated in m, since a position found before own() may belong to the block that
  // was left behind.
  m.erase(m.find(key));
  return 1;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// Must agree with same_name: "Qty" and "QTY" are equal there, so they have to give the same hash
// here or the index would miss one of them.
std::size_t NameHash::operator()(std::string_view name) const {
  std::size_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
  for (char c : name) {
    h ^= static_cast<unsigned char>(fold(c));
    h *= 1099511628211ull;
  }
  return h;
}

// emplace keeps the first of two equal names. The index is then smaller than its list, which sends
// lookups to the scan, and that also finds the first.
void Definition::reindex() {
  object_names.clear();
  column_names.clear();
  for (std::size_t i = 0; i < objects.size(); ++i) object_names.emplace(objects[i].name, i);
  for (std::size_t i = 0; i < columns.size(); ++i) column_names.emplace(columns[i].name, i);
}

// Accepts 1 to 128 ASCII characters, a letter or underscore first and digits after that: "qty_2"
// passes, "2qty" and "order.qty" do not.
bool valid_identifier(std::string_view s) {
  if (s.empty() || s.size() > 128) return false;
  auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!start(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return start(c) || (c >= '0' && c <= '9'); });
}

namespace {

// Whether a column's type begins with one of the names, without regard to case.
bool type_begins_with(std::string_view type, std::initializer_list<std::string_view> names) {
  // A prefix test lets sizes and longer spellings through: "decimal(2)" matches "decimal" and
  // "integer" matches "int".
  for (std::string_view p : names)
    if (type.size() >= p.size() && same_name(type.substr(0, p.size()), p)) return true;
  return false;
}

}  // namespace

bool ColumnDef::numeric() const {
  return type_begins_with(type, {"long", "int", "ulong", "number", "decimal", "real", "double"});
}

// These names are also in numeric()'s list, so a whole-number column is always numeric. Keep that
// true when adding a type.
bool ColumnDef::whole_number() const { return type_begins_with(type, {"long", "int", "ulong"}); }

ObjectDef* Definition::find_object(std::string_view n) {
  // Equal sizes are taken to mean that the index is current. Renaming an object in place keeps the
  // sizes equal, so it needs reindex() just as adding or removing does. The returned pointer goes
  // into the objects vector and is lost when that reallocates.
  if (object_names.size() == objects.size()) {
    auto it = object_names.find(n);
    return it == object_names.end() ? nullptr : &objects[it->second];
  }
  for (auto& o : objects)
    if (ieq(o.name, n)) return &o;
  return nullptr;
}
const ObjectDef* Definition::find_object(std::string_view n) const {
  // The cast is sound because the non-const version only reads; it is non-const for the sake of
  // the pointer it returns.
  return const_cast<Definition*>(this)->find_object(n);
}
int Definition::column_index(std::string_view n) const {
  if (column_names.size() == columns.size()) {
    auto it = column_names.find(n);
    return it == column_names.end() ? -1 : static_cast<int>(it->second);
  }
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (ieq(columns[i].name, n)) return static_cast<int>(i);
  return -1;
}
BandDef* Definition::find_band(std::string_view n) {
  for (auto& b : bands)
    if (ieq(b.name, n)) return &b;
  return nullptr;
}
const BandDef* Definition::find_band(std::string_view n) const { return const_cast<Definition*>(this)->find_band(n); }
double Definition::band_height(std::string_view n) const {
  // The pointer is const so that find() and end() below read the same block; the non-const end()
  // could clone a shared one between the two calls.
  const BandDef* b = find_band(n);
  if (!b) return 0;
  auto it = b->props.find(std::string_view("height"));
  return it == b->props.end() ? 0 : to_double_value(it->second);
}
std::string Definition::prop(std::string_view key, std::string_view fallback) const {
  return std::string(prop_view(key, fallback));
}
std::string_view Definition::prop_view(std::string_view key, std::string_view fallback) const {
  auto it = props.find(key);
  if (it != props.end()) return it->second;
  // The spec's default comes before the caller's fallback, so the fallback counts only for keys
  // that datawindow_property does not know.
  if (const PropSpec* s = datawindow_property(key)) return s->default_value;
  return fallback;
}
int Definition::units() const { return static_cast<int>(to_long_value(prop_view("units", "0"))); }

Json parse_json(std::string_view text, std::string_view what) {
  // The parser keeps its own stack, but whatever walks the tree afterwards recurses: bound the nesting first.
  int depth = 0;
  // Brackets inside a text are not nesting: in {"a": "[["} the depth reaches 1, not 3.
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the character after a backslash, so an escaped quote does not end the text and the
      // brackets after it are still ignored.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth)
        throw DefinitionError(std::string(what) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } else if (c == '}' || c == ']') {
      // Unbalanced text can take the depth below zero; that does no harm here, since Json::parse
      // rejects such text.
      --depth;
    }
  }
  // Callers need to catch only DefinitionError; the JSON library's exceptions do not leave this
  // function.
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    throw DefinitionError(std::string(what) + ": " + e.what());
  }
}

Definition parse_definition(std::string_view json_text, std::string_view name) {
  return definition_from_json(parse_json(json_text, name), name);
}

Definition definition_from_json(const Json& j, std::string_view name) {
  if (!j.is_object()) bad(std::string(name), "a definition must be a JSON object");
  Definition d;
  d.name = get_string(j, "name", std::string(name), false);
  // An explicit empty "name" falls back to the caller's name just as a missing one does.
  if (d.name.empty()) d.name = std::string(name);
  const std::string where = d.name.empty() ? std::string("definition") : d.name;

  // DataWindow-level properties: every key that is not one of the structural ones.
  static const std::set<std::string, std::less<>> structural = {"name", "bands", "groups", "columns",
                                                               "table", "objects"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Empty keys and keys starting with '$' are dropped unchecked, so a "$schema" entry does not
    // become a property and is not written back.
    if (structural.count(it.key()) || it.key().empty() || it.key()[0] == '$') continue;
    std::string key = lower_ascii(it.key());
    if (it.value().is_null()) continue;
    // {"print": {"margin": {"left": 10}}} and {"print.margin.left": 10} both end up as
    // "print.margin.left" = "10". If a file has both, the one visited later wins.
    if (it.value().is_object()) flatten(it.value(), key, d.props, where);
    else d.props[key] = scalar_text(it.value(), where + "." + key);
  }
  normalize_props(d.props, [](std::string_view k) { return datawindow_property(k); }, where);

  // Bands, in the order the engine prints them.
  json bands = j.value("bands", json::object());
  if (!bands.is_object()) bad(where, "\"bands\" must be an object");
  for (auto it = bands.begin(); it != bands.end(); ++it) {
    static const std::set<std::string, std::less<>> known = {"header", "detail", "footer", "summary"};
    if (!known.count(lower_ascii(it.key())))
      bad(where, "unknown band \"" + it.key() + "\" (group bands belong to \"groups\")");
  }
  // A band the file leaves out still gets an entry without properties, so a parsed definition has
  // all four fixed bands and band_height answers 0 for the empty ones.
  auto band = [&](const char* n) {
    auto it = bands.find(n);
    return it == bands.end() ? BandDef{n, {}} : parse_band(n, *it, where + ".bands." + n);
  };
  std::vector<BandDef> group_headers, group_trailers;
  json groups = j.value("groups", json::array());
  if (!groups.is_array()) bad(where, "\"groups\" must be a list");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const json& gj = groups[g];
    std::string gw = where + ".groups[" + std::to_string(g) + "]";
    if (!gj.is_object()) bad(gw, "a group must be an object");
    GroupDef gd;
    json by = gj.value("by", json::array());
    if (!by.is_array() || by.empty()) bad(gw, "\"by\" must list one column or more");
    for (auto& c : by) {
      if (!c.is_string()) bad(gw, "\"by\" must list column names");
      // Only collected here: the columns are not read yet, so the names are checked after the
      // column loop.
      gd.by.push_back(c.get<std::string>());
    }
    gd.newpage = get_bool(gj, "newpage", false, gw);
    // Group bands count from 1: groups[0] owns "header.1" and "trailer.1". definition_json
    // rebuilds the same names to find them again.
    std::string n = std::to_string(g + 1);
    group_headers.push_back(gj.contains("header") ? parse_band("header." + n, gj["header"], gw + ".header")
                                                  : BandDef{"header." + n, {}});
    group_trailers.push_back(gj.contains("trailer") ? parse_band("trailer." + n, gj["trailer"], gw + ".trailer")
                                                    : BandDef{"trailer." + n, {}});
    d.groups.push_back(std::move(gd));
  }
  // With two groups the list becomes header, header.1, header.2, detail, trailer.2, trailer.1,
  // summary, footer.
  d.bands.push_back(band("header"));
  for (auto& b : group_headers) d.bands.push_back(std::move(b));
  d.bands.push_back(band("detail"));
  // Reversed because groups nest: the inner group, which has the higher number, closes before the
  // one around it.
  for (auto it = group_trailers.rbegin(); it != group_trailers.rend(); ++it) d.bands.push_back(std::move(*it));
  d.bands.push_back(band("summary"));
  d.bands.push_back(band("footer"));

  // Columns.
  json cols = j.value("columns", json::array());
  if (!cols.is_array()) bad(where, "\"columns\" must be a list");
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const json& cj = cols[i];
    std::string cw = where + ".columns[" + std::to_string(i) + "]";
    if (!cj.is_object()) bad(cw, "a column must be an object");
    ColumnDef c;
    c.name = get_string(cj, "name", cw, true);
    check_identifier(c.name, cw);
    // The index is filled along with the list, using the position the column is about to take. A
    // failed emplace means the name is already there, in whatever case, so "Qty" after "qty" is
    // refused.
    if (!d.column_names.emplace(c.name, d.columns.size()).second)
      bad(cw, "column \"" + c.name + "\" is defined twice");
    c.type = get_string(cj, "type", cw, true);
    c.dbname = get_string(cj, "dbname", cw, false);
    if (c.dbname.empty()) c.dbname = c.name;
    check_identifier(c.dbname, cw);
    c.key = get_bool(cj, "key", false, cw);
    c.update = get_bool(cj, "update", true, cw);
    // Null counts as absent, while an empty text is kept as a real initial value, and false
    // becomes "0".
    if (auto it = cj.find("initial"); it != cj.end() && !it->is_null()) c.initial = scalar_text(*it, cw + ".initial");
    d.columns.push_back(std::move(c));
  }
  for (auto& g : d.groups)
    for (auto& c : g.by)
      if (d.column_index(c) < 0) bad(where, "group column \"" + c + "\" is not a column");

  // Objects.
  json objs = j.value("objects", json::array());
  if (!objs.is_array()) bad(where, "\"objects\" must be a list");
  for (std::size_t i = 0; i < objs.size(); ++i) {
    const json& oj = objs[i];
    std::string ow = where + ".objects[" + std::to_string(i) + "]";
    if (!oj.is_object()) bad(ow, "an object must be an object");
    ObjectDef o;
    o.name = get_string(oj, "name", ow, true);
    check_identifier(o.name, ow);
    // Once the name is known to be valid, messages use it instead of the position:
    // "orders.objects[3]" becomes "orders.total".
    ow = where + "." + o.name;
    if (d.object_names.count(o.name)) bad(ow, "object \"" + o.name + "\" is defined twice");
    o.type = lower_ascii(get_string(oj, "type", ow, true));
    if (!kObjectTypes.count(o.type)) bad(ow, "unknown object type \"" + o.type + "\"");
    o.band = get_string(oj, "band", ow, true);
    if (!d.find_band(o.band) && !ieq(o.band, "foreground") && !ieq(o.band, "background"))
      bad(ow, "unknown band \"" + o.band + "\"");
    // Stores the band's own spelling, so "HEADER.1" becomes "header.1". After this, o.band exactly
    // equals a band's name or is one of the two lower-case layer names.
    if (const BandDef* b = d.find_band(o.band)) o.band = b->name;
    else o.band = lower_ascii(o.band);
    // A column object has no separate field for its column; the shared name, compared without
    // case, is the link.
    if (o.type == "column" && d.column_index(o.name) < 0) bad(ow, "a column object must name a column");
    // The structural keys are left out so that flatten does not store them as properties too.
    json rest = json::object();
    for (auto it = oj.begin(); it != oj.end(); ++it)
      if (it.key() != "name" && it.key() != "type" && it.key() != "band") rest[it.key()] = it.value();
    flatten(rest, "", o.props, ow);
    // Runs after flatten so that "ID" is caught as well as "id", and for every object type, not
    // just columns.
    for (auto& [k, v] : o.props) {
      (void)v;
      if (k == "id" || k == "coltype" || k == "dbname") bad(ow + "." + k, "is given by the column");
    }
    const std::string type = o.type;
    normalize_props(o.props, [&](std::string_view k) { return object_property(type, k); }, ow);
    // Must come before the push_back, which moves the name away and changes the size used here as
    // the position.
    d.object_names.emplace(o.name, d.objects.size());
    d.objects.push_back(std::move(o));
  }

  // Database side.
  if (auto it = j.find("table"); it != j.end() && !it->is_null()) {
    const json& tj = *it;
    std::string tw = where + ".table";
    if (!tj.is_object()) bad(tw, "\"table\" must be an object");
    TableDef t;
    t.name = get_string(tj, "name", tw, true);
    check_identifier(t.name, tw);
    auto key = tj.find("key");
    if (key == tj.end() || (key->is_string() && ieq(key->get<std::string>(), "rowid"))) {
      t.rowid_key = true;
    } else if (key->is_array()) {
      t.rowid_key = false;
      for (auto& k : *key) {
        if (!k.is_string()) bad(tw, "\"key\" lists column names");
        int ci = d.column_index(k.get<std::string>());
        if (ci < 0) bad(tw, "key column \"" + k.get<std::string>() + "\" is not a column");
        // Adds to the flags set by the columns' own "key" entries; a column left out of this list
        // keeps a flag it already has.
        d.columns[static_cast<std::size_t>(ci)].key = true;
      }
    } else {
      bad(tw, "\"key\" must be \"rowid\" or a list of columns");
    }
    for (auto& a : tj.value("arguments", json::array())) {
      if (!a.is_object()) bad(tw, "an argument must be an object");
      TableArgument arg{get_string(a, "name", tw, true), get_string(a, "type", tw, false)};
      check_identifier(arg.name, tw);
      if (arg.type.empty()) arg.type = "string";
      t.arguments.push_back(std::move(arg));
    }
    for (auto& w : tj.value("where", json::array())) {
      if (!w.is_object()) bad(tw, "a where term must be an object");
      std::string col = get_string(w, "column", tw, true), arg = get_string(w, "argument", tw, true);
      check_identifier(col, tw);
      // The arguments must be read before this, as each term is matched against them. The column
      // only has to be a valid name and is not looked up among the definition's columns.
      if (std::none_of(t.arguments.begin(), t.arguments.end(), [&](auto& a) { return ieq(a.name, arg); }))
        bad(tw, "where names the unknown argument \"" + arg + "\"");
      t.where.emplace_back(col, arg);
    }
    for (auto& o : tj.value("order", json::array())) {
      if (!o.is_string()) bad(tw, "\"order\" lists column names");
      std::string term = o.get<std::string>();
      // "qty  DESC" splits at the first space into "qty" and "  DESC", which is trimmed and
      // lowered to "desc". Without a space the whole term is the column and the direction stays
      // empty. A leading space gives an empty column name, which check_identifier refuses.
      std::string colname = term.substr(0, term.find(' '));
      std::string dir = term.size() > colname.size() ? lower_ascii(trim(term.substr(colname.size()))) : "";
      check_identifier(colname, tw);
      if (!dir.empty() && dir != "asc" && dir != "desc") bad(tw, "bad order term \"" + term + "\"");
      // The term is kept as written, so case and extra spaces remain in it.
      t.order.push_back(term);
    }
    d.table = std::move(t);
  }
  return d;
}

std::string to_json(const Definition& d) { return definition_json(d).dump(1); }

Json definition_json(const Definition& d) {
  json j;
  j["name"] = d.name;
  // Dotted keys are written flat rather than nested; flatten and the property loop take them back
  // unchanged.
  for (auto& [k, v] : d.props) j[k] = v;
  json bands = json::object();
  for (auto& b : d.bands) {
    // Valid for group bands only, whose names contain a dot; they are written inside their group
    // below, and the reader would refuse them under "bands".
    if (b.name.find('.') != std::string::npos) continue;
    json bj = json::object();
    for (auto& [k, v] : b.props) bj[k] = v;
    bands[b.name] = bj;
  }
  j["bands"] = bands;
  json groups = json::array();
  for (std::size_t g = 0; g < d.groups.size(); ++g) {
    json gj;
    gj["by"] = d.groups[g].by;
    gj["newpage"] = d.groups[g].newpage;
    std::string n = std::to_string(g + 1);
    for (const char* kind : {"header", "trailer"}) {
      json bj = json::object();
      if (const BandDef* b = d.find_band(std::string(kind) + "." + n))
        for (auto& [k, v] : b->props) bj[k] = v;
      gj[kind] = bj;
    }
    groups.push_back(gj);
  }
  j["groups"] = groups;
  json cols = json::array();
  for (auto& c : d.columns) {
    json cj;
    cj["name"] = c.name;
    cj["type"] = c.type;
    cj["dbname"] = c.dbname;
    cj["key"] = c.key;
    cj["update"] = c.update;
    // Left out when unset, so that an empty initial text and no initial value stay distinct.
    if (c.initial) cj["initial"] = *c.initial;
    cols.push_back(cj);
  }
  j["columns"] = cols;
  json objs = json::array();
  for (auto& o : d.objects) {
    json oj;
    oj["name"] = o.name;
    oj["type"] = o.type;
    oj["band"] = o.band;
    for (auto& [k, v] : o.props) oj[k] = v;
    objs.push_back(oj);
  }
  j["objects"] = objs;
  if (d.table) {
    json tj;
    tj["name"] = d.table->name;
    if (d.table->rowid_key) {
      tj["key"] = "rowid";
    } else {
      // Collected from the column flags, so the keys come out in column order, not in the order
      // the file listed them. Reading them back sets the same flags.
      json keys = json::array();
      for (auto& c : d.columns)
        if (c.key) keys.push_back(c.name);
      tj["key"] = keys;
    }
    json args = json::array();
    for (auto& a : d.table->arguments) args.push_back({{"name", a.name}, {"type", a.type}});
    tj["arguments"] = args;
    json where = json::array();
    for (auto& [c, a] : d.table->where) where.push_back({{"column", c}, {"argument", a}});
    tj["where"] = where;
    tj["order"] = d.table->order;
    j["table"] = tj;
  }
  return j;
}

}  // namespace pb::dw
