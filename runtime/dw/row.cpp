#include "runtime/dw/row.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pb::dw {
namespace {

const Value kNull;

// The same value, to the bit: a saved state gives back exactly the original values it holds.
bool identical(const Value& a, const Value& b) {
  const auto* x = std::get_if<double>(&a.storage());
  const auto* y = std::get_if<double>(&b.storage());
  if (x && y) return std::memcmp(x, y, sizeof *x) == 0;
  return a.storage() == b.storage();
}

}  // namespace

Row Row::stored(std::vector<Value> values, std::optional<std::int64_t> rowid) {
  return Row(std::move(values), Came::Stored, DwItemStatus::NotModified, rowid);
}

Row Row::fresh(std::vector<Value> values) { return Row(std::move(values), Came::Fresh, DwItemStatus::New, std::nullopt); }

Row Row::copied(std::vector<Value> values) {
  return Row(std::move(values), Came::Copied, DwItemStatus::NewModified, std::nullopt);
}

Row Row::with(std::vector<Value> values, std::vector<Value> original, std::vector<bool> flags, DwItemStatus s,
              std::optional<std::int64_t> key) {
  const bool none_changed = std::none_of(flags.begin(), flags.end(), [](bool c) { return c; });
  const bool all_changed = std::all_of(flags.begin(), flags.end(), [](bool c) { return c; });
  const bool null_originals = std::all_of(original.begin(), original.end(), [](const Value& v) { return v.is_null(); });
  Row r(std::move(values), Came::Fresh, s, key);
  if (null_originals && none_changed) return r;
  if (null_originals && all_changed) {
    r.came_ = Came::Copied;
    return r;
  }
  if (none_changed && std::equal(original.begin(), original.end(), r.values_.begin(), r.values_.end(), identical)) {
    r.came_ = Came::Stored;
    return r;
  }
  r.edits_ = std::make_unique<Edits>(Edits{std::move(original), std::move(flags)});
  return r;
}

Row::Row(const Row& o)
    : status(o.status),
      rowid(o.rowid),
      values_(o.values_),
      edits_(o.edits_ ? std::make_unique<Edits>(*o.edits_) : nullptr),
      came_(o.came_) {}

Row& Row::operator=(const Row& o) {
  if (this != &o) *this = Row(o);
  return *this;
}

const Value& Row::original(std::size_t column) const {
  if (edits_) return edits_->original[column];
  return came_ == Came::Stored ? values_[column] : kNull;
}

bool Row::changed(std::size_t column) const {
  if (edits_) return edits_->changed[column];
  return came_ == Came::Copied;
}

bool Row::originals_null() const {
  auto all_null = [](const std::vector<Value>& values) {
    return std::all_of(values.begin(), values.end(), [](const Value& v) { return v.is_null(); });
  };
  if (edits_) return all_null(edits_->original);
  return came_ != Came::Stored || all_null(values_);
}

std::optional<bool> Row::uniform_changed() const {
  if (values_.empty()) return std::nullopt;
  if (!edits_) return came_ == Came::Copied;
  const auto& flags = edits_->changed;
  if (std::adjacent_find(flags.begin(), flags.end(), std::not_equal_to<>()) != flags.end()) return std::nullopt;
  return flags[0];
}

Row::Edits& Row::edits() {
  if (!edits_) {
    edits_ = std::make_unique<Edits>();
    if (came_ == Came::Stored) edits_->original = values_;
    else edits_->original.resize(values_.size());
    edits_->changed.assign(values_.size(), came_ == Came::Copied);
  }
  return *edits_;
}

void Row::set(std::size_t column, Value v) {
  Edits& e = edits();
  values_[column] = std::move(v);
  e.changed[column] = true;
  if (status == DwItemStatus::NotModified) status = DwItemStatus::DataModified;
  else if (status == DwItemStatus::New) status = DwItemStatus::NewModified;
}

void Row::mark_stored() {
  status = DwItemStatus::NotModified;
  edits_.reset();
  came_ = Came::Stored;
}

}  // namespace pb::dw
