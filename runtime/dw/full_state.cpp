// getfullstate / setfullstate: a DataWindow's whole state as bytes (JSON text): the DataObject name, the
// definition with its run-time changes, every buffer's rows with their statuses and keys, the current row
// and the nested reports. The rows are written straight as text, a report of many rows being most of it;
// a row's original values that are all null are written as one null, and its changed flags that are all
// the same as that one flag.
//
// getfullstate takes the state into its blob as it is, and the bytes are written from that only when they
// are first read. Such a blob set while its bytes are unchanged (the preview's intake of a DataStore) gives
// its rows and its definition to the report set without their going out as text and back: the two share them
// until either side changes them.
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
#include "runtime/dw/shortest_double.h"
#include "runtime/dw/text_out.h"
#include "runtime/utf8.h"

namespace pb {
namespace dw {
namespace {

using json = Json;
constexpr const char* kFormat = "pb-datawindow-state";
constexpr char kBytes[] = "$bytes";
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

constexpr char kHexDigits[] = "0123456789abcdef";

char* write_hex(char* p, std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    *p++ = kHexDigits[c >> 4];
    *p++ = kHexDigits[c & 0xF];
  }
  return p;
}

std::string hex(const std::string& bytes) {
  std::string out(bytes.size() * 2, '\0');
  write_hex(out.data(), bytes);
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

std::string_view status_name(DwItemStatus s) {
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
//
// A row asks for room for the most it can take and is written into it through a pointer: a report's rows
// are most of a state, and appending them item by item costs more than the items.

// What a value takes written at most, when it is no text: a number, null, true or false.
constexpr std::size_t kItemRoom = 40;

template <std::size_t N>
char* copy(char* p, const char (&s)[N]) {
  std::memcpy(p, s, N - 1);
  return p + N - 1;
}

// What a text of `n` bytes takes written at most: every byte escaped as \u00XX, or the bytes in hex.
std::size_t string_room(std::size_t n) { return 6 * n + 16; }

// A text that does not go as it is: escaped, or as its bytes when it is not UTF-8.
char* write_escaped(char* p, std::string_view text) {
  if (!utf8_valid(text)) {
    p = copy(p, "{\"");
    p = copy(p, kBytes);
    p = copy(p, "\":\"");
    p = write_hex(p, text);
    return copy(p, "\"}");
  }
  *p++ = '"';
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      *p++ = '\\';
      *p++ = ch;
    } else if (c < 0x20) {
      p = copy(p, "\\u00");
      *p++ = kHexDigits[c >> 4];
      *p++ = kHexDigits[c & 0xF];
    } else {
      *p++ = ch;
    }
  }
  *p++ = '"';
  return p;
}

// Whether any of the eight bytes of `w` is a control character, not ASCII, a quote or a backslash.
[[gnu::always_inline]] inline bool needs_escape(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto has_zero = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHigh) != 0; };
  return (w & kHigh) != 0 || ((w - kOnes * 0x20) & ~w & kHigh) != 0 || has_zero(w ^ (kOnes * '"')) ||
         has_zero(w ^ (kOnes * '\\'));
}

// The first n (below 8) bytes of s, the rest of the word blanks: words of fixed size only, copied whole.
std::uint64_t short_word(const char* s, std::size_t n) {
  char b[8];
  std::memset(b, ' ', 8);
  switch (n) {
    case 7: std::memcpy(b, s, 7); break;
    case 6: std::memcpy(b, s, 6); break;
    case 5: std::memcpy(b, s, 5); break;
    case 4: std::memcpy(b, s, 4); break;
    case 3: std::memcpy(b, s, 3); break;
    case 2: std::memcpy(b, s, 2); break;
    case 1: b[0] = s[0]; break;
    default: break;
  }
  std::uint64_t w;
  std::memcpy(&w, b, 8);
  return w;
}

char* write_string(char* p, std::string_view text) {
  // Printable ASCII without a quote or a backslash goes as it is: almost every text. Eight bytes at a time,
  // the room for the text escaped leaving space enough for the last word written whole; a text's last bytes
  // are read as the word that ends it (or, for a short text, padded with blanks).
  const char* s = text.data();
  const std::size_t n = text.size();
  char* q = p + 1;
  *p = '"';
  std::uint64_t w;
  if (n < 8) {
    w = short_word(s, n);
    if (needs_escape(w)) return write_escaped(p, text);
    std::memcpy(q, &w, 8);
  } else {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::memcpy(&w, s + i, 8);
      if (needs_escape(w)) return write_escaped(p, text);
      std::memcpy(q + i, &w, 8);
    }
    if (i < n) {
      std::memcpy(&w, s + n - 8, 8);
      if (needs_escape(w)) return write_escaped(p, text);
      std::memcpy(q + n - 8, &w, 8);
    }
  }
  q[n] = '"';
  return q + n + 1;
}

