/*
 * Runs a report: DataWindowBase's methods work on one EngineState, which holds a definition, the
 * rows, the current row and page, and the nested reports. Definitions are shared until a change
 * makes a copy, and layout and page model are built when asked for and kept while what they depend
 * on stays the same. Nested reports are children with engines of their own, created by install()
 * and reloaded by modify(). Sharing lets several engines hold one RowData, linked through primary
 * and secondaries, while each keeps its own current row and page. The concrete classes must call
 * end_engine() in their destructors to undo these links.
 */
#include "runtime/dw/datawindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/builtins.h"
#include "runtime/dw/engine_state.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/page_content.h"
#include "runtime/dw/print.h"
#include "runtime/dw/property_store.h"
#include "runtime/dw/render.h"
#include "runtime/dw/row_context.h"

namespace pb {
namespace dw {

// The static keeps a hold of its own, so an engine using this definition never holds it alone:
// own_def() copies it before a change, and the common empty one stays empty.
const SharedDefinition& empty_definition() {
  static const SharedDefinition d = std::make_shared<Definition>(parse_definition("{}", ""));
  return d;
}

EngineState::EngineState(DataWindowBase& o) : owner(o), def_(empty_definition()), rows(std::make_shared<RowData>()) {}

Definition& EngineState::own_def() {
  // A definition is copied when another holds it too: the store, another report, a state being taken.
  // Every definition is made as a Definition (never a const one), so the one held alone may change.
  if (def_.use_count() > 1) def_ = std::make_shared<Definition>(*def_);
  // After a copy, references and ObjectDef pointers taken from def() earlier still lead to the old
  // definition, without the change. Take them again after assigning.
  return const_cast<Definition&>(*def_);
}

// Compares before it writes: setting a property to the value it has neither copies a shared
// definition nor costs a new layout. A property the layout does not read leaves the layout in
// place as well.
bool EngineState::assign(const Assignment& a) {
  if (!changes(def(), a)) return false;
  apply(own_def(), a);
  if (layout_reads(a.ref)) layout_changed();
  return true;
}

// Casts sideways from the PowerObject to the DataWindowBase of the same object. Null means that
// there is no such DataWindow, which callers take as "no primary" or "no child".
EngineState* EngineState::of(const Ref<PowerObject>& r) {
  auto* base = dynamic_cast<DataWindowBase*>(r.get());
  return base ? base->s_.get() : nullptr;
}

int EngineState::fail(std::string why) {
  last_error = std::move(why);
  return -1;
}

// Sharing ends first, while the links still belong to the old report: a primary's secondaries are
// left with empty rows of their own. The new definition must be in place before the rows are made,
// since their columns come from it, and the children follow last because they are made from its
// "report" objects.
void EngineState::install(SharedDefinition d, std::string name) {
  end_sharing();
  def_ = std::move(d);
  dataobject = std::move(name);
  layout_changed();
  rows = std::make_shared<RowData>(RowData::for_definition(def()));
  current_row = 0;
  page = 1;
  rebuild_children();
}

void EngineState::rebuild_children() {
  // The engine owns its children, so those that getchild() handed out earlier are destroyed here.
  children.clear();
  for (const ObjectDef& o : def().objects) {
    if (o.type != "report") continue;
    auto c = std::make_unique<DataWindowChild>(o.name, owner);
    auto it = o.props.find("dataobject");
    std::string name = it == o.props.end() ? std::string() : it->second;
    children.emplace_back(o.name, std::move(c));
    SharedDefinition nd;
    if (!name.empty()) nd = shared_definition(name);
    // The child must already be in the list, as load_child() finds it there by name. It is
    // installed in turn and builds its own children, so the whole tree loads depth first;
    // set_dataobject() and modify() run nesting_problem() beforehand, as a report nested in itself
    // would never end. A DataObject that cannot be loaded gives an empty child without a name, not
    // an error.
    load_child(o.name, nd ? std::move(nd) : empty_definition(), nd ? name : std::string());
  }
}

// Names the reports around this one, outermost first. For report "b" nested in "a", `self` gives
// {a, b} and its absence {a}. modify() includes the report itself because the new one goes inside
// it; set_dataobject() leaves it out because its name is being replaced.
std::vector<std::string> EngineState::ancestry(bool self) const {
  std::vector<std::string> names;
  if (self) names.push_back(dataobject);
  for (auto* c = dynamic_cast<const DataWindowChild*>(&owner.power_object()); c;) {
    names.push_back(c->parent().dataobject());
    c = dynamic_cast<const DataWindowChild*>(&c->parent().power_object());
  }
  std::reverse(names.begin(), names.end());
  return names;
}

namespace {

// Walks the nested reports depth first with `outer` as the stack of names above the current one.
// Each name is popped on the way back, so only an ancestor counts as a repeat: "a" may hold "b"
// twice, but "a" holding "b" holding "a" is refused. The depth limit counts the reports already on
// the stack, those the caller passed included.
std::string nesting_problem_in(std::vector<std::string>& outer, const std::string& name, const Definition& d) {
  if (!name.empty()) {
    for (const std::string& n : outer)
      if (same_name(n, name)) return "DataObject \"" + name + "\" is nested in itself";
  }
  if (outer.size() >= kMaxReportNesting)
    return "nested reports are nested more than " + std::to_string(kMaxReportNesting) + " deep";
  outer.push_back(name);
  std::string why;
  for (const ObjectDef& o : d.objects) {
    if (o.type != "report") continue;
    auto it = o.props.find("dataobject");
    if (it == o.props.end() || it->second.empty()) continue;
    auto nested = shared_definition(it->second);
    if (!nested) continue;  // it loads empty
    why = nesting_problem_in(outer, it->second, *nested);
    if (!why.empty()) break;
  }
  outer.pop_back();
  return why;
}

}  // namespace

std::string nesting_problem(std::vector<std::string> outer, const std::string& name, const Definition& d) {
  return nesting_problem_in(outer, name, d);
}

DataWindowChild* EngineState::child(std::string_view object) const {
  for (auto& [n, c] : children)
    if (same_name(n, object)) return c.get();
  return nullptr;
}

void EngineState::load_child(const std::string& object, SharedDefinition d, const std::string& name) {
  DataWindowChild* c = child(object);
  if (!c) return;
  of(Ref<PowerObject>(c))->install(std::move(d), name);
}

const ObjectDef* EngineState::pager_object() const { return dw::pager_object(def()); }

const ObjectLayout* EngineState::pager_layout() const {
  const ObjectDef* o = pager_object();
  // Relies on the layout keeping its objects in the definition's order: the pointer's distance
  // from the start of def().objects is the index in both. The result points into the cached layout
  // and must not be kept past a change to the definition.
  return o ? &layout()->objects[static_cast<std::size_t>(o - def().objects.data())] : nullptr;
}

EngineState* EngineState::pager_child() const {
  const ObjectDef* o = pager_object();
  if (!o) return nullptr;
  DataWindowChild* c = child(o->name);
  return c ? of(Ref<PowerObject>(c)) : nullptr;
}

// Counts the rows that make the pages. For a composite these are the rows of the nested report it
// pages by, or 0 without one, and not its own.
long EngineState::pager_rows() const {
  if (def().composite()) {
    EngineState* c = pager_child();
    return c ? static_cast<long>(c->rows->primary.size()) : 0;
  }
  return static_cast<long>(rows->primary.size());
}

namespace {

// What the pages of a report's rows are made from, but where its groups break. Read from the definition,
// not from the layout: counting pages needs a few band heights, not every object.
PageModel::Input band_input(const Definition& d, const RowData& rows) {
  PageModel::Input in;
  in.rows = static_cast<long>(rows.primary.size());
  in.header = band_px(d, "header");
  in.footer = band_px(d, "footer");
  in.detail = band_px(d, "detail");
  in.summary = band_px(d, "summary");
  // Band names count groups from 1: the group at index 0 has "header.1" and "trailer.1".
  for (std::size_t g = 0; g < d.groups.size(); ++g) {
    std::string n = std::to_string(g + 1);
    in.group_header.push_back(band_px(d, "header." + n));
    in.group_trailer.push_back(band_px(d, "trailer." + n));
    in.group_newpage.push_back(d.groups[g].newpage);
  }
  return in;
}

// The outermost group whose columns change at a row.
std::function<int(long)> group_breaks(const Definition& d, std::shared_ptr<RowData> rows) {
  std::vector<std::vector<int>> cols;
  for (const GroupDef& g : d.groups) {
    std::vector<int> c;
    for (auto& name : g.by) c.push_back(d.column_index(name));
    cols.push_back(std::move(c));
  }
  // Compares row r with the one before, outermost group first. With groups by region and then
  // city, a new region gives 0, a new city alone gives 1, and no change gives 2, the number of
  // groups. The first row, and a row out of range, gives 0, so that all groups start there. The
  // function holds the rows itself, so they live as long as the page model that calls it.
  return [rows = std::move(rows), cols = std::move(cols)](long r) -> int {
    if (r <= 1 || r > static_cast<long>(rows->primary.size())) return 0;
    const auto& a = rows->primary.values(static_cast<std::size_t>(r - 2));
    const auto& b = rows->primary.values(static_cast<std::size_t>(r - 1));
    for (std::size_t g = 0; g < cols.size(); ++g)
      for (int c : cols[g])
        if (c >= 0 && !a.equal(static_cast<std::size_t>(c), b, static_cast<std::size_t>(c))) return static_cast<int>(g);
    return static_cast<int>(cols.size());
  };
}

}  // namespace

// The layout is handed out as a shared pointer, so that a caller who copies it can go on using it
// after a change has put a newer one in the cache.
const std::shared_ptr<const Layout>& EngineState::layout() const {
  if (!layout_cache || layout_cache_version != layout_version) {
    layout_cache = std::make_shared<const Layout>(def());
    layout_cache_version = layout_version;
  }
  return layout_cache;
}

const PageModel& EngineState::page_model() const {
  // The report whose rows make the pages: this one, or the nested report a composite pages by.
  const EngineState* paged = def().composite() ? pager_child() : this;
  const PageGeometry g = page_geometry(def());
  PageModel::Input in;
  if (paged) in = band_input(paged->def(), *paged->rows);
  in.body = g.printable_height();
  // A composite's own frame takes its share of each page, and the nested rows get the height that
  // is left.
  if (def().composite()) in.body = g.printable_height() - composite_frame_height(def());
  // Only a grouped report's pages depend on what its rows hold.
  const bool grouped = paged && !paged->def().groups.empty();
  // An ungrouped report has an empty key: its row count and band heights are already in `in`, so a
  // changed item value costs no new model. A grouped one is keyed by the rows' address as well as
  // their version, because sharing can put another RowData in place.
  const ModelKey key = grouped ? ModelKey{paged->rows.get(), paged->rows->version()} : ModelKey{};
  if (model && key == model_key && in.same_pages(model->input())) return *model;
  if (grouped) in.break_level = group_breaks(paged->def(), paged->rows);
  // This destroys the model that earlier calls returned by reference, so do not hold such a
  // reference across a change of rows or definition.
  model = std::make_unique<PageModel>(std::move(in));
  model_key = key;
  return *model;
}

void EngineState::give_own_rows() {
  rows = std::make_shared<RowData>(RowData::for_definition(def()));
  current_row = 0;
  page = 1;
}

// Takes this one off its primary's list, together with entries whose objects are gone, and starts
// it on empty rows. The shared rows stay with the primary.
void EngineState::detach_from_primary() {
  if (EngineState* p = of(primary)) {
    auto& v = p->secondaries;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const Ref<PowerObject>& r) { return !r.valid() || r.same(&owner.power_object()); }),
            v.end());
  }
  primary = nullptr;
  give_own_rows();
}

