#pragma once
// The values of one row, packed into one allocation. A report of a million rows holds a million of these, so
// a row costs its items and its texts, not a run-time value per item with each longer text allocated apart:
//
//   count (4 bytes) | texts' size (4) | a kind byte per item | 8 bytes per item | the longer texts
//
// An item's 8 bytes hold its number, or a text of up to 8 bytes itself, or where a longer text lies among
// the texts after them (offset and length). Every item is read in constant time, whatever the row's width.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "runtime/value.h"

namespace pb::dw {

class RowValues {
 public:
  // What an item holds. Rows hold null, whole and fractional numbers and texts; a value of another kind
  // (an object) is held as its text.
  enum class Kind : std::uint8_t { Null, False, True, Whole, Fraction, Text };

  RowValues() = default;
  explicit RowValues(std::span<const Value> values);
  // `n` null items.
  static RowValues nulls(std::size_t n);

  RowValues(const RowValues& o);
  RowValues& operator=(const RowValues& o);
  RowValues(RowValues&&) noexcept = default;
  RowValues& operator=(RowValues&&) noexcept = default;

  std::size_t size() const;
  Kind kind(std::size_t i) const;
  bool is_null(std::size_t i) const { return kind(i) == Kind::Null; }
  // The item's number or text as it is held; only for an item of that kind.
  std::int64_t whole(std::size_t i) const;
  double fraction(std::size_t i) const;
  std::string_view text(std::size_t i) const;
  // The item as a value of its own.
  Value operator[](std::size_t i) const;

  // Sets one item; the others stay as they are.
  void set(std::size_t i, const Value& v);

  // Whether item i equals item j of `o` as run-time values compare: the same kind, the same number, the same
  // bytes of text.
  bool equal(std::size_t i, const RowValues& o, std::size_t j) const;
  // Whether every item is the same as in `o`, to the bit.
  bool identical(const RowValues& o) const;
  bool all_null() const;

  // The bytes of the allocation (0 for a row of no items).
  std::size_t bytes() const;

 private:
  explicit RowValues(std::unique_ptr<std::byte[]> data) : data_(std::move(data)) {}

  std::unique_ptr<std::byte[]> data_;
};

}  // namespace pb::dw
