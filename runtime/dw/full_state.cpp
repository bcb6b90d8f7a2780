// getfullstate / setfullstate: a DataWindow's whole state as bytes (JSON text): the DataObject name, the
// definition with its run-time changes, every buffer's rows with their statuses and keys, the current row
// and the nested reports. The rows are written straight as text, a report of many rows being most of it;
// a row's original values that are all null are written as one null, and its changed flags that are all
// the same as that one flag.
//
// A state set from the very bytes that the last getfullstate of this process wrote (the preview's intake of
// a DataStore) takes its rows from the object they were written from instead of reading them back: the two
// share them until either side changes them.
//
// Texts travel byte for byte. JSON strings hold UTF-8 only, so a text that is not well-formed UTF-8 (GBK
// bytes, a stray byte) is written as {"$bytes": "<hex>"} in its place, and read back as the same bytes.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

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

// ---- Writing: JSON text straight from the rows

void put_string(std::string& out, const std::string& text) {
  if (!utf8_valid(text)) {
    out += "{\"";
    out += kBytes;
    out += "\":\"";
    out += hex(text);
    out += "\"}";
    return;
  }
  static const char digits[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the run of characters that go as they are
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '"' && c != '\\' && c >= 0x20) continue;
    out.append(text, plain, i - plain);
    plain = i + 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += "\\u00";
      out += digits[c >> 4];
      out += digits[c & 0xF];
    }
  }
  out.append(text, plain, std::string::npos);
  out += '"';
}

template <class T>
void put_number(std::string& out, T n) {
  char buf[32];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

void put_value(std::string& out, const Value& v) {
  if (v.is_null()) {
    out += "null";
  } else if (v.is_bool()) {
    out += v.to_bool() ? "true" : "false";
  } else if (v.is_integer()) {
    put_number(out, v.to_long());
  } else if (v.is_double()) {
    // The shortest text that reads back as the same double, and as a double.
    const std::size_t from = out.size();
    put_number(out, v.to_double());
    if (out.find_first_of(".e", from) == std::string::npos) out += ".0";
  } else if (const auto* text = std::get_if<std::string>(&v.storage())) {
    put_string(out, *text);
  } else {
    put_string(out, v.to_string());
  }
}

void put_values(std::string& out, const std::vector<Value>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    put_value(out, values[i]);
  }
  out += ']';
}

void put_originals(std::string& out, const Row& r) {
  out += '[';
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (i) out += ',';
    put_value(out, r.original(i));
  }
  out += ']';
}

void put_flags(std::string& out, const Row& r) {
  out += '[';
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (i) out += ',';
    out += r.changed(i) ? "true" : "false";
  }
  out += ']';
}

// Original values that are all null are written as one null, changed flags that are all the same as the one
// flag: most rows are so.
void put_rows(std::string& out, const RowBuffer& buffer) {
  out += '[';
  bool first = true;
  for (const Row& r : buffer.rows()) {
    if (!first) out += ',';
    first = false;
    out += "{\"status\":\"";
    out += status_name(r.status);
    out += "\",\"values\":";
    put_values(out, r.values());
    out += ",\"original\":";
    if (r.originals_null()) out += "null";
    else put_originals(out, r);
    out += ",\"changed\":";
    if (auto flag = r.uniform_changed()) out += *flag ? "true" : "false";
    else put_flags(out, r);
    out += ",\"rowid\":";
    if (r.rowid) put_number(out, *r.rowid);
    else out += "null";
    out += '}';
  }
  out += ']';
}

// A tree's JSON text; texts in it that are not UTF-8 go as their bytes.
void put_json(std::string& out, json j) {
  try {
    out += j.dump();
  } catch (const json::type_error&) {
    wrap_bytes(j);
    out += j.dump();
  }
}

std::vector<Row> json_rows(const json& j, const RowData& shape) {
  std::vector<Row> out;
  if (!j.is_array()) refuse("a buffer must be a list");
  const std::size_t n = shape.column_count();
  for (const json& rj : j) {
    const json& values = rj.at("values");
    const json& original = rj.at("original");
    const json& changed = rj.at("changed");
    // Original values may be one null for all, changed flags one flag for all.
    if (!values.is_array() || values.size() != n || !(original.is_null() || (original.is_array() && original.size() == n)) ||
        !(changed.is_boolean() || (changed.is_array() && changed.size() == n)))
      refuse("a row does not match the columns");
    std::vector<Value> row_values, row_original;
    std::vector<bool> row_changed;
    row_values.reserve(n);
    row_original.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto v = shape.convert(i, json_value(values[i]));
      auto o = shape.convert(i, original.is_null() ? Value() : json_value(original[i]));
      if (!v || !o) refuse("a row value does not suit its column");
      row_values.push_back(std::move(*v));
      row_original.push_back(std::move(*o));
      row_changed.push_back(changed.is_boolean() ? changed.get<bool>() : changed[i].get<bool>());
    }
    std::optional<std::int64_t> rowid;
    if (!rj.at("rowid").is_null()) rowid = whole(rj.at("rowid"), "rowid", INT64_MIN, INT64_MAX);
    out.push_back(Row::with(std::move(row_values), std::move(row_original), std::move(row_changed),
                            status_of(rj.at("status").get<std::string>()), rowid));
  }
  return out;
}