// Ends both roles. A secondary leaves with empty rows, while a primary keeps its rows and each of
// its living secondaries gets empty ones. Where nothing is shared the rows stay as they are, so it
// may be called more than once.
void EngineState::end_sharing() {
  if (of(primary)) detach_from_primary();
  primary = nullptr;
  auto secs = std::move(secondaries);
  secondaries.clear();
  for (auto& r : secs) {
    if (EngineState* s = of(r)) {
      s->primary = nullptr;
      s->give_own_rows();
    }
  }
}

}  // namespace dw

using dw::EngineState;

// ---------------------------------------------------------------- DwObject, DwPath

DwObject::DwObject(std::string object_name, std::string object_type, std::string object_band)
    : PowerObject("dwobject", ObjectType::DwObject),
      name(std::move(object_name)),
      type(std::move(object_type)),
      band(std::move(object_band)) {}

// Only joins names: "a" followed by ["b"] gives "a.b". The path is looked up when get() or set()
// is called, so a wrong one throws there and not here.
DwPath DwPath::operator[](std::string_view link) const {
  return DwPath(owner_, path_.empty() ? std::string(link) : path_ + "." + std::string(link));
}

Value DwPath::get() const {
  auto* base = dynamic_cast<DataWindowBase*>(&*owner_);
  if (!base) throw RuntimeError("Null object reference");
  const dw::Definition& d = base->definition();
  auto ref = dw::resolve_path(d, path_);
  if (!ref) throw RuntimeError("Error accessing external object property " + path_);
  // What stands on the current page depends on the rows and the page, which the definition does
  // not hold, so these two are worked out by the engine.
  if (ref->target == dw::PropertyRef::Target::DataWindow) {
    if (ref->key == "firstrowonpage") return Value(std::to_string(base->first_row_on_page()));
    if (ref->key == "lastrowonpage") return Value(base->describe("datawindow.lastrowonpage"));
  }
  auto v = dw::read_property(d, *ref);
  if (!v) throw RuntimeError("Error accessing external object property " + path_);
  return Value(*v);
}

