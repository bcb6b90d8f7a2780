// getfullstate / setfullstate: a DataWindow's whole state as bytes (JSON text): the DataObject name, the
// definition with its run-time changes, every buffer's rows with their statuses and keys, the current row
// and the nested reports.
//
// Texts travel byte for byte. JSON strings hold UTF-8 only, so a text that is not well-formed UTF-8 (GBK
// bytes, a stray byte) is written as {"$bytes": "<hex>"} in its place, and read back as the same bytes.
#include <cstdint>

#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition_json.h"
#include "runtime/dw/engine_state.h"
#include "runtime/utf8.h"

namespace pb {
namespace dw {
namespace {

using json = Json;
constexpr const char* kFormat = "pb-datawindow-state";
constexpr const char* kBytes = "$bytes";
// A row number is a long of the run time: 32 bits.
constexpr std::int64_t kMaxRowNumber = 2147483647;

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error(why); }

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
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > INT64_MAX) return Value(j.get<double>());
  if (j.is_number_integer()) return Value(static_cast<long long>(j.get<std::int64_t>()));
  if (j.is_number_float()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  refuse("a row value must be null, a number, a text or true/false");
}

// A whole number within [lo, hi]; anything else refuses the state.
std::int64_t whole(const json& j, const char* what, std::int64_t lo, std::int64_t hi) {
  if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<std::uint64_t>() > INT64_MAX)) {
    std::int64_t v = j.get<std::int64_t>();
    if (v >= lo && v <= hi) return v;
  }
  refuse(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
}

// ---- Texts that are not UTF-8

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

std::string unhex(const std::string& text) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.size() % 2) refuse("bad bytes \"" + text + "\"");
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) refuse("bad bytes \"" + text + "\"");
    out += static_cast<char>(hi << 4 | lo);
  }
  return out;
}

// Every string of the tree that is not UTF-8 becomes {"$bytes": "<hex>"}.
void wrap_bytes(json& j) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (!utf8_valid(s)) j = json{{kBytes, hex(s)}};
  } else if (j.is_structured()) {
    for (json& child : j) wrap_bytes(child);
  }
}

// And back.
void unwrap_bytes(json& j) {
  if (j.is_object() && j.size() == 1 && j.contains(kBytes)) {
    const json& b = j[kBytes];
    if (!b.is_string()) refuse("bad bytes");
    j = unhex(b.get<std::string>());
  } else if (j.is_structured()) {
    for (json& child : j) unwrap_bytes(child);
  }
}

// ---- Rows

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
  refuse("unknown row status \"" + s + "\"");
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
  if (!j.is_array()) refuse("a buffer must be a list");
  const std::size_t n = shape.column_count();
  for (const json& rj : j) {
    Row r;
    const json& values = rj.at("values");
    const json& original = rj.at("original");
    const json& changed = rj.at("changed");
    if (!values.is_array() || !original.is_array() || !changed.is_array() || values.size() != n ||
        original.size() != n || changed.size() != n)
      refuse("a row does not match the columns");
    for (std::size_t i = 0; i < n; ++i) {
      auto v = shape.convert(i, json_value(values[i]));
      auto o = shape.convert(i, json_value(original[i]));
      if (!v || !o) refuse("a row value does not suit its column");
      r.values.push_back(std::move(*v));
      r.original.push_back(std::move(*o));
      r.changed.push_back(changed[i].get<bool>());
    }
    r.status = status_of(rj.at("status").get<std::string>());
    if (!rj.at("rowid").is_null()) r.rowid = whole(rj.at("rowid"), "rowid", INT64_MIN, INT64_MAX);
    out.push_back(std::move(r));
  }
  return out;
}

// ---- The state

json state_json(const EngineState& s) {
  json j;
  j["format"] = kFormat;
  j["version"] = 1;
  j["dataobject"] = s.dataobject;
  j["definition"] = definition_json(s.def);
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
  if (!j.is_object() || j.value("format", "") != kFormat || !j.contains("version") ||
      !j["version"].is_number_integer() || j["version"].get<std::int64_t>() != 1)
    refuse("not a DataWindow state");
  Loaded l;
  l.dataobject = j.at("dataobject").get<std::string>();
  l.def = definition_from_json(j.at("definition"), l.dataobject);
  l.def.name = l.dataobject;
  l.rows = RowData::for_definition(l.def);
  l.rows.primary = json_rows(j.at("primary"), l.rows);
  l.rows.deleted = json_rows(j.at("delete"), l.rows);
  l.rows.filtered = json_rows(j.at("filter"), l.rows);
  if (auto it = j.find("current_row"); it != j.end())
    l.current_row = static_cast<long>(whole(*it, "current_row", 0, kMaxRowNumber));
  const json& children = j.at("children");
  if (!children.is_object()) refuse("children must be an object");
  for (auto it = children.begin(); it != children.end(); ++it) l.children.emplace_back(it.key(), load_state(it.value()));
  return l;
}

// Installing a state loads its nested reports' DataObjects by name, as set_dataobject does: check them first.
void check_nesting(const Loaded& l, std::vector<std::string> outer) {
  std::string why = nesting_problem(outer, l.dataobject, l.def);
  if (!why.empty()) refuse(why);
  outer.push_back(l.dataobject);
  for (auto& [name, child] : l.children) check_nesting(child, outer);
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
  dw::json j = dw::state_json(*s_);
  try {
    blob = j.dump();
  } catch (const dw::json::type_error&) {
    // Some text is not UTF-8: write those texts as their bytes.
    dw::wrap_bytes(j);
    try {
      blob = j.dump();
    } catch (const dw::json::exception& e) {
      blob.clear();
      return s_->fail(std::string("getfullstate: ") + e.what());
    }
  }
  return static_cast<long>(blob.size());
}

long DataWindowBase::setfullstate(const std::string& blob) {
  dw::Loaded l;
  try {
    dw::json j = dw::parse_json(blob, "the blob");
    if (blob.find(std::string("\"") + dw::kBytes + "\"") != std::string::npos) dw::unwrap_bytes(j);
    l = dw::load_state(j);
    dw::check_nesting(l, s_->ancestry(false));
  } catch (const std::exception& e) {
    return s_->fail(std::string("setfullstate: ") + e.what());
  }
  dw::install_state(*s_, std::move(l));
  return 1;
}

}  // namespace pb
