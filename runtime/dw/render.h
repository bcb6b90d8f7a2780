#pragma once
// Pages as plain text: what print() sends and what examples show a person. A page is the printable area
// cut into character cells of 8 by 12 pixels (12 cells to the inch across); each object's text starts in the
// cell of its x position, aligned in the cells of its width and cut there. Objects whose tops lie within one
// cell height share a line; a band without shown objects gives no line. Columns show their values (numbers in
// plain form, null as nothing), computed fields their expression's value, texts their text; pictures, lines
// and shapes are not drawn. The page layer's objects print with the header when they stand within it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/dw/definition.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/row_buffer.h"

namespace pb::dw {

// A report as the renderer sees it.
struct ReportView {
  const Definition* def = nullptr;
  const RowData* rows = nullptr;
  const PageModel* pages = nullptr;
  long current_row = 0;
};

// Expressions parsed once per text.
class ExpressionCache {
 public:
  const Expression* get(const std::string& text);

 private:
  std::map<std::string, std::optional<Expression>, std::less<>> parsed_;
};

// Evaluation at a row of a report: names are its columns and computed fields.
class RowContext : public EvalContext {
 public:
  RowContext(const Definition& d, const RowData& rows, long row, long page, long page_count, long current_row,
             ExpressionCache& cache);
  std::optional<Value> name_value(std::string_view name) const override;
  long page() const override { return page_; }
  long page_count() const override { return page_count_; }
  long row() const override { return row_; }
  long row_count() const override;
  long current_row() const override { return current_row_; }

 private:
  const Definition& d_;
  const RowData& rows_;
  long row_, page_, page_count_, current_row_;
  ExpressionCache& cache_;
  mutable int depth_ = 0;
  // Computed fields' values at this row; nullopt also while one is being worked out.
  mutable std::map<const ObjectDef*, std::optional<Value>> computed_;
};

// Whether an object shows at the context's row: its visible property as a number, a condition, or an
// expression (one that cannot be evaluated shows the object).
bool object_visible(const ObjectDef& o, const EvalContext& ctx, ExpressionCache& cache);

// One page, lines ended by "\n". A composite pages by its nested report: `nested` is that report and
// `nested_object` the report object that shows it.
std::string render_page(const ReportView& report, long page, const ReportView* nested = nullptr,
                        const ObjectDef* nested_object = nullptr);

// Cells a text takes: two for wide (CJK) characters, one for others.
std::size_t display_width(std::string_view utf8);

}  // namespace pb::dw
