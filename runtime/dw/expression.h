#pragma once
// Expressions of computed fields, conditional properties and evaluate(): string literals ('…' or "…" with
// "~" escapes), numbers, column and computed-field names, + - * / with the usual precedence, comparisons
// (= <> < > <= >=), and/or/not, parentheses, and the functions page(), pagecount(), rowcount(), getrow(),
// currentrow(), if(c, a, b), string(x), number(s), len, upper, lower, trim, left, right, mid, abs, round,
// truncate, isnull. Names and functions ignore case.
//
// "+" adds two numbers and joins anything else as text, a number turned into text in plain form:
// "第" + page() + "页" on page 2 is "第2页". A null operand makes the result null.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/value.h"

namespace pb::dw {

// Where an expression is evaluated: a row (or none) on a page of a report.
class EvalContext {
 public:
  virtual ~EvalContext() = default;
  // The value of a column or computed field at the row; nullopt when no such name exists.
  virtual std::optional<Value> name_value(std::string_view name) const = 0;
  virtual long page() const = 0;
  virtual long page_count() const = 0;
  virtual long row() const = 0;  // 0 when there is no row
  virtual long row_count() const = 0;
  virtual long current_row() const = 0;
};

class Expression {
 public:
  struct Node;
  // The deepest an expression may nest (parentheses, arguments, signs, chains of operators); deeper texts
  // are refused as no expression.
  static constexpr int kMaxDepth = 256;
  // nullopt with the reason when the text is no expression.
  static std::optional<Expression> parse(std::string_view text, std::string* error = nullptr);
  // nullopt when it cannot be evaluated: an unknown name or function, wrong arguments, text where a
  // number is needed, division by zero.
  std::optional<Value> evaluate(const EvalContext& ctx) const;
  const std::string& text() const { return text_; }
  // Levels of the parsed tree (1 for a single number or name).
  int depth() const { return depth_; }

 private:
  std::shared_ptr<const Node> root_;
  std::string text_;
  int depth_ = 0;
};

// A value as a computed field or column shows it: null as "", numbers in plain form.
std::string display_text(const Value& v);

}  // namespace pb::dw
