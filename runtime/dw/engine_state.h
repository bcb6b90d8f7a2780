#pragma once
// Private: the state behind a DataWindowBase, shared by the files of the engine.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/dw/datawindow.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/property_store.h"
#include "runtime/dw/row_buffer.h"

namespace pb::dw {

struct EngineState {
  explicit EngineState(DataWindowBase& o);

  DataWindowBase& owner;
  std::string dataobject;
  // The definition: the one loaded, shared with every report that shows it, until a change makes a copy of
  // this report's own.
  const Definition& def() const { return *def_; }
  // The definition to change in place.
  Definition& own_def();
  SharedDefinition def_;
  std::shared_ptr<RowData> rows;
  Ref<PowerObject> primary;                  // set on a secondary
  std::vector<Ref<PowerObject>> secondaries;  // set on a primary
  long current_row = 0;
  long page = 1;
  // Counts scrolltorow calls: a row asked for is shown from its page's top even when the page stays.
  std::uint64_t row_scrolls = 0;
  Transaction* transaction = nullptr;
  bool redraw = true;
  // Nested reports by their report object's name.
  std::vector<std::pair<std::string, std::unique_ptr<DataWindowChild>>> children;
  std::string last_error;

  // The layout of the definition, read again only after a change of what it holds (layout_reads).
  const std::shared_ptr<const Layout>& layout() const;
  void layout_changed() { ++layout_version; }
  std::uint64_t layout_version = 1;
  mutable std::shared_ptr<const Layout> layout_cache;
  mutable std::uint64_t layout_cache_version = 0;

  // The pagination model, made again only when what it is made from has changed: the paper, the band
  // heights and, on a grouped report, the rows. A zoom, the rulers or a change of an object leave it.
  struct ModelKey {
    const void* rows = nullptr;  // the rows a grouped report's breaks are read from
    std::uint64_t rows_version = 0;
    bool operator==(const ModelKey&) const = default;
  };
  mutable std::unique_ptr<PageModel> model;
  mutable ModelKey model_key;

  // Installs a definition: fresh rows, fresh nested reports.
  void install(SharedDefinition d, std::string name);
  // Applies a checked assignment: false when it changes nothing (the definition then stays shared).
  bool assign(const Assignment& a);
  // The nested report that a composite pages by, and its report object and that object's layout; null when
  // there is none.
  EngineState* pager_child() const;
  const ObjectDef* pager_object() const;
  const ObjectLayout* pager_layout() const;
  const PageModel& page_model() const;
  long pager_rows() const;
  // Loads (or empties, for "") a nested report's definition into its child.
  void load_child(const std::string& object, SharedDefinition d, const std::string& name);
  // The DataObject names of the reports this one is nested in, outermost first (empty for a control or a
  // DataStore); with `self`, this one's own name last.
  std::vector<std::string> ancestry(bool self) const;
  DataWindowChild* child(std::string_view object) const;
  void rebuild_children();

  // Sharing.
  static EngineState* of(const Ref<PowerObject>& r);
  void end_sharing();
  void detach_from_primary();
  void give_own_rows();

  // Errors.
  int fail(std::string why);
};

// The definition of no DataObject.
const SharedDefinition& empty_definition();

// Nested reports load their DataObjects in turn: the deepest nesting allowed, counting the outermost report.
constexpr std::size_t kMaxReportNesting = 8;
// Why the definition `d` of DataObject `name`, installed inside the reports `outer` (their DataObject names,
// outermost first), would nest reports in themselves or deeper than allowed; "" when it would not.
// Follows its nested reports' DataObjects as installing it would load them.
std::string nesting_problem(std::vector<std::string> outer, const std::string& name, const Definition& d);

// The database bridge (db_bridge.cpp).
long retrieve_rows(EngineState& s, const Args& arguments);
int update_rows(EngineState& s, bool resetflag);

}  // namespace pb::dw