void DwPath::set(const Value& v) const {
  auto* base = dynamic_cast<DataWindowBase*>(&*owner_);
  if (!base) throw RuntimeError("Null object reference");
  // A null value is no error: the property keeps what it has.
  if (v.is_null()) return;
  std::string text = v.is_bool() ? (v.to_bool() ? "1" : "0") : dw::display_text(v);
  EngineState& s = *base->s_;
  std::string error;
  // The whole assignment is checked before anything is written, so a wrong path or value throws
  // with the definition unchanged.
  auto a = dw::plan_assignment(s.def(), path_, text, &error);
  if (!a) throw RuntimeError("Error accessing external object property " + path_ + ": " + error);
  if (a->kind == dw::PropKind::DataObject) {
    // Through modify, so that the nested report is reloaded as a modify does it.
    std::string answer = base->modify(path_ + "=" + dw::quote(a->value));
    if (!answer.empty()) throw RuntimeError("Error accessing external object property " + path_ + ": " + answer);
    return;
  }
  s.assign(*a);
}

// ---------------------------------------------------------------- DataWindowBase

DataWindowBase::DataWindowBase(PowerObject& self) : self_(&self), s_(std::make_unique<EngineState>(*this)) {}

DataWindowBase::~DataWindowBase() = default;

// Runs from the destructors of the concrete classes, while the object is still whole: leaving a
// primary compares this object with the entries in its list, and the children refer to their
// parent. Clearing the children runs the same step in each of them.
void DataWindowBase::end_engine() {
  if (!s_) return;
  s_->end_sharing();
  s_->children.clear();
}

