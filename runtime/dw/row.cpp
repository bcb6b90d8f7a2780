/*
 * Keeps a row compact by deriving its original values and changed flags from how it came, and
 * gives it an Edits of its own only when they no longer follow from that. The readers original(),
 * originals(), changed() and uniform_changed() look at edits_ first and fall back on came_. set()
 * goes through edits() to build that record, and mark_stored() drops it again. with() sorts a
 * saved state back into the compact forms where it can.
 */
#include "runtime/dw/row.h"

#include <algorithm>
#include <utility>

namespace pb::dw {

static_assert(sizeof(Row) == 32);

Row Row::stored(RowValues values, std::optional<std::int64_t> rowid) {
  return Row(std::move(values), Came::Stored, DwItemStatus::NotModified, rowid);
}

Row Row::fresh(RowValues values) { return Row(std::move(values), Came::Fresh, DwItemStatus::New, std::nullopt); }

Row Row::copied(RowValues values) {
  return Row(std::move(values), Came::Copied, DwItemStatus::NewModified, std::nullopt);
}

Row Row::with(RowValues values, RowValues original, std::vector<bool> flags, DwItemStatus s,
              std::optional<std::int64_t> key) {
  const bool none_changed = std::none_of(flags.begin(), flags.end(), [](bool c) { return c; });
  const bool all_changed = std::all_of(flags.begin(), flags.end(), [](bool c) { return c; });
  const bool null_originals = original.all_null();
  Row r(std::move(values), Came::Fresh, s, key);
  // A row with no columns passes both flag tests, and this branch takes it as fresh.
  if (null_originals && none_changed) return r;
  if (null_originals && all_changed) {
    r.came_ = Came::Copied;
    return r;
  }
  // A saved state gives back exactly the original values it holds: the same to the bit.
  if (none_changed && original.identical(r.values_)) {
    r.came_ = Came::Stored;
    return r;
  }
  r.edits_ = std::make_unique<Edits>(Edits{std::move(original), std::move(flags)});
  return r;
}

Row::Row(const Row& o)
    : values_(o.values_),
      edits_(o.edits_ ? std::make_unique<Edits>(*o.edits_) : nullptr),
      rowid_(o.rowid_),
      status_(o.status_),
      came_(o.came_),
      has_rowid_(o.has_rowid_) {}

Row& Row::operator=(const Row& o) {
  if (this != &o) *this = Row(o);
  return *this;
}

Value Row::original(std::size_t column) const {
  const RowValues* o = originals();
  return o ? (*o)[column] : Value();
}

const RowValues* Row::originals() const {
  if (edits_) return &edits_->original;
  return came_ == Came::Stored ? &values_ : nullptr;
}

bool Row::changed(std::size_t column) const {
  if (edits_) return edits_->changed[column];
  return came_ == Came::Copied;
}

bool Row::originals_null() const {
  const RowValues* o = originals();
  return !o || o->all_null();
}

std::optional<bool> Row::uniform_changed() const {
  if (values_.size() == 0) return std::nullopt;
  if (!edits_) return came_ == Came::Copied;
  const auto& flags = edits_->changed;
  // Looks for two neighbours that differ: flags 0, 0, 1 differ at the second pair, so there is no
  // common flag.
  if (std::adjacent_find(flags.begin(), flags.end(), std::not_equal_to<>()) != flags.end()) return std::nullopt;
  return flags[0];
}

Row::Edits& Row::edits() {
  if (!edits_) {
    edits_ = std::make_unique<Edits>();
    edits_->original = came_ == Came::Stored ? values_ : RowValues::nulls(values_.size());
    edits_->changed.assign(values_.size(), came_ == Came::Copied);
  }
  return *edits_;
}

void Row::set(std::size_t column, const Value& v) {
  // Must come before the value changes: for a stored row edits() copies values_ as the originals,
  // so setting 5 to 7 keeps 5 as the original.
  Edits& e = edits();
  values_.set(column, v);
  e.changed[column] = true;
  if (status() == DwItemStatus::NotModified) status_ = static_cast<std::uint8_t>(DwItemStatus::DataModified);
  else if (status() == DwItemStatus::New) status_ = static_cast<std::uint8_t>(DwItemStatus::NewModified);
}

// Without edits and as Stored, the current values themselves serve as the originals, so nothing is
// copied; the key stays.
void Row::mark_stored() {
  status_ = static_cast<std::uint8_t>(DwItemStatus::NotModified);
  edits_.reset();
  came_ = Came::Stored;
}

}  // namespace pb::dw
