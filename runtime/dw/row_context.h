#pragma once
// Expressions evaluated at a row of a report: names are its columns and computed fields.
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "runtime/dw/definition.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/row_buffer.h"

namespace pb::dw {

class RowContext : public EvalContext {
 public:
  RowContext(const Definition& d, const Layout& layout, const RowData& rows, long row, long page, long page_count,
             long current_row);
  // The layout asked for only when an expression names a computed field.
  RowContext(const Definition& d, std::function<const Layout&()> layout, const RowData& rows, long row, long page,
             long page_count, long current_row);
  std::optional<Value> name_value(std::string_view name) const override;
  // A column's value at the row (null outside the rows).
  Value column_value(std::size_t column) const;
  long page() const override { return page_; }
  long page_count() const override { return page_count_; }
  long row() const override { return row_; }
  long row_count() const override;
  long current_row() const override { return current_row_; }

 private:
  const Layout& layout() const;

  const Definition& d_;
  mutable const Layout* layout_;
  std::function<const Layout&()> layout_source_;
  const RowData& rows_;
  long row_, page_, page_count_, current_row_;
  mutable int depth_ = 0;
  // Computed fields' values at this row; nullopt also while one is being worked out.
  mutable std::map<const ObjectLayout*, std::optional<Value>> computed_;
};

}  // namespace pb::dw
