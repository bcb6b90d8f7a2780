#pragma once
// DataWindow object definitions: the in-memory form of a datawindows/*.json file and the lookup path
// that finds one by its DataObject name. datawindows/README.md documents the file format.
#include <boost/container/flat_map.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pb::dw {

// Properties are kept as the text describe answers, under lower-case dotted keys ("font.face"), in one
// sorted block per object that copies of a definition share until one of them changes it: a report's
// first modify copies its definition, and the copy then costs a count per object, not its properties.
class PropertyMap {
 public:
  using Map = boost::container::flat_map<std::string, std::string, std::less<>>;
  using value_type = Map::value_type;
  using iterator = Map::iterator;
  using const_iterator = Map::const_iterator;

  const_iterator begin() const { return map().begin(); }
  const_iterator end() const { return map().end(); }
  // Iterating to change values takes a block of this map's own.
  iterator begin() { return own().begin(); }
  iterator end() { return own().end(); }
  std::size_t size() const { return map().size(); }
  bool empty() const { return map().empty(); }
  const_iterator find(std::string_view key) const { return map().find(key); }
  std::size_t count(std::string_view key) const { return map().count(key); }
  bool contains(std::string_view key) const { return map().contains(key); }
  const std::string& at(std::string_view key) const;  // throws std::out_of_range

  std::string& operator[](const std::string& key) { return own()[key]; }
  template <class... A>
  iterator emplace_hint(const_iterator hint, A&&... args) {
    const auto at = hint - map().begin();  // the block the hint is in may be shared, and copied below
    Map& m = own();
    return m.emplace_hint(m.begin() + at, std::forward<A>(args)...);
  }
  template <class... A>
  std::pair<iterator, bool> emplace(A&&... args) {
    return own().emplace(std::forward<A>(args)...);
  }
  std::size_t erase(std::string_view key);
  void clear() { block_.reset(); }

  friend bool operator==(const PropertyMap& a, const PropertyMap& b) { return a.map() == b.map(); }

 private:
  const Map& map() const;
  Map& own();

  std::shared_ptr<Map> block_;  // null while empty
};

// Names compared as the engine compares object, column and band names: without regard to ASCII case.
bool same_name(std::string_view a, std::string_view b);
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const;
};
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return same_name(a, b); }
};
// Positions in a list by name.
using NameIndex = std::unordered_map<std::string, std::size_t, NameHash, NameEqual>;

struct ColumnDef {
  std::string name;    // as written; lookups ignore case
  std::string type;    // "char(40)", "string", "long", "int", "number", "decimal(2)", "real", "date" …
  std::string dbname;  // the table's column (defaults to name)
  bool key = false;    // part of the update key when the table is not keyed by rowid
  bool update = true;  // written by update()
  std::optional<std::string> initial;  // value of an inserted row (null when absent)

  // Numbers: long/int/integer/ulong (whole) and number/decimal/real/double (fractional).
  bool numeric() const;
  bool whole_number() const;
};

// header, detail, footer, summary, and per group "header.N" / "trailer.N" (N from 1).
struct BandDef {
  std::string name;
  PropertyMap props;  // "height", "color"
};

struct GroupDef {
  std::vector<std::string> by;  // columns whose change starts a new group
  bool newpage = false;         // each group starts on a new page
};

struct ObjectDef {
  std::string name;
  std::string type;  // column, compute, text, report, picture, line, rectangle, ellipse, groupbox, button
  std::string band;  // a band name, or "foreground"/"background" for the page layers
  PropertyMap props;
};

struct TableArgument {
  std::string name;
  std::string type;  // "number" or "string"
};

// The database side of a database-backed object.
struct TableDef {
  std::string name;
  std::vector<TableArgument> arguments;
  // WHERE column = :argument, joined with AND, in this order.
  std::vector<std::pair<std::string, std::string>> where;
  // ORDER BY terms: "rowid" or a column's dbname, each optionally followed by " desc".
  std::vector<std::string> order;
  // true: rows are keyed by SQLite's rowid (tables without a unique key); false: by the key columns.
  bool rowid_key = true;
};

struct Definition {
  std::string name;  // the DataObject name
  // DataWindow-level properties: "units", "processing", "color", "print.orientation", "print.margin.left" …
  PropertyMap props;
  std::vector<BandDef> bands;
  std::vector<GroupDef> groups;
  std::vector<ColumnDef> columns;
  std::vector<ObjectDef> objects;
  std::optional<TableDef> table;
  // The objects and columns by name, so that a lookup costs the same in a report of any width.
  // parse_definition builds them; whoever adds or removes objects or columns afterwards calls reindex().
  // While a list's size differs from its index's, lookups in it scan the list.
  NameIndex object_names, column_names;
  void reindex();

  ObjectDef* find_object(std::string_view name);
  const ObjectDef* find_object(std::string_view name) const;
  // Column position from 0, or -1.
  int column_index(std::string_view name) const;
  BandDef* find_band(std::string_view name);
  const BandDef* find_band(std::string_view name) const;
  // A band's height in the object's units (0 when the band is absent).
  double band_height(std::string_view name) const;
  std::string prop(std::string_view key, std::string_view fallback = {}) const;
  // The same where it lies: valid while the definition is not changed (and `fallback` lives).
  std::string_view prop_view(std::string_view key, std::string_view fallback = {}) const;
  int units() const;
  bool composite() const { return prop_view("processing") == "5"; }
};

class DefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a definition file's text. `name` is used when the file names none. Throws DefinitionError.
Definition parse_definition(std::string_view json_text, std::string_view name = {});
// The same format back, with properties as flat dotted keys: parse_definition(to_json(d)) == d.
std::string to_json(const Definition& d);

// A definition as loaded, shared by whoever shows it and never changed: a report that changes its
// definition changes a copy of its own.
using SharedDefinition = std::shared_ptr<const Definition>;

// Finds <dataobject>.json (the name without regard to case) in the search directories, then among the
// definitions given with define(). null with a reason in *error when there is none or it is malformed.
// Each is parsed once per process (runtime/dw/definition_store.cpp): a file again only when it has changed,
// a definition given in memory again when it is given anew.
SharedDefinition shared_definition(std::string_view dataobject, std::string* error = nullptr);
// The same as a copy of the caller's own; nullopt where shared_definition answers null.
std::optional<Definition> load_definition(std::string_view dataobject, std::string* error = nullptr);

// The library's own datawindows/ folder in its data folder (pb::data_directory()); the environment variable
// PRINTING_DATAWINDOWS names another one.
std::string library_directory();
// Directories a test or example adds; searched before the library's, the last added first.
void add_search_directory(std::string dir);
void remove_search_directory(std::string_view dir);
void clear_search_directories();
std::vector<std::string> search_directories();
// In-memory definitions (generated reports, benchmarks): found when no file has the name.
void define(std::string name, std::string json_text);
void undefine(std::string_view name);
// A definition built into a library from a file's bytes (tools/definition_code.cpp), made now, as the library
// loads: a file found with exactly these bytes gives it instead of being parsed. The text must outlive its use.
void build_in(std::string_view file_text, Definition (*build)());

// The engine's identifier rule for object, column, table and argument names.
bool valid_identifier(std::string_view s);

}  // namespace pb::dw