const std::string& DataWindowBase::dataobject() const { return s_->dataobject; }
const dw::Definition& DataWindowBase::definition() const { return s_->def(); }
const std::string& DataWindowBase::last_error() const { return s_->last_error; }
void DataWindowBase::set_last_error(std::string why) { s_->last_error = std::move(why); }

int DataWindowBase::set_dataobject(std::string_view name) {
  if (name.empty()) {
    s_->install(dw::empty_definition(), "");
    return 1;
  }
  std::string error;
  auto d = dw::shared_definition(name, &error);
  if (d) error = dw::nesting_problem(s_->ancestry(false), std::string(name), *d);
  if (!d || !error.empty()) {
    // A failed load does not bring back the previous report: its rows are gone and the definition
    // is empty, but dataobject() answers the name that was asked for. The reason is in
    // last_error() and the result is -1.
    s_->install(dw::empty_definition(), std::string(name));
    return s_->fail(error);
  }
  s_->install(std::move(d), std::string(name));
  return 1;
}

// Most answers come from the definition alone. The hooks supply what needs the live engine: the
// rows on the current page, and expressions, where one that gives no value answers "!".
std::string DataWindowBase::describe(std::string_view text) const {
  dw::DescribeHooks hooks;
  hooks.computed = [this](std::string_view key) -> std::optional<std::string> {
    if (key == "firstrowonpage") return std::to_string(first_row_on_page());
    if (key == "lastrowonpage") return std::to_string(s_->page_model().last_row(current_page()));
    return std::nullopt;
  };
  hooks.evaluate = [this](const dw::EvaluateCall& call) -> std::string {
    auto v = evaluate(call.expression, call.row);
    return v ? dw::display_text(*v) : std::string("!");
  };
  return dw::describe_text(s_->def(), text, hooks);
}

std::optional<Value> DataWindowBase::evaluate(std::string_view expression, long row) const {
  auto e = dw::Expression::parse(expression);
  if (!e) return std::nullopt;
  const dw::PageModel& m = s_->page_model();
  // A row that exists is evaluated on the page it stands on, any other, such as 0, on the current
  // page. In a composite the row is matched against the nested report's rows, since those make the
  // pages.
  long page = (row >= 1 && row <= s_->pager_rows()) ? m.page_of_row(row) : current_page();
  // The layout only when the expression names a computed field: counting pages needs none.
  dw::RowContext ctx(s_->def(), [this]() -> const dw::Layout& { return *s_->layout(); }, *s_->rows, row, page,
                     m.page_count(), getrow());
  return e->evaluate(ctx);
}

std::string DataWindowBase::modify(const std::optional<std::string>& text) {
  if (!text) {
    s_->last_error = "Modify text is null";
    return s_->last_error;
  }
  return modify(std::string_view(*text));
}

// Works in three steps: plan the whole text, load each nested report it names, then apply. An
// error in the first two returns its text with the report unchanged, and "" means success.
// `loaded` runs parallel to the assignments and stays null where one is not a DataObject.
std::string DataWindowBase::modify(std::string_view text) {
  dw::ModifyPlan plan = dw::plan_modify(s_->def(), text);
  if (!plan.error.empty()) {
    s_->last_error = plan.error;
    return plan.error;
  }
  // Nested reports to load: all must load before anything changes.
  std::vector<dw::SharedDefinition> loaded(plan.assignments.size());
  for (std::size_t i = 0; i < plan.assignments.size(); ++i) {
    const auto& a = plan.assignments[i];
    if (a.kind != dw::PropKind::DataObject) continue;
    if (a.value.empty()) {
      loaded[i] = dw::empty_definition();
      continue;
    }
    std::string error;
    loaded[i] = dw::shared_definition(a.value, &error);
    if (loaded[i]) error = dw::nesting_problem(s_->ancestry(true), a.value, *loaded[i]);
    if (!loaded[i] || !error.empty()) {
      s_->last_error = "Line 1 Column 1: " + error;
      return s_->last_error;
    }
  }
  for (std::size_t i = 0; i < plan.assignments.size(); ++i) {
    const auto& a = plan.assignments[i];
    // The property is written before the child is loaded, so that the definition and the child
    // name the same DataObject.
    s_->assign(a);
    // A nested report's DataObject loads it anew even when it names the one it holds.
    if (a.kind == dw::PropKind::DataObject) s_->load_child(a.ref.object, std::move(loaded[i]), a.value);
  }
  return {};
}

DwPath DataWindowBase::object() { return DwPath(Ref<PowerObject>(self_), ""); }
DwPath DataWindowBase::object(std::string_view path) { return DwPath(Ref<PowerObject>(self_), std::string(path)); }

