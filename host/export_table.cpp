#include "host/export_table.h"

#include <algorithm>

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

// Objects of a band that write text, left to right.
std::vector<const ObjectDef*> band_objects(const pb::dw::Definition& d, std::string_view band) {
  std::vector<const ObjectDef*> out;
  for (const ObjectDef& o : d.objects) {
    std::string type = pb::lower(o.type);
    if (pb::lower(o.band) != band || !shown(o)) continue;
    if (type == "column" || type == "compute" || type == "text") out.push_back(&o);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ObjectDef* a, const ObjectDef* b) { return number_prop(*a, "x") < number_prop(*b, "x"); });
  return out;
}

class Reader {
 public:
  Reader(pb::DataWindowBase& dw, const n_export_parm& options) : dw_(dw), d_(dw.definition()), o_(options) {}

  Table read() {
    Table t;
    t.dataobject = dw_.dataobject();
    for (const ObjectDef* o : band_objects(d_, "detail"))
      if (pb::lower(o->type) != "text") {
        columns_.push_back(o);
        std::string title = dw_.describe(o->name + "_t.text");
        t.columns.push_back({o->name, title == "!" ? o->name : title,
                             pb::dw::units_to_px_x(d_.units(), number_prop(*o, "width"))});
      }
    if (o_.ib_header) {
      Line header{LineKind::Header, {}};
      for (const Column& c : t.columns) header.cells.push_back({c.title, false});
      t.lines.push_back(std::move(header));
    }

    const long n = dw_.rowcount();
    const long groups = static_cast<long>(d_.groups.size());
    for (long row = 1; row <= n; ++row) {
      long level = row == 1 ? 0 : changed_group(row);
      if (row > 1 && o_.ib_group_trailer)
        for (long g = groups; g > level; --g) add_band(t, "trailer." + std::to_string(g), row - 1, LineKind::GroupTrailer);
      if (o_.ib_group_header)
        for (long g = level + 1; g <= groups; ++g) add_band(t, "header." + std::to_string(g), row, LineKind::GroupHeader);
      if (o_.ib_detail) {
        Line line{LineKind::Detail, {}};
        for (const ObjectDef* c : columns_) line.cells.push_back(value(*c, row));
        t.lines.push_back(std::move(line));
        ++t.data_rows;
      }
    }
    if (n > 0 && o_.ib_group_trailer)
      for (long g = groups; g >= 1; --g) add_band(t, "trailer." + std::to_string(g), n, LineKind::GroupTrailer);
    if (o_.ib_summary) add_band(t, "summary", n, LineKind::Summary);
    if (o_.ib_footer) add_band(t, "footer", n, LineKind::Footer);
    return t;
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
  void add_band(Table& t, const std::string& band, long row, LineKind kind) const {
    const std::size_t n = columns_.size();
    std::vector<Cell> cells(n);
    std::vector<bool> used(n, false);
    bool any = false;
    for (const ObjectDef* o : band_objects(d_, band)) {
      Cell c = value(*o, row);
      if (c.text.empty()) continue;
      any = true;
      std::size_t at = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (number_prop(*columns_[i], "x") <= number_prop(*o, "x")) at = i;
      while (at < n && used[at]) ++at;
      if (at >= n) {
        cells.push_back(std::move(c));
        used.push_back(true);
      } else {
        cells[at] = std::move(c);
        used[at] = true;
      }
    }
    if (any) t.lines.push_back({kind, std::move(cells)});
  }

  pb::DataWindowBase& dw_;
  const pb::dw::Definition& d_;
  const n_export_parm& o_;
  std::vector<const ObjectDef*> columns_;
};

}  // namespace

Table read_table(pb::DataWindowBase& dw, const n_export_parm& options) {
  pb::Ref<pb::DataWindowChild> nested;
  pb::DataWindowBase& source = export_source(dw, nested);
  Table t = Reader(source, options).read();
  if (&source != &dw) {
    // The print page's texts: the first is its main title.
    for (const ObjectDef& o : dw.definition().objects) {
      if (pb::lower(o.type) != "text" || !shown(o)) continue;
      std::string text = prop(o, "text");
      if (text.empty()) continue;
      if (t.title.empty()) t.title = text;
      else t.notes.push_back(text);
    }
  } else if (auto* control = dynamic_cast<pb::DataWindow*>(&dw.power_object()); control && control->title) {
    t.title = *control->title;
  }
  return t;
}

}  // namespace host::exporting
