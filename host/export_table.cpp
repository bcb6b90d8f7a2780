#include "host/export_table.h"

#include <algorithm>
#include <map>

#include "runtime/builtins.h"
#include "runtime/dw/definition.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/pagination.h"

namespace host::exporting {
namespace {

using pb::dw::ObjectDef;

std::string prop(const ObjectDef& o, std::string_view key) {
  auto it = o.props.find(key);
  return it == o.props.end() ? std::string() : it->second;
}

double number_prop(const ObjectDef& o, std::string_view key) { return pb::to_double_value(prop(o, key)); }

bool shown(const ObjectDef& o) { return prop(o, "visible") != "0"; }

// An object of a band that writes text, with where it stands across.
struct Placed {
  const ObjectDef* object;
  double x;
};

// Objects of a band that write text, left to right.
std::vector<Placed> band_objects(const pb::dw::Definition& d, std::string_view band) {
  std::vector<Placed> out;
  for (const ObjectDef& o : d.objects) {
    std::string type = pb::lower(o.type);
    if (pb::lower(o.band) != band || !shown(o)) continue;
    if (type == "column" || type == "compute" || type == "text") out.push_back({&o, number_prop(o, "x")});
  }
  std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
  return out;
}

}  // namespace

// Reads the rows as they are written: the columns once, then one line at a time.
class TableReader::Rows {
 public:
  Rows(pb::DataWindowBase& dw, const n_export_parm& options)
      : dw_(export_source(dw, nested_)), d_(dw_.definition()), o_(options) {
    head_.dataobject = dw_.dataobject();
    for (const Placed& p : band_objects(d_, "detail"))
      if (pb::lower(p.object->type) != "text") {
        columns_.push_back(p);
        const std::string& name = p.object->name;
        std::string title = dw_.describe(name + "_t.text");
        head_.columns.push_back(
            {name, title == "!" ? name : title, pb::dw::units_to_px_x(d_.units(), number_prop(*p.object, "width"))});
      }
    head_.data_rows = o_.ib_detail ? dw_.rowcount() : 0;
    if (&dw_ != &dw) {
      // The print page's texts: the first is its main title.
      for (const ObjectDef& o : dw.definition().objects) {
        if (pb::lower(o.type) != "text" || !shown(o)) continue;
        std::string text = prop(o, "text");
        if (text.empty()) continue;
        if (head_.title.empty()) head_.title = text;
        else head_.notes.push_back(text);
      }
    } else if (auto* control = dynamic_cast<pb::DataWindow*>(&dw.power_object()); control && control->title) {
      head_.title = *control->title;
    }
  }

  const TableHead& head() const { return head_; }

  long rows() const { return dw_.rowcount(); }

  bool write(TableWriter& out, const std::function<bool(long)>& going_on) {
    out.head(head_);
    if (o_.ib_header) {
      line_.kind = LineKind::Header;
      line_.cells.clear();
      for (const Column& c : head_.columns) line_.cells.push_back({c.title, false});
      out.line(line_);
    }

    const long n = dw_.rowcount();
    const long groups = static_cast<long>(d_.groups.size());
    for (long row = 1; row <= n; ++row) {
      if (going_on && !going_on(row - 1)) return false;
      long level = row == 1 ? 0 : changed_group(row);
      if (row > 1 && o_.ib_group_trailer)
        for (long g = groups; g > level; --g) band(out, "trailer." + std::to_string(g), row - 1, LineKind::GroupTrailer);
      if (o_.ib_group_header)
        for (long g = level + 1; g <= groups; ++g) band(out, "header." + std::to_string(g), row, LineKind::GroupHeader);
      if (o_.ib_detail) {
        line_.kind = LineKind::Detail;
        line_.cells.resize(columns_.size());
        for (std::size_t i = 0; i < columns_.size(); ++i) line_.cells[i] = value(*columns_[i].object, row);
        out.line(line_);
      }
    }
    if (n > 0 && o_.ib_group_trailer)
      for (long g = groups; g >= 1; --g) band(out, "trailer." + std::to_string(g), n, LineKind::GroupTrailer);
    if (o_.ib_summary) band(out, "summary", n, LineKind::Summary);
    if (o_.ib_footer) band(out, "footer", n, LineKind::Footer);
    out.end();
    return true;
  }

 private:
  // The outermost group (from 0) whose columns change between this row and the one before; the number
  // of groups when none does.
  long changed_group(long row) const {
    for (std::size_t g = 0; g < d_.groups.size(); ++g)
      for (const std::string& by : d_.groups[g].by)
        if (dw_.getitemstring(row, by) != dw_.getitemstring(row - 1, by)) return static_cast<long>(g);
    return static_cast<long>(d_.groups.size());
  }

  Cell value(const ObjectDef& o, long row) const {
    std::string type = pb::lower(o.type);
    if (type == "text") return {prop(o, "text"), false};
    if (type == "column") {
      if (row < 1) return {};
      auto v = dw_.getitemstring(row, o.name);
      int c = d_.column_index(o.name);
      return {v.value_or(""), v.has_value() && c >= 0 && d_.columns[static_cast<std::size_t>(c)].numeric()};
    }
    // A computed field is a number where its expression gives one, whatever its text looks like.
    auto v = dw_.evaluate(prop(o, "expression"), row);
    if (!v) return {};
    return {pb::dw::display_text(*v), v->is_number()};
  }

  // A band's texts and values as one line, each in the column it stands over (the next free one when
  // two stand over the same); a band that shows nothing gives no line.
  void band(TableWriter& out, const std::string& name, long row, LineKind kind) {
    auto found = bands_.find(name);
    if (found == bands_.end()) found = bands_.emplace(name, band_objects(d_, name)).first;
    const std::size_t n = columns_.size();
    line_.kind = kind;
    line_.cells.assign(n, Cell{});
    used_.assign(n, false);
    bool any = false;
    for (const Placed& p : found->second) {
      Cell c = value(*p.object, row);
      if (c.text.empty()) continue;
      any = true;
      std::size_t at = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (columns_[i].x <= p.x) at = i;
      while (at < n && used_[at]) ++at;
      if (at >= n) {
        line_.cells.push_back(std::move(c));
        used_.push_back(true);
      } else {
        line_.cells[at] = std::move(c);
        used_[at] = true;
      }
    }
    if (any) out.line(line_);
  }

  pb::Ref<pb::DataWindowChild> nested_;
  pb::DataWindowBase& dw_;
  const pb::dw::Definition& d_;
  const n_export_parm& o_;
  TableHead head_;
  std::vector<Placed> columns_;
  std::map<std::string, std::vector<Placed>, std::less<>> bands_;
  Line line_;  // the one line being written
  std::vector<bool> used_;
};

TableReader::TableReader(pb::DataWindowBase& dw, const n_export_parm& options)
    : rows_(std::make_unique<Rows>(dw, options)) {}
TableReader::~TableReader() = default;
const TableHead& TableReader::head() const { return rows_->head(); }
long TableReader::rows() const { return rows_->rows(); }
bool TableReader::write(TableWriter& out, const std::function<bool(long)>& going_on) {
  return rows_->write(out, going_on);
}

}  // namespace host::exporting