void put_string(TextOut& out, std::string_view text) {
  out.advance(write_string(out.room(string_room(text.size())), text));
}

template <class T>
char* write_number(char* p, T n) {
  return std::to_chars(p, p + kItemRoom, n).ptr;
}

char* write_flag(char* p, bool flag) { return flag ? copy(p, "true") : copy(p, "false"); }

// What an item takes written at most.
std::size_t item_room(const RowValues& values, std::size_t i) {
  return values.kind(i) == RowValues::Kind::Text ? string_room(values.text(i).size()) : kItemRoom;
}

char* write_item(char* p, const RowValues& values, std::size_t i) {
  switch (values.kind(i)) {
    case RowValues::Kind::Null: return copy(p, "null");
    case RowValues::Kind::False: return write_flag(p, false);
    case RowValues::Kind::True: return write_flag(p, true);
    case RowValues::Kind::Whole: return write_number(p, values.whole(i));
    case RowValues::Kind::Fraction: {
      // The shortest text that reads back as the same double, and as a double.
      char* const from = p;
      p = write_shortest(p, values.fraction(i));
      return std::find_if(from, p, [](char c) { return c == '.' || c == 'e'; }) == p ? copy(p, ".0") : p;
    }
    case RowValues::Kind::Text: return write_string(p, values.text(i));
  }
  return copy(p, "null");
}

// A list of one item per column.
template <class Write>
char* write_list(char* p, std::size_t n, Write&& write) {
  *p++ = '[';
  for (std::size_t i = 0; i < n; ++i) {
    if (i) *p++ = ',';
    p = write(p, i);
  }
  *p++ = ']';
  return p;
}

char* write_status(char* p, DwItemStatus s) {
  const std::string_view name = status_name(s);
  std::memcpy(p, name.data(), name.size());
  return p + name.size();
}

// Original values that are all null are written as one null, changed flags that are all the same as the one
// flag: most rows are so.
void put_rows(TextOut& out, const RowBuffer& buffer) {
  out.put('[');
  bool first = true;
  for (const Row& r : buffer.rows()) {
    const RowValues& values = r.values();
    const RowValues* originals = r.originals_null() ? nullptr : r.originals();
    const std::optional<bool> flag = r.uniform_changed();
    std::size_t room = 128 + kItemRoom;
    for (std::size_t i = 0; i < values.size(); ++i) room += item_room(values, i) + 1;
    if (originals)
      for (std::size_t i = 0; i < originals->size(); ++i) room += item_room(*originals, i) + 1;
    if (!flag) room += 6 * r.size();

    char* p = out.room(room);
    if (!first) *p++ = ',';
    first = false;
    p = copy(p, "{\"status\":\"");
    p = write_status(p, r.status());
    p = copy(p, "\",\"values\":");
    p = write_list(p, values.size(), [&](char* q, std::size_t i) { return write_item(q, values, i); });
    p = copy(p, ",\"original\":");
    if (originals)
      p = write_list(p, originals->size(), [&](char* q, std::size_t i) { return write_item(q, *originals, i); });
    else p = copy(p, "null");
    p = copy(p, ",\"changed\":");
    if (flag) p = write_flag(p, *flag);
    else p = write_list(p, r.size(), [&](char* q, std::size_t i) { return write_flag(q, r.changed(i)); });
    p = copy(p, ",\"rowid\":");
    if (const std::optional<std::int64_t> rowid = r.rowid()) p = write_number(p, *rowid);
    else p = copy(p, "null");
    *p++ = '}';
    out.advance(p);
  }
  out.put(']');
}

std::vector<Row> json_rows(const json& j, const RowData& shape) {
  std::vector<Row> out;
  if (!j.is_array()) refuse("a buffer must be a list");
  const std::size_t n = shape.column_count();
  // A row's values on their way into its packed form.
  std::vector<Value> row_values, row_original;
  row_values.reserve(n);
  row_original.reserve(n);
  for (const json& rj : j) {
    const json& values = rj.at("values");
    const json& original = rj.at("original");
    const json& changed = rj.at("changed");
    // Original values may be one null for all, changed flags one flag for all.
    if (!values.is_array() || values.size() != n || !(original.is_null() || (original.is_array() && original.size() == n)) ||
        !(changed.is_boolean() || (changed.is_array() && changed.size() == n)))
      refuse("a row does not match the columns");
    row_values.clear();
    row_original.clear();
    std::vector<bool> row_changed;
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
    out.push_back(Row::with(RowValues(row_values), RowValues(row_original), std::move(row_changed),
                            status_of(rj.at("status").get<std::string>()), rowid));
  }
  return out;
}

// ---- The state

