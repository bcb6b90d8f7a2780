#pragma once
// The rows of a DataWindow: the primary buffer (what is shown and printed), the delete buffer (rows deleted
// since the last update, which update() removes from the database) and the filter buffer, with the status
// of every row and column that update() needs. Controls that share data hold the same RowData.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/dw/definition.h"
#include "runtime/value.h"

namespace pb {

// The run time's buffer names: Primary!, Delete!, Filter!.
enum class DwBuffer { Primary, Delete, Filter };
// The run time's dwItemStatus: NotModified!, DataModified!, New!, NewModified!.
enum class DwItemStatus { NotModified, DataModified, New, NewModified };

namespace dw {

// What a column holds: text, or a number (whole or fractional).
enum class ColumnKind { Text, Whole, Fraction };

struct Row {
  std::vector<Value> values;    // one per column; a null Value is null
  std::vector<Value> original;  // the values as retrieved or last updated
  std::vector<bool> changed;    // per column: set since then
  DwItemStatus status = DwItemStatus::New;
  std::optional<std::int64_t> rowid;  // the database key of a retrieved or written row
};

class RowData {
 public:
  explicit RowData(std::vector<ColumnKind> kinds = {});
  static RowData for_definition(const Definition& d);

  const std::vector<ColumnKind>& kinds() const { return kinds_; }
  std::size_t column_count() const { return kinds_.size(); }
  // Same number and kinds of columns: rows can be shared or copied between the two.
  bool compatible(const RowData& o) const { return kinds_ == o.kinds_; }

  std::vector<Row>& buffer(DwBuffer b);
  const std::vector<Row>& buffer(DwBuffer b) const;
  std::vector<Row> primary;
  std::vector<Row> deleted;
  std::vector<Row> filtered;

  // A new row with the columns' initial values.
  Row new_row(const Definition* d = nullptr) const;
  // Converts a value for a column; nullopt when the column cannot hold it (text that is not a number in a
  // number column).
  std::optional<Value> convert(std::size_t column, const Value& v) const;
  // Sets a value and the statuses it changes.
  void set(Row& r, std::size_t column, Value v);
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
