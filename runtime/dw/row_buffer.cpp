/*
 * Holds a buffer's rows as a front list, which other buffers may share, and a list behind it, so
 * that whole buffers copy cheaply and writes stay private. Reads of values take either list as it
 * is. Writes go through own() or list_to_change(), which first give this buffer rows it alone
 * holds; const reads of whole rows go through settle(), which keeps the replaced lists in
 * retired_. RowData groups three such buffers, fits values to the columns' kinds and counts
 * changes in a version.
 */
#include "runtime/dw/row_buffer.h"

#include <cmath>
#include <utility>

#include "runtime/builtins.h"
#include "runtime/dw/expression.h"

namespace pb::dw {

ColumnKind column_kind(const ColumnDef& c) {
  if (c.whole_number()) return ColumnKind::Whole;
  if (c.numeric()) return ColumnKind::Fraction;
  return ColumnKind::Text;
}

RowBuffer::RowBuffer(std::vector<Row> rows) : head_(std::make_shared<std::vector<Row>>(std::move(rows))) {}

RowBuffer::RowBuffer(RowBuffer&& o) { *this = std::move(o); }

RowBuffer& RowBuffer::operator=(RowBuffer&& o) {
  if (this == &o) return *this;
  // The source gets a new empty list rather than a null pointer, as size() and the others read
  // head_ unchecked.
  head_ = std::exchange(o.head_, std::make_shared<std::vector<Row>>());
  copies_ = std::exchange(o.copies_, false);
  tail_ = std::move(o.tail_);
  o.tail_.clear();
  retired_ = std::move(o.retired_);
  o.retired_.clear();
  return *this;
}

RowBuffer& RowBuffer::operator=(std::vector<Row> rows) {
  head_ = std::make_shared<std::vector<Row>>(std::move(rows));
  copies_ = false;
  tail_.clear();
  retired_.clear();
  return *this;
}

const RowValues& RowBuffer::values(std::size_t i) const {
  const std::size_t n = head_->size();
  // A copy differs in status, originals, flags and key but not in values, so copies_ needs no look
  // here.
  return i < n ? (*head_)[i].values() : tail_[i - n].values();
}

const Row& RowBuffer::operator[](std::size_t i) const {
  const std::size_t n = head_->size();
  if (i >= n) return tail_[i - n];
  if (copies_) settle();
  return (*head_)[i];
}

Row& RowBuffer::operator[](std::size_t i) { return own()[i]; }

const std::vector<Row>& RowBuffer::rows() const {
  settle();
  return *head_;
}

bool RowBuffer::in_pieces() const { return copies_ || !tail_.empty() || head_.use_count() > 1; }

// With 3 shared rows in front and 2 behind, position 4 becomes 1 in tail_ and the sharing lasts;
// position 1 makes own() gather all 5.
std::vector<Row>& RowBuffer::list_to_change(std::size_t& at) {
  const std::size_t n = head_->size();
  if (at >= n && in_pieces()) {
    at -= n;
    return tail_;
  }
  return own();
}

void RowBuffer::insert(std::size_t at, Row r) {
  auto& into = list_to_change(at);
  into.insert(into.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
}

void RowBuffer::insert(std::size_t at, std::vector<Row> rows) {
  auto& into = list_to_change(at);
  if (into.empty()) {
    into = std::move(rows);
    return;
  }
  into.insert(into.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(rows.begin()),
              std::make_move_iterator(rows.end()));
}

Row RowBuffer::take(std::size_t at) {
  auto& from = list_to_change(at);
  auto it = from.begin() + static_cast<std::ptrdiff_t>(at);
  Row r = std::move(*it);
  from.erase(it);
  return r;
}

void RowBuffer::erase(std::size_t at) { take(at); }

void RowBuffer::clear() { *this = std::vector<Row>(); }

bool RowBuffer::share_front(const RowBuffer& source, bool as_copies) {
  if (&source == this || !source.tail_.empty()) return false;
  // Gathers this buffer's rows before head_ is replaced, or those in front would be lost.
  std::vector<Row> behind = std::move(own());
  head_ = source.head_;
  copies_ = as_copies || source.copies_;
  tail_ = std::move(behind);
  return true;
}

std::vector<Row>& RowBuffer::own() {
  retired_.clear();
  if (!in_pieces()) return *head_;
  auto rows = std::make_shared<std::vector<Row>>();
  rows->reserve(size());
  // Rows seen as copies are really made copies here. Otherwise a front list with no other holder
  // gives up its rows, and a shared one is copied, so the other buffers keep theirs.
  if (copies_) {
    for (const Row& r : *head_) rows->push_back(r.copy());
  } else if (head_.use_count() == 1) {
    *rows = std::move(*head_);
  } else {
    *rows = *head_;
  }
  for (Row& r : tail_) rows->push_back(std::move(r));
  head_ = std::move(rows);
  tail_.clear();
  copies_ = false;
  return *head_;
}

void RowBuffer::settle() const {
  if (!copies_ && tail_.empty()) return;
  auto rows = std::make_shared<std::vector<Row>>();
  rows->reserve(size());
  for (const Row& r : *head_) rows->push_back(copies_ ? r.copy() : r);
  rows->insert(rows->end(), tail_.begin(), tail_.end());
  // References handed out earlier point into these two lists. Moving the vector keeps its elements
  // in place, and the retired pointer still counts as a holder, so a buffer sharing the front list
  // copies it before writing.
  retired_.push_back(std::move(head_));
  retired_.push_back(std::make_shared<const std::vector<Row>>(std::move(tail_)));
  tail_.clear();
  head_ = std::move(rows);
  copies_ = false;
}

RowData::RowData(std::vector<ColumnKind> kinds) : kinds_(std::move(kinds)) {}

RowData RowData::for_definition(const Definition& d) {
  std::vector<ColumnKind> kinds;
  kinds.reserve(d.columns.size());
  for (auto& c : d.columns) kinds.push_back(column_kind(c));
  return RowData(std::move(kinds));
}

RowBuffer& RowData::buffer(DwBuffer b) {
  switch (b) {
    case DwBuffer::Delete: return deleted;
    case DwBuffer::Filter: return filtered;
    default: return primary;
  }
}

const RowBuffer& RowData::buffer(DwBuffer b) const { return const_cast<RowData*>(this)->buffer(b); }

Row RowData::new_row(const Definition* d) const {
  std::vector<Value> values(kinds_.size());
  if (d) {
    for (std::size_t i = 0; i < kinds_.size() && i < d->columns.size(); ++i) {
      if (!d->columns[i].initial) continue;
      if (auto v = convert(i, Value(*d->columns[i].initial))) values[i] = std::move(*v);
    }
  }
  return Row::fresh(RowValues(values));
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
        // Cut toward zero, -2.7 gives -2; the limit lies just under the 64-bit range, about
        // 9.22e18, so the cast cannot overflow.
        d = std::trunc(d);
        if (d < -9.2e18 || d > 9.2e18) return std::nullopt;
        return Value(static_cast<long long>(d));
      }
      return Value(d);
    }
  }
  return std::nullopt;
}

// Also raises the version, which a direct call of Row::set() would leave unchanged.
void RowData::set(Row& r, std::size_t column, const Value& v) {
  r.set(column, v);
  touch();
}

void RowData::reset_update() {
  deleted.clear();
  // Looping over a non-const buffer calls own(), so shared rows are taken over before they are
  // marked and other buffers keep their statuses.
  for (auto* buf : {&primary, &filtered}) {
    for (Row& r : *buf) r.mark_stored();
  }
  touch();
}

}  // namespace pb::dw