// A report's state as getfullstate took it: what its bytes are written from, and what setfullstate takes
// straight from its blob while the blob's bytes are still those it would write. The rows are shared with
// the report until either side changes them; the definition stays the report's as it was, the report making
// a copy of its own at its next change. Its text is written only with the bytes.
struct Taken {
  std::string object;  // a nested report's report object
  std::string dataobject;
  SharedDefinition def;
  std::size_t columns = 0;
  RowBuffer primary, deleted, filtered;
  long current_row = 0;
  std::vector<Taken> children;
};

// A tree's JSON text; texts in it that are not UTF-8 go as their bytes.
std::string json_text(const json& j) {
  try {
    return j.dump();
  } catch (const json::type_error&) {
    json wrapped = j;
    wrap_bytes(wrapped);
    return wrapped.dump();
  }
}

Taken take(const EngineState& s, std::string object = {}) {
  Taken t;
  t.object = std::move(object);
  t.dataobject = s.dataobject;
  t.def = s.def_;
  t.columns = s.rows->column_count();
  t.primary = s.rows->primary;
  t.deleted = s.rows->deleted;
  t.filtered = s.rows->filtered;
  t.current_row = s.current_row;
  for (auto& [name, child] : s.children) t.children.push_back(take(*EngineState::of(Ref<PowerObject>(child.get())), name));
  return t;
}

// About what the state's text takes: the rows' items at a guess, and the rest as a little.
std::size_t expected_size(const Taken& t) {
  std::size_t rows = t.primary.size() + t.deleted.size() + t.filtered.size();
  std::size_t size = 16384 + rows * (80 + t.columns * 16);
  for (const Taken& child : t.children) size += expected_size(child);
  return size;
}

void put_state(TextOut& out, const Taken& t) {
  out.put("{\"format\":\"");
  out.put(kFormat);
  out.put("\",\"version\":1,\"dataobject\":");
  put_string(out, t.dataobject);
  out.put(",\"definition\":");
  out.put(json_text(definition_json(*t.def)));
  out.put(",\"primary\":");
  put_rows(out, t.primary);
  out.put(",\"delete\":");
  put_rows(out, t.deleted);
  out.put(",\"filter\":");
  put_rows(out, t.filtered);
  out.put(",\"current_row\":");
  out.advance(write_number(out.room(kItemRoom), t.current_row));
  out.put(",\"children\":{");
  bool first = true;
  for (const Taken& child : t.children) {
    if (!first) out.put(',');
    first = false;
    put_string(out, child.object);
    out.put(':');
    put_state(out, child);
  }
  out.put("}}");
}

// What a blob filled by getfullstate holds until its bytes are read.
class TakenState final : public Blob::Content {
 public:
  explicit TakenState(Taken t) : taken_(std::move(t)) {}
  const Taken& taken() const { return taken_; }
  void write(std::string& out) const override {
    // Room for the rows at the start, so that a large state is not copied as it grows.
    out.reserve(out.size() + expected_size(taken_));
    TextOut text(out);
    put_state(text, taken_);
    text.flush();
  }

 private:
  Taken taken_;
};

// A state read and checked, ready to install.
struct Loaded {
  std::string dataobject;
  SharedDefinition def;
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
  Definition def = definition_from_json(j.at("definition"), l.dataobject);
  def.name = l.dataobject;
  l.def = std::make_shared<Definition>(std::move(def));
  l.rows = RowData::for_definition(*l.def);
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

// As load_state reads the bytes of a taken state, the definition and the rows shared.
Loaded load_taken(const Taken& t) {
  Loaded l;
  l.dataobject = t.dataobject;
  l.def = t.def;
  if (l.def->name != l.dataobject) {
    auto named = std::make_shared<Definition>(*l.def);
    named->name = l.dataobject;
    l.def = std::move(named);
  }
  l.rows = RowData::for_definition(*l.def);
  l.rows.primary = t.primary;
  l.rows.deleted = t.deleted;
  l.rows.filtered = t.filtered;
  l.current_row = t.current_row;
  for (const Taken& child : t.children) l.children.emplace_back(child.object, load_taken(child));
  return l;
}

// Installing a state loads its nested reports' DataObjects by name, as set_dataobject does: check them first.
void check_nesting(const Loaded& l, std::vector<std::string> outer) {
  std::string why = nesting_problem(outer, l.dataobject, *l.def);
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

long DataWindowBase::getfullstate(Blob& blob) const {
  blob = Blob(std::make_shared<const dw::TakenState>(dw::take(*s_)));
  return 1;
}

long DataWindowBase::setfullstate(const Blob& blob) {
  dw::Loaded l;
  try {
    if (const auto* taken = dynamic_cast<const dw::TakenState*>(blob.content())) {
      l = dw::load_taken(taken->taken());
    } else {
      const std::string& bytes = blob.bytes();
      dw::json j = dw::parse_json(bytes, "the blob");
      if (bytes.find(std::string("\"") + dw::kBytes + "\"") != std::string::npos) dw::unwrap_bytes(j);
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