// ---- The state

// About what the state's text takes: the rows' items at a guess, and the rest as a little.
std::size_t expected_size(const EngineState& s) {
  std::size_t rows = s.rows->primary.size() + s.rows->deleted.size() + s.rows->filtered.size();
  std::size_t size = 4096 + rows * (80 + s.rows->column_count() * 16);
  for (auto& [name, child] : s.children) size += expected_size(*EngineState::of(Ref<PowerObject>(child.get())));
  return size;
}

void put_state(std::string& out, const EngineState& s) {
  out += "{\"format\":\"";
  out += kFormat;
  out += "\",\"version\":1,\"dataobject\":";
  put_string(out, s.dataobject);
  out += ",\"definition\":";
  put_json(out, definition_json(s.def));
  out += ",\"primary\":";
  put_rows(out, s.rows->primary);
  out += ",\"delete\":";
  put_rows(out, s.rows->deleted);
  out += ",\"filter\":";
  put_rows(out, s.rows->filtered);
  out += ",\"current_row\":";
  put_number(out, s.current_row);
  out += ",\"children\":{";
  bool first = true;
  for (auto& [name, child] : s.children) {
    if (!first) out += ',';
    first = false;
    put_string(out, name);
    out += ':';
    put_state(out, *EngineState::of(Ref<PowerObject>(child.get())));
  }
  out += "}}";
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

// ---- The state last written, to be taken again from its own bytes

// A check of the bytes, four words at a time.
std::uint64_t bytes_check(std::string_view bytes) {
  std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                           0x27D4EB2F165667C5ull ^ bytes.size()};
  std::size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    for (int k = 0; k < 4; ++k) {
      std::uint64_t w;
      std::memcpy(&w, bytes.data() + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * 0xFF51AFD7ED558CCDull;
      lane[k] ^= lane[k] >> 29;
    }
  }
  std::uint64_t h = lane[0] ^ (lane[1] * 31) ^ (lane[2] * 961) ^ (lane[3] * 29791);
  for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3ull;
  h ^= h >> 33;
  return h * 0xC4CEB9FE1A85EC53ull;
}

// What setfullstate would read back from those bytes, its rows shared with the object written.
struct Written {
  std::uint64_t check = 0;
  std::size_t size = 0;
  Loaded state;
};

std::optional<Written>& last_written() {
  static std::optional<Written> written;
  return written;
}

// As load_state reads it: the definition through its JSON form, the rows shared.
Loaded state_as_written(const EngineState& s) {
  Loaded l;
  l.dataobject = s.dataobject;
  l.def = definition_from_json(definition_json(s.def), l.dataobject);
  l.def.name = l.dataobject;
  l.rows = RowData::for_definition(l.def);
  l.rows.primary = s.rows->primary;
  l.rows.deleted = s.rows->deleted;
  l.rows.filtered = s.rows->filtered;
  l.current_row = s.current_row;
  for (auto& [name, child] : s.children)
    l.children.emplace_back(name, state_as_written(*EngineState::of(Ref<PowerObject>(child.get()))));
  return l;
}

// The state of the bytes, when they are those last written (taken once: a second setting reads them).
std::optional<Loaded> take_written(std::string_view blob) {
  auto& written = last_written();
  if (!written || written->size != blob.size() || written->check != bytes_check(blob)) return std::nullopt;
  Loaded l = std::move(written->state);
  written.reset();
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
  blob.clear();
  // Room for the rows at the start, so that a large state is not copied as it grows.
  blob.reserve(dw::expected_size(*s_));
  try {
    dw::put_state(blob, *s_);
  } catch (const dw::json::exception& e) {
    blob.clear();
    return s_->fail(std::string("getfullstate: ") + e.what());
  }
  dw::last_written() = dw::Written{dw::bytes_check(blob), blob.size(), dw::state_as_written(*s_)};
  return static_cast<long>(blob.size());
}

long DataWindowBase::setfullstate(const std::string& blob) {
  dw::Loaded l;
  try {
    if (auto written = dw::take_written(blob)) {
      l = std::move(*written);
    } else {
      dw::json j = dw::parse_json(blob, "the blob");
      if (blob.find(std::string("\"") + dw::kBytes + "\"") != std::string::npos) dw::unwrap_bytes(j);
      l = dw::load_state(j);
    }
    dw::check_nesting(l, s_->ancestry(false));
  } catch (const std::exception& e) {
    return s_->fail(std::string("setfullstate: ") + e.what());
  }
  dw::install_state(*s_, std::move(l));
  return 1;
}

}  // namespace pb
