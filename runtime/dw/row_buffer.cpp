#include "runtime/dw/row_buffer.h"

#include <cmath>

#include "runtime/builtins.h"
#include "runtime/dw/expression.h"

namespace pb::dw {

ColumnKind column_kind(const ColumnDef& c) {
  if (c.whole_number()) return ColumnKind::Whole;
  if (c.numeric()) return ColumnKind::Fraction;
  return ColumnKind::Text;
}

RowData::RowData(std::vector<ColumnKind> kinds) : kinds_(std::move(kinds)) {}

RowData RowData::for_definition(const Definition& d) {
  std::vector<ColumnKind> kinds;
  kinds.reserve(d.columns.size());
  for (auto& c : d.columns) kinds.push_back(column_kind(c));
  return RowData(std::move(kinds));
}

std::vector<Row>& RowData::buffer(DwBuffer b) {
  switch (b) {
    case DwBuffer::Delete: return deleted;
    case DwBuffer::Filter: return filtered;
    default: return primary;
  }
}

const std::vector<Row>& RowData::buffer(DwBuffer b) const { return const_cast<RowData*>(this)->buffer(b); }

Row RowData::new_row(const Definition* d) const {
  Row r;
  r.values.resize(kinds_.size());
  r.original.resize(kinds_.size());
  r.changed.assign(kinds_.size(), false);
  r.status = DwItemStatus::New;
  if (d) {
    for (std::size_t i = 0; i < kinds_.size() && i < d->columns.size(); ++i) {
      if (!d->columns[i].initial) continue;
      if (auto v = convert(i, Value(*d->columns[i].initial))) r.values[i] = std::move(*v);
    }
  }
  return r;
}

std::optional<Value> RowData::convert(std::size_t column, const Value& v) const {
  if (column >= kinds_.size()) return std::nullopt;
  if (v.is_null()) return Value();
  switch (kinds_[column]) {
    case ColumnKind::Text:
      if (v.is_string()) return v;
      if (v.is_number() || v.is_bool()) return Value(display_text(v));
      return std::nullopt;
    case ColumnKind::Whole:
    case ColumnKind::Fraction: {
      double d;
      if (v.is_number()) {
        d = v.to_double();
      } else if (v.is_string()) {
        if (!isnumber(v.to_string())) return std::nullopt;
        d = to_double_value(v.to_string());
      } else if (v.is_bool()) {
        d = v.to_bool() ? 1 : 0;
      } else {
        return std::nullopt;
      }
      if (!std::isfinite(d)) return std::nullopt;
      if (kinds_[column] == ColumnKind::Whole) {
        d = std::trunc(d);
        if (d < -9.2e18 || d > 9.2e18) return std::nullopt;
        return Value(static_cast<long long>(d));
      }
      return Value(d);
    }
  }
  return std::nullopt;
}

void RowData::set(Row& r, std::size_t column, Value v) {
  r.values[column] = std::move(v);
  r.changed[column] = true;
  if (r.status == DwItemStatus::NotModified) r.status = DwItemStatus::DataModified;
  else if (r.status == DwItemStatus::New) r.status = DwItemStatus::NewModified;
  touch();
}

void RowData::reset_update() {
  deleted.clear();
  for (auto* buf : {&primary, &filtered}) {
    for (Row& r : *buf) {
      r.status = DwItemStatus::NotModified;
      r.original = r.values;
      r.changed.assign(r.values.size(), false);
    }
  }
  touch();
}

}  // namespace pb::dw