// ---- rows

long DataWindowBase::rowcount() const { return static_cast<long>(s_->rows->primary.size()); }
long DataWindowBase::deletedcount() const { return static_cast<long>(s_->rows->deleted.size()); }
long DataWindowBase::filteredcount() const { return static_cast<long>(s_->rows->filtered.size()); }
long DataWindowBase::modifiedcount() const {
  long n = 0;
  for (const dw::Row& r : std::as_const(s_->rows->primary))
    if (r.status() == DwItemStatus::DataModified || r.status() == DwItemStatus::NewModified) ++n;
  return n;
}

// Row 0 appends, any other row is inserted before: with 5 rows, insertrow(0) answers 6 and
// insertrow(2) answers 2.
long DataWindowBase::insertrow(long row) {
  auto& rows = *s_->rows;
  const long n = static_cast<long>(rows.primary.size());
  if (s_->def().columns.empty() || row < 0 || row > n) return -1;
  dw::Row r = rows.new_row(&s_->def());
  long at = row == 0 ? n + 1 : row;
  rows.primary.insert(static_cast<std::size_t>(at - 1), std::move(r));
  rows.touch();
  // The current row moves down with its data when the new one goes in at or above it. A current
  // row of 0, none chosen yet, stays 0, as `at` is at least 1.
  if (s_->current_row >= at) ++s_->current_row;
  return at;
}

int DataWindowBase::deleterow(long row) {
  auto& rows = *s_->rows;
  if (row == 0) row = getrow();
  const long n = static_cast<long>(rows.primary.size());
  if (row < 1 || row > n) return -1;
  // Only a row that was not new goes to the deleted buffer, where it still counts in
  // deletedcount(); a row added here and never saved disappears altogether.
  dw::Row r = rows.primary.take(static_cast<std::size_t>(row - 1));
  if (r.status() == DwItemStatus::NotModified || r.status() == DwItemStatus::DataModified)
    rows.deleted.push_back(std::move(r));
  rows.touch();
  // Deleting the current row itself leaves the number as it is, so the row after it becomes
  // current. If it was the last, getrow() clamps: with 5 rows and row 5 deleted, it answers 4.
  if (s_->current_row > row) --s_->current_row;
  return 1;
}

namespace {

// Columns count from 1 for callers, and an unknown name gives 0, which setitem() answers with -1
// and the readers with an exception.
int column_number(const dw::Definition& d, std::string_view column) { return d.column_index(column) + 1; }

// The position of an item's row in its buffer.
std::size_t item_index(const dw::RowData& rows, long row, int column, DwBuffer buffer) {
  const auto& buf = rows.buffer(buffer);
  if (row < 1 || row > static_cast<long>(buf.size()))
    throw RuntimeError("Row " + std::to_string(row) + " does not exist");
  if (column < 1 || static_cast<std::size_t>(column) > rows.column_count())
    throw RuntimeError("Column " + std::to_string(column) + " does not exist");
  return static_cast<std::size_t>(row - 1);
}

const dw::Row& item_row(const dw::RowData& rows, long row, int column, DwBuffer buffer) {
  return rows.buffer(buffer)[item_index(rows, row, column, buffer)];
}

// The values an item is read from: the row's, or its original values (null where the row has none that
// are not null). Values are read without taking rows shared with another buffer for this one's own.
const dw::RowValues* item_values(const dw::RowData& rows, long row, int column, DwBuffer buffer, bool original) {
  const std::size_t r = item_index(rows, row, column, buffer);
  return original ? rows.buffer(buffer)[r].originals() : &rows.buffer(buffer).values(r);
}

}  // namespace

int DataWindowBase::setitem(long row, std::string_view column, const Value& value) {
  return setitem(row, column_number(s_->def(), column), value);
}

int DataWindowBase::setitem(long row, int column, const Value& value) {
  auto& rows = *s_->rows;
  if (row < 1 || row > rowcount() || column < 1 || static_cast<std::size_t>(column) > rows.column_count()) return -1;
  // Converts before it touches the row, so a value that does not fit the column leaves the item
  // and its status as they were.
  auto v = rows.convert(static_cast<std::size_t>(column - 1), value);
  if (!v) return -1;
  rows.set(rows.primary[static_cast<std::size_t>(row - 1)], static_cast<std::size_t>(column - 1), *v);
  return 1;
}

std::optional<std::string> DataWindowBase::getitemstring(long row, std::string_view column, DwBuffer buffer,
                                                         bool original) const {
  int c = column_number(s_->def(), column);
  if (c < 1) throw RuntimeError("Column \"" + std::string(column) + "\" does not exist");
  return getitemstring(row, c, buffer, original);
}

std::optional<std::string> DataWindowBase::getitemstring(long row, int column, DwBuffer buffer, bool original) const {
  const dw::RowValues* values = item_values(*s_->rows, row, column, buffer, original);
  const auto i = static_cast<std::size_t>(column - 1);
  if (!values || values->is_null(i)) return std::nullopt;
  if (values->kind(i) == dw::RowValues::Kind::Text) return std::string(values->text(i));
  return dw::display_text((*values)[i]);
}

