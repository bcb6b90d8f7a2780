// getfullstate / setfullstate: a DataWindow's whole state as bytes (JSON text): the DataObject name, the
// definition with its run-time changes, every buffer's rows with their statuses and keys, the current row
// and the nested reports.
#include <nlohmann/json.hpp>

#include "runtime/dw/datawindow.h"
#include "runtime/dw/engine_state.h"

namespace pb {
namespace dw {
namespace {

using json = nlohmann::ordered_json;
constexpr const char* kFormat = "pb-datawindow-state";

json value_json(const Value& v) {
  if (v.is_null()) return nullptr;
  if (v.is_bool()) return v.to_bool();
  if (v.is_integer()) return v.to_long();
  if (v.is_double()) return v.to_double();
  return v.to_string();
}

Value json_value(const json& j) {
  if (j.is_null()) return Value();
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_integer() || j.is_number_unsigned()) return Value(static_cast<long long>(j.get<long long>()));
  if (j.is_number_float()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  throw std::runtime_error("a row value must be null, a number, a text or true/false");
}

const char* status_name(DwItemStatus s) {
  switch (s) {
    case DwItemStatus::NotModified: return "notmodified";
    case DwItemStatus::DataModified: return "datamodified";
    case DwItemStatus::New: return "new";
    case DwItemStatus::NewModified: return "newmodified";
  }
  return "new";
}

DwItemStatus status_of(const std::string& s) {
  if (s == "notmodified") return DwItemStatus::NotModified;
  if (s == "datamodified") return DwItemStatus::DataModified;
  if (s == "new") return DwItemStatus::New;
  if (s == "newmodified") return DwItemStatus::NewModified;
  throw std::runtime_error("unknown row status \"" + s + "\"");
}

json rows_json(const std::vector<Row>& rows) {
  json out = json::array();
  for (const Row& r : rows) {
    json values = json::array(), original = json::array(), changed = json::array();
    for (auto& v : r.values) values.push_back(value_json(v));
    for (auto& v : r.original) original.push_back(value_json(v));
    for (bool c : r.changed) changed.push_back(c);
    json rj;
    rj["status"] = status_name(r.status);
    rj["values"] = values;
    rj["original"] = original;
    rj["changed"] = changed;
    rj["rowid"] = r.rowid ? json(*r.rowid) : json(nullptr);
    out.push_back(rj);
  }
  return out;
}

std::vector<Row> json_rows(const json& j, const RowData& shape) {
  std::vector<Row> out;
  if (!j.is_array()) throw std::runtime_error("a buffer must be a list");
  const std::size_t n = shape.column_count();
  for (const json& rj : j) {
    Row r;
    const json& values = rj.at("values");
    const json& original = rj.at("original");
    const json& changed = rj.at("changed");
    if (values.size() != n || original.size() != n || changed.size() != n)
      throw std::runtime_error("a row does not match the columns");
    for (std::size_t i = 0; i < n; ++i) {
      auto v = shape.convert(i, json_value(values[i]));
      auto o = shape.convert(i, json_value(original[i]));
      if (!v || !o) throw std::runtime_error("a row value does not suit its column");
      r.values.push_back(std::move(*v));
      r.original.push_back(std::move(*o));
      r.changed.push_back(changed[i].get<bool>());
    }
    r.status = status_of(rj.at("status").get<std::string>());
    if (!rj.at("rowid").is_null()) r.rowid = rj.at("rowid").get<std::int64_t>();
    out.push_back(std::move(r));
  }
  return out;
}

json state_json(const EngineState& s) {
  json j;
  j["format"] = kFormat;
  j["version"] = 1;
  j["dataobject"] = s.dataobject;
  j["definition"] = json::parse(to_json(s.def));
  j["primary"] = rows_json(s.rows->primary);
  j["delete"] = rows_json(s.rows->deleted);
  j["filter"] = rows_json(s.rows->filtered);
  j["current_row"] = s.current_row;
  json children = json::object();
  for (auto& [name, child] : s.children)
    children[name] = state_json(*EngineState::of(Ref<PowerObject>(child.get())));
  j["children"] = children;
  return j;
}

// A state read and checked, ready to install.
struct Loaded {
  std::string dataobject;
  Definition def;
  RowData rows;
  long current_row = 0;
  std::vector<std::pair<std::string, Loaded>> children;
};

Loaded load_state(const json& j) {
  if (!j.is_object() || j.value("format", "") != kFormat || j.value("version", 0) != 1)
    throw std::runtime_error("not a DataWindow state");
  Loaded l;
  l.dataobject = j.at("dataobject").get<std::string>();
  l.def = parse_definition(j.at("definition").dump(), l.dataobject);
  l.def.name = l.dataobject;
  l.rows = RowData::for_definition(l.def);
  l.rows.primary = json_rows(j.at("primary"), l.rows);
  l.rows.deleted = json_rows(j.at("delete"), l.rows);
  l.rows.filtered = json_rows(j.at("filter"), l.rows);
  l.current_row = j.value("current_row", 0L);
  const json& children = j.at("children");
  if (!children.is_object()) throw std::runtime_error("children must be an object");
  for (auto it = children.begin(); it != children.end(); ++it) l.children.emplace_back(it.key(), load_state(it.value()));
  return l;
}

void install_state(EngineState& s, Loaded l) {
  s.install(std::move(l.def), std::move(l.dataobject));
  *s.rows = std::move(l.rows);
  s.rows->touch();
  s.current_row = l.current_row;
  for (auto& [name, child] : l.children) {
    DataWindowChild* c = s.child(name);
    if (c) install_state(*EngineState::of(Ref<PowerObject>(c)), std::move(child));
  }
}

}  // namespace
}  // namespace dw

long DataWindowBase::getfullstate(std::string& blob) const {
  blob = dw::state_json(*s_).dump();
  return static_cast<long>(blob.size());
}

long DataWindowBase::setfullstate(const std::string& blob) {
  dw::Loaded l;
  try {
    l = dw::load_state(dw::json::parse(blob));
  } catch (const std::exception& e) {
    return s_->fail(std::string("setfullstate: ") + e.what());
  }
  dw::install_state(*s_, std::move(l));
  return 1;
}

}  // namespace pb
