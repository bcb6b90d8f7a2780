#pragma once
// The rows of a DataWindow: the primary buffer (what is shown and printed), the delete buffer (rows deleted
// since the last update, which update() removes from the database) and the filter buffer, with the status
// of every row and column that update() needs. Controls that share data hold the same RowData.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/dw/definition.h"
#include "runtime/dw/row.h"
#include "runtime/value.h"

namespace pb {

// The run time's buffer names: Primary!, Delete!, Filter!.
enum class DwBuffer { Primary, Delete, Filter };

namespace dw {

// What a column holds: text, or a number (whole or fractional).
enum class ColumnKind { Text, Whole, Fraction };

// The rows of one buffer. A copy of every row of another buffer (rowscopy of a whole buffer, and a state set
// from one taken in this process) shares that buffer's rows until either side changes them, so the copy
// costs nothing while both only read: the side that writes first takes rows of its own then. Shared rows
// may be seen as copies (new and modified, no original values, every item changed, no database key), as
// rowscopy makes them.
//
// It reads and writes like a std::vector<Row>. Values read through values() never make rows of their own;
// a whole row read (status, original values) from rows seen as copies makes them this buffer's own, and
// any write does. References into the buffer stay valid until its next write.
class RowBuffer {
 public:
  RowBuffer() = default;
  RowBuffer(std::vector<Row> rows);
  RowBuffer& operator=(std::vector<Row> rows);
  // A copy shares the rows; a buffer moved from is left empty.
  RowBuffer(const RowBuffer&) = default;
  RowBuffer& operator=(const RowBuffer&) = default;
  RowBuffer(RowBuffer&& o);
  RowBuffer& operator=(RowBuffer&& o);

  std::size_t size() const { return head_->size() + tail_.size(); }
  bool empty() const { return size() == 0; }
  // The values of row i (from 0).
  const RowValues& values(std::size_t i) const;

  const Row& operator[](std::size_t i) const;
  Row& operator[](std::size_t i);
  const Row& back() const { return (*this)[size() - 1]; }
  Row& back() { return (*this)[size() - 1]; }
  std::vector<Row>::const_iterator begin() const { return rows().begin(); }
  std::vector<Row>::const_iterator end() const { return rows().end(); }
  std::vector<Row>::iterator begin() { return own().begin(); }
  std::vector<Row>::iterator end() { return own().end(); }
  const std::vector<Row>& rows() const;
  operator const std::vector<Row>&() const { return rows(); }

  void push_back(Row r) { insert(size(), std::move(r)); }
  void insert(std::size_t at, Row r);
  void insert(std::size_t at, std::vector<Row> rows);
  void erase(std::size_t at);
  // Removes row i and gives it back.
  Row take(std::size_t at);
  void clear();

  // Puts every row of `source` in front of this buffer's rows, shared, as they are or seen as copies.
  // false (nothing done) when the source's rows are not in one piece to share.
  bool share_front(const RowBuffer& source, bool as_copies);
  // Whether the rows in front are shared with another buffer.
  bool sharing() const { return head_.use_count() > 1; }

 private:
  // Whether the rows are shared, seen as copies or in two lists.
  bool in_pieces() const;
  // The rows as one list of this buffer's own, ready to change.
  std::vector<Row>& own();
  // The list to change at position `at`, `at` made a position in it: a change behind rows that are shared
  // or in pieces goes to the rows behind, leaving those in front as they are.
  std::vector<Row>& list_to_change(std::size_t& at);
  // The rows as one list, read as they are seen; what was read before stays where it was.
  void settle() const;

  // The rows in front, possibly shared with other buffers (then never changed in place), and whether they
  // are seen as copies; then the rows behind them, always this buffer's own.
  mutable std::shared_ptr<std::vector<Row>> head_ = std::make_shared<std::vector<Row>>();
  mutable bool copies_ = false;
  mutable std::vector<Row> tail_;
  // Lists replaced by settle() while references into them may still be held.
  mutable std::vector<std::shared_ptr<const std::vector<Row>>> retired_;
};

class RowData {
 public:
  explicit RowData(std::vector<ColumnKind> kinds = {});
  static RowData for_definition(const Definition& d);

  const std::vector<ColumnKind>& kinds() const { return kinds_; }
  std::size_t column_count() const { return kinds_.size(); }
  // Same number and kinds of columns: rows can be shared or copied between the two.
  bool compatible(const RowData& o) const { return kinds_ == o.kinds_; }

  RowBuffer& buffer(DwBuffer b);
  const RowBuffer& buffer(DwBuffer b) const;
  RowBuffer primary;
  RowBuffer deleted;
  RowBuffer filtered;

  // A new row with the columns' initial values.
  Row new_row(const Definition* d = nullptr) const;
  // Converts a value for a column; nullopt when the column cannot hold it (text that is not a number in a
  // number column).
  std::optional<Value> convert(std::size_t column, const Value& v) const;
  // Sets a value and the statuses it changes.
  void set(Row& r, std::size_t column, const Value& v);
  // After a successful update: every row not modified, the delete buffer emptied.
  void reset_update();

  // Changes on every change of the rows: pagination caches compare it.
  std::uint64_t version() const { return version_; }
  void touch() { ++version_; }

 private:
  std::vector<ColumnKind> kinds_;
  std::uint64_t version_ = 1;
};

ColumnKind column_kind(const ColumnDef& c);

}  // namespace dw
}  // namespace pb