std::optional<double> DataWindowBase::getitemnumber(long row, std::string_view column, DwBuffer buffer,
                                                    bool original) const {
  int c = column_number(s_->def(), column);
  if (c < 1) throw RuntimeError("Column \"" + std::string(column) + "\" does not exist");
  return getitemnumber(row, c, buffer, original);
}

std::optional<double> DataWindowBase::getitemnumber(long row, int column, DwBuffer buffer, bool original) const {
  const dw::RowValues* values = item_values(*s_->rows, row, column, buffer, original);
  const auto i = static_cast<std::size_t>(column - 1);
  if (!values) return std::nullopt;
  // Numbers are returned straight from storage. Anything else is tried as text: "12.5" in a text
  // column gives 12.5, while "abc" throws. Null is an empty result and not 0.
  switch (values->kind(i)) {
    case dw::RowValues::Kind::Null: return std::nullopt;
    case dw::RowValues::Kind::Whole: return static_cast<double>(values->whole(i));
    case dw::RowValues::Kind::Fraction: return values->fraction(i);
    default: break;
  }
  const Value v = (*values)[i];
  std::string t = v.to_string();
  if (!isnumber(t)) throw RuntimeError("Column " + std::to_string(column) + " holds no number");
  return to_double_value(t);
}

DwItemStatus DataWindowBase::getitemstatus(long row, std::string_view column, DwBuffer buffer) const {
  if (column.empty()) {
    const auto& buf = s_->rows->buffer(buffer);
    if (row < 1 || row > static_cast<long>(buf.size()))
      throw RuntimeError("Row " + std::to_string(row) + " does not exist");
    return buf[static_cast<std::size_t>(row - 1)].status();
  }
  // From here the status is that of one item, not of the row. In a retrieved row where only one
  // column was set, that column answers DataModified and the others NotModified. An unknown name
  // gives column 0, which item_row() refuses before c - 1 is used as an index.
  int c = column_number(s_->def(), column);
  const dw::Row& r = item_row(*s_->rows, row, c, buffer);
  if (r.status() == DwItemStatus::New || r.status() == DwItemStatus::NewModified)
    return r.changed(static_cast<std::size_t>(c - 1)) ? DwItemStatus::NewModified : DwItemStatus::New;
  return r.changed(static_cast<std::size_t>(c - 1)) ? DwItemStatus::DataModified : DwItemStatus::NotModified;
}

// Clears the rows in place, so DataWindows sharing them lose them too; the others' row and page
// are brought into range when next read. The deleted rows are forgotten as well.
int DataWindowBase::reset() {
  auto& rows = *s_->rows;
  rows.primary.clear();
  rows.deleted.clear();
  rows.filtered.clear();
  rows.touch();
  s_->current_row = 0;
  s_->page = 1;
  return 1;
}

int DataWindowBase::setrow(long row) {
  // A composite has no current row of its own to set. Unlike scrolltorow(), this leaves the page
  // where it is.
  if (s_->def().composite()) return -1;
  if (row < 1 || row > rowcount()) return -1;
  s_->current_row = row;
  return 1;
}

long DataWindowBase::getrow() const {
  const long n = rowcount();
  if (n == 0) return 0;
  // The stored number may be 0 or past the end, as other sharers can add and remove rows. It is
  // put in range on reading: 0 gives row 1, and 7 with 3 rows gives 3.
  return std::clamp(s_->current_row, 1L, n);
}

int DataWindowBase::scrolltorow(long row) {
  const long n = s_->pager_rows();
  if (n == 0) return -1;
  // A row out of range is moved to the nearest end, not refused: 99 of 10 rows scrolls to row 10.
  const long r = std::clamp(row, 1L, n);
  s_->page = s_->page_model().page_of_row(r);
  // Counted even when neither row nor page changes, so that someone comparing row_scrolls() still
  // notices the call.
  ++s_->row_scrolls;
  if (!s_->def().composite()) s_->current_row = r;
  return 1;
}

long DataWindowBase::scrollnextpage() {
  if (s_->pager_rows() == 0) return -1;
  long p = current_page();
  // On the last page nothing moves and the answer is that page's first row, not an error. The
  // current row stays where it was.
  if (p < page_count()) s_->page = p + 1;
  return first_row_on_page();
}

long DataWindowBase::scrollpriorpage() {
  if (s_->pager_rows() == 0) return -1;
  long p = current_page();
  if (p > 1) s_->page = p - 1;
  return first_row_on_page();
}

int DataWindowBase::accepttext() { return 1; }

