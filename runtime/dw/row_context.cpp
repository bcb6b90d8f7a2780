#include "runtime/dw/row_context.h"

namespace pb::dw {

RowContext::RowContext(const Definition& d, const Layout& layout, const RowData& rows, long row, long page,
                       long page_count, long current_row)
    : d_(d), layout_(&layout), rows_(rows), row_(row), page_(page), page_count_(page_count), current_row_(current_row) {}

RowContext::RowContext(const Definition& d, std::function<const Layout&()> layout, const RowData& rows, long row,
                       long page, long page_count, long current_row)
    : d_(d),
      layout_(nullptr),
      layout_source_(std::move(layout)),
      rows_(rows),
      row_(row),
      page_(page),
      page_count_(page_count),
      current_row_(current_row) {}

const Layout& RowContext::layout() const {
  if (!layout_) layout_ = &layout_source_();
  return *layout_;
}

long RowContext::row_count() const { return static_cast<long>(rows_.primary.size()); }

Value RowContext::column_value(std::size_t column) const {
  if (row_ < 1 || row_ > row_count()) return Value();
  const auto& values = rows_.primary.values(static_cast<std::size_t>(row_ - 1));
  return column < values.size() ? values[column] : Value();
}

std::optional<Value> RowContext::name_value(std::string_view name) const {
  int c = d_.column_index(name);
  if (c >= 0) return column_value(static_cast<std::size_t>(c));
  const ObjectLayout* o = layout().object(name);
  if (!o || o->kind != ObjectKind::Compute) return std::nullopt;
  // Each computed field is worked out once here: fields that name one another many times take linear time,
  // and one that names itself, directly or not, finds itself in progress and has no value.
  auto [known, fresh] = computed_.try_emplace(o);
  if (!fresh) return known->second;
  if (!o->expression) return std::nullopt;
  const Expression& e = *o->expression;
  // Fields that name one another nest their evaluations: together they stay within one expression's depth.
  if (depth_ + e.depth() > Expression::kMaxDepth) {
    computed_.erase(o);
    return std::nullopt;
  }
  depth_ += e.depth();
  auto v = e.evaluate(*this);
  depth_ -= e.depth();
  computed_[o] = v;
  return v;
}

}  // namespace pb::dw
