#pragma once
// One row of a DataWindow buffer: its values, and what update() needs of it: its status, its database key
// and, per column, the value as retrieved or last updated and whether the item was set since.
//
// Most rows are never changed after they come (retrieved, imported, copied, inserted): their original values
// and changed flags follow from how they came, so such a row holds its values alone, packed in one
// allocation (runtime/dw/row_values.h). A row takes original values and flags of its own at its first change.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/dw/row_values.h"
#include "runtime/value.h"

namespace pb {

// The run time's dwItemStatus: NotModified!, DataModified!, New!, NewModified!.
enum class DwItemStatus { NotModified, DataModified, New, NewModified };

namespace dw {

class Row {
 public:
  Row() = default;
  // A row as the database holds it: not modified, its values are its original values, nothing changed.
  static Row stored(RowValues values, std::optional<std::int64_t> rowid = std::nullopt);
  // A new row: no original values, nothing changed.
  static Row fresh(RowValues values);
  // A row as rowscopy and importstring make it: new and modified, no original values, every item changed.
  static Row copied(RowValues values);
  // Any row, as a saved state gives it; `original` and `flags` (changed or not) have one element per value.
  static Row with(RowValues values, RowValues original, std::vector<bool> flags, DwItemStatus status,
                  std::optional<std::int64_t> rowid);

  Row(const Row& o);
  Row& operator=(const Row& o);
  Row(Row&&) noexcept = default;
  Row& operator=(Row&&) noexcept = default;

  const RowValues& values() const { return values_; }
  std::size_t size() const { return values_.size(); }
  // The value of an item as retrieved or last updated; null for a row never stored.
  Value original(std::size_t column) const;
  // The original values, where the row has any that are not null by how it came; null otherwise.
  const RowValues* originals() const;
  // Whether the item was set since the row was retrieved, made or last updated.
  bool changed(std::size_t column) const;
  // Whether every original value is null.
  bool originals_null() const;
  // The flag every item has, when all have the same one.
  std::optional<bool> uniform_changed() const;

  DwItemStatus status() const { return static_cast<DwItemStatus>(status_); }
  // The database key of a retrieved or written row.
  std::optional<std::int64_t> rowid() const { return has_rowid_ ? std::optional(rowid_) : std::nullopt; }
  void set_rowid(std::optional<std::int64_t> key) {
    has_rowid_ = key.has_value();
    rowid_ = key.value_or(0);
  }

  // Sets an item: it is changed, and the row modified.
  void set(std::size_t column, const Value& v);
  // After a successful update: what the row holds is what the database holds.
  void mark_stored();
  // The copy rowscopy makes: the same values, new and modified, no original values, every item changed,
  // no database key.
  Row copy() const { return copied(values_); }

 private:
  // How a row without edits came, which gives its original values and flags.
  enum class Came : std::uint8_t { Stored, Fresh, Copied };
  struct Edits {
    RowValues original;
    std::vector<bool> changed;
  };
  Row(RowValues values, Came came, DwItemStatus s, std::optional<std::int64_t> key)
      : values_(std::move(values)), status_(static_cast<std::uint8_t>(s)), came_(came) {
    set_rowid(key);
  }
  Edits& edits();

  // Four words: a report of many rows holds many.
  RowValues values_;
  std::unique_ptr<Edits> edits_;  // original values and flags of the row's own, once it is changed
  std::int64_t rowid_ = 0;
  std::uint8_t status_ = static_cast<std::uint8_t>(DwItemStatus::New);
  Came came_ = Came::Fresh;
  bool has_rowid_ = false;
};

}  // namespace dw
}  // namespace pb