int DataWindowBase::rowscopy(long start, long end, DwBuffer source, DataWindowBase& target, long before,
                             DwBuffer target_buffer) {
  const dw::RowBuffer& src = std::as_const(*s_->rows).buffer(source);
  auto& dst_rows = *target.s_->rows;
  if (start < 1 || end < start || end > static_cast<long>(src.size())) return s_->fail("rowscopy: bad row range");
  if (!s_->rows->compatible(dst_rows)) return s_->fail("rowscopy: the columns do not match");
  auto& dst = dst_rows.buffer(target_buffer);
  const long count = end - start + 1;
  // A `before` outside the target's rows appends: with 4 rows there, 0 or 9 both give position 5.
  long at = before < 1 || before > static_cast<long>(dst.size()) ? static_cast<long>(dst.size()) + 1 : before;
  // Every row to the front (the print page's refresh): the copies share the source's rows until either side
  // changes them.
  const bool whole = start == 1 && end == static_cast<long>(src.size()) && at == 1 && &src != &dst;
  if (!whole || !dst.share_front(src, true)) {
    // The copies are complete before anything is inserted, because source and target may be the
    // same buffer, whose rows move during an insert.
    std::vector<dw::Row> copies;
    copies.reserve(static_cast<std::size_t>(count));
    for (long r = start; r <= end; ++r) copies.push_back(dw::Row::copied(src.values(static_cast<std::size_t>(r - 1))));
    dst.insert(static_cast<std::size_t>(at - 1), std::move(copies));
  }
  dst_rows.touch();
  // Keeps the target on the row it was on: with 3 rows copied in before row 2, current row 2
  // becomes 5.
  if (target_buffer == DwBuffer::Primary && target.s_->current_row >= at) target.s_->current_row += count;
  return 1;
}

// Reads tab-separated lines into a list of its own and adds them to the primary buffer at the end,
// so a bad value on any line returns -4 with no row added. An empty line in the middle still makes
// a row.
long DataWindowBase::importstring(std::string_view text) {
  auto& rows = *s_->rows;
  if (s_->def().columns.empty()) return -1;
  std::vector<dw::Row> imported;
  // A line a row: room for all at once, so that a large import holds no list of rows twice its size.
  imported.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() && pos >= text.size()) break;  // the text's last line ending
    std::vector<Value> values(rows.column_count());
    std::size_t col = 0, fs = 0;
    for (;;) {
      std::size_t tab = line.find('\t', fs);
      std::string_view field = line.substr(fs, tab == std::string_view::npos ? std::string_view::npos : tab - fs);
      if (col < rows.column_count()) {
        Value v;
        // An empty field is null in a column that is not text, while a text column gets the empty
        // string through convert().
        if (!(field.empty() && rows.kinds()[col] != dw::ColumnKind::Text)) {
          auto c = rows.convert(col, Value(std::string(field)));
          if (!c) {
            // Each line before this one gave one row, so the rows gathered so far plus one is the
            // line's number.
            s_->fail("importstring: line " + std::to_string(imported.size() + 1) + " column " +
                     std::to_string(col + 1) + " is no number");
            return -4;
          }
          v = std::move(*c);
        }
        values[col] = std::move(v);
      }
      // Counts fields beyond the last column too; these are skipped, not refused.
      ++col;
      if (tab == std::string_view::npos) break;
      fs = tab + 1;
    }
    // The items the line gives are changed; a short line leaves the others as a new row has them.
    if (col >= values.size()) {
      imported.push_back(dw::Row::copied(dw::RowValues(values)));
    } else {
      // With 4 columns, the line "a", tab, "b" ends with col at 2: the first two items are marked
      // changed, the last two are null and unmarked.
      std::vector<bool> changed(values.size(), false);
      std::fill_n(changed.begin(), col, true);
      imported.push_back(dw::Row::with(dw::RowValues(values), dw::RowValues::nulls(values.size()), std::move(changed),
                                       DwItemStatus::NewModified, std::nullopt));
    }
  }
  const long count = static_cast<long>(imported.size());
  rows.primary.insert(rows.primary.size(), std::move(imported));
  rows.touch();
  return count;
}

int DataWindowBase::getchild(std::string_view name, Ref<DataWindowChild>& child) {
  DataWindowChild* c = s_->child(name);
  if (!c) return -1;
  child = Ref<DataWindowChild>(c);
  return 1;
}

int DataWindowBase::sharedata(DataWindowBase& secondary) {
  // Sharing from a secondary shares its primary's rows.
  if (EngineState* p = EngineState::of(s_->primary)) return p->owner.sharedata(secondary);
  EngineState& sec = *secondary.s_;
  if (&secondary == this) return s_->fail("sharedata: a DataWindow cannot share with itself");
  if (!sec.secondaries.empty()) return s_->fail("sharedata: the secondary is itself a primary");
  // Tests against the columns of the secondary's definition, because its present rows are about to
  // be replaced.
  if (!dw::RowData::for_definition(sec.def()).compatible(*s_->rows))
    return s_->fail("sharedata: the columns do not match");
  // It must leave its old primary first, or that one would still list it and take the new rows
  // away when its own sharing ends. It also keeps a repeated call for the same pair from listing
  // the secondary twice.
  if (EngineState::of(sec.primary)) sec.detach_from_primary();
  sec.rows = s_->rows;
  sec.primary = Ref<PowerObject>(self_);
  sec.current_row = 0;
  sec.page = 1;
  s_->secondaries.push_back(Ref<PowerObject>(secondary.self_));
  return 1;
}

int DataWindowBase::sharedataoff() {
  if (EngineState::of(s_->primary)) {
    s_->detach_from_primary();
    return 1;
  }
  // Entries whose objects are gone do not count: a primary left with only those shares with nobody
  // and answers -1, as does a DataWindow that never shared.
  bool any = false;
  for (auto& r : s_->secondaries) any = any || r.valid();
  if (!any) {
    s_->secondaries.clear();
    return -1;
  }
  s_->end_sharing();
  return 1;
}

int DataWindowBase::settransobject(Transaction& transaction) {
  s_->transaction = &transaction;
  return 1;
}

long DataWindowBase::retrieve(const Args& arguments) { return dw::retrieve_rows(*s_, arguments); }

int DataWindowBase::update(bool accept, bool resetflag) {
  if (accept && accepttext() != 1) return -1;
  return dw::update_rows(*s_, resetflag);
}

int DataWindowBase::resetupdate() {
  s_->rows->reset_update();
  return 1;
}

int DataWindowBase::setredraw(bool on) {
  s_->redraw = on;
  return 1;
}
bool DataWindowBase::redraw() const { return s_->redraw; }

int DataWindowBase::print() { return print(true, false); }

int DataWindowBase::print(bool canceldialog, bool /*showprintdialog*/) {
  std::string error;
  // Pages are built one at a time as the printing asks for them. A cancel and a failure both
  // answer -1 and leave their text in last_error().
  const dw::PrintOutcome outcome =
      dw::print_report(s_->def(), page_count(), [this](long p) { return page_content(p); }, canceldialog, &error);
  if (outcome == dw::PrintOutcome::Printed) return 1;
  s_->last_error = error;
  // The person who cancelled knows; a print that failed says so, as the platform's print system does.
  if (outcome == dw::PrintOutcome::Failed) dw::tell_print_failed(error);
  return -1;
}

long DataWindowBase::page_count() const { return s_->page_model().page_count(); }

// The stored page can lie past the end once rows are deleted or bands change, so it is clamped on
// each read: page 5 of a report now 3 pages long reads as 3. std::clamp needs page_count() to be
// at least 1.
long DataWindowBase::current_page() const { return std::clamp(s_->page, 1L, page_count()); }
std::uint64_t DataWindowBase::row_scrolls() const { return s_->row_scrolls; }

long DataWindowBase::first_row_on_page() const { return s_->page_model().first_row(current_page()); }

long DataWindowBase::page_of_row(long row) const { return s_->page_model().page_of_row(row); }

std::string DataWindowBase::render_page(long page) const {
  // A page that does not exist has no blocks, so no lines.
  return dw::render_text(page_content(page));
}

dw::PageContent DataWindowBase::page_content(long page) const {
  const dw::PageModel& m = s_->page_model();
  if (page < 1 || page > m.page_count()) return {};
  // The view points into this engine without owning the rows or the definition, so it serves only
  // for this call.
  dw::ReportView view{&s_->def(), s_->layout(), s_->rows.get(), &m, getrow()};
  if (!s_->def().composite()) return dw::page_content(view, page);
  // The composite gives the frame and the child its rows, layout and current row. Both views take
  // the same page model, because page_model() already builds a composite's pages from this child's
  // rows.
  if (EngineState* c = s_->pager_child()) {
    dw::ReportView nested{&c->def(), c->layout(), c->rows.get(), &m, c->owner.getrow()};
    return dw::page_content(view, page, &nested, s_->pager_layout());
  }
  // No nested report: the page frame alone.
  static const dw::Definition& empty = *dw::empty_definition();
  static const auto empty_layout = std::make_shared<const dw::Layout>(empty);
  static const dw::RowData no_rows;
  dw::ReportView nested{&empty, empty_layout, &no_rows, &m, 0};
  return dw::page_content(view, page, &nested, nullptr);
}

// ---------------------------------------------------------------- the classes

DataWindow::DataWindow(std::string control_name)
    : WindowObject(std::move(control_name), ObjectType::DataWindow), DataWindowBase(static_cast<PowerObject&>(*this)) {}

DataWindow::~DataWindow() { end_engine(); }

DataStore::DataStore(std::string class_name)
    : PowerObject(std::move(class_name), ObjectType::DataStore), DataWindowBase(static_cast<PowerObject&>(*this)) {}

DataStore::~DataStore() { end_engine(); }

// The parent is kept as a plain pointer. That holds because the parent's engine owns the child and
// clears its children in end_engine(), before the parent is gone.
DataWindowChild::DataWindowChild(std::string object_name, DataWindowBase& parent)
    : PowerObject(std::move(object_name), ObjectType::DataWindowChild),
      DataWindowBase(static_cast<PowerObject&>(*this)),
      parent_(&parent) {}

DataWindowChild::~DataWindowChild() { end_engine(); }

}  // namespace pb
