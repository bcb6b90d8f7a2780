/*
 * Turns expression text into a tree of nodes and works out that tree's value against an
 * EvalContext. Parsing is recursive descent with one method per level of precedence, from "or" at
 * the loosest down to literals, names, calls and parentheses. Each method leaves the shared
 * position just after what it consumed, or after blanks it skipped. Syntax errors travel as
 * exceptions inside the parser and leave it as a null tree with a message. Evaluation recurses
 * over the finished tree and keeps two outcomes apart: nullopt when there is no answer, and a null
 * Value, which is an ordinary result.
 */
#include "runtime/dw/expression.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/dw/quote.h"
#include "runtime/number_text.h"
#include "runtime/object.h"

namespace pb::dw {

// The evaluator indexes args without checking: a Unary node must have one, a Binary node two.
// Literal and Name nodes have none and keep depth 1. Nodes are handed out as pointers to const, so
// a tree can be shared once built.
struct Expression::Node {
  enum class Kind { Literal, Name, Call, Unary, Binary } kind = Kind::Literal;
  Value literal;
  std::string name;  // lower case for names and calls; the operator for Unary/Binary
  std::vector<std::shared_ptr<const Node>> args;
  int depth = 1;  // levels of the tree from this node down
};

namespace {

using NodePtr = std::shared_ptr<const Expression::Node>;
using Kind = Expression::Node::Kind;

// Plain ASCII ranges, independent of the locale.
bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

// Reads the text through a view, which must outlive the parser. One object serves one parse:
// neither the position nor the nesting count is reset.
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  // The whole text must be one expression: "1 2" parses the 1, then fails at column 3 because text
  // is left over.
  NodePtr parse_all(std::string* error) {
    try {
      NodePtr n = parse_or();
      skip();
      if (i_ != t_.size()) fail("unexpected text");
      return n;
    } catch (const std::runtime_error& e) {
      if (error) *error = e.what();
      return nullptr;
    }
  }

 private:
  // The column is i_ counted from 1 in bytes, so it shows where reading stopped, which may be past
  // the start of the faulty part.
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("Expression column " + std::to_string(i_ + 1) + ": " + what);
  }
  // Parentheses, arguments, signs and "not" nest by recursion: bounded, so that no text can exhaust the stack.
  class Nest {
   public:
    explicit Nest(Parser& p) : p_(p) {
      // When this throws, the destructor does not run and the count stays raised; that does no
      // harm, as the exception ends the parse.
      if (++p_.nesting_ > Expression::kMaxDepth) p_.fail("expression nests too deeply");
    }
    ~Nest() { --p_.nesting_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    Parser& p_;
  };
  // Evaluation walks the tree by recursion too: a long chain of operators is as deep as many parentheses.
  NodePtr node(Kind kind, std::string name, std::vector<NodePtr> args) {
    auto n = std::make_shared<Expression::Node>();
    n->kind = kind;
    n->name = std::move(name);
    // For 1 + 2 + 3 the leaves have depth 1, 1 + 2 has 2 and the whole has 3. The loops that build
    // such chains never raise nesting_, so only this check limits them.
    for (const NodePtr& a : args) n->depth = std::max(n->depth, a->depth + 1);
    if (n->depth > Expression::kMaxDepth) fail("expression nests too deeply");
    n->args = std::move(args);
    return n;
  }
  void skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  // Compares a prefix only, so a caller must try "<=" before "<". On a mismatch nothing but blanks
  // has been consumed.
  bool eat(std::string_view s) {
    skip();
    if (t_.substr(i_, s.size()) == s) {
      i_ += s.size();
      return true;
    }
    return false;
  }
  // A keyword (and/or/not) as a whole word.
  bool eat_word(std::string_view w) {
    skip();
    if (i_ + w.size() > t_.size()) return false;
    if (lower_ascii(t_.substr(i_, w.size())) != w) return false;
    // Keeps "order" from being read as "or" followed by "der"; "not(" still matches, since a
    // parenthesis cannot continue a word.
    if (i_ + w.size() < t_.size() && ident_char(t_[i_ + w.size()])) return false;
    i_ += w.size();
    return true;
  }
  NodePtr make_binary(std::string op, NodePtr a, NodePtr b) { return node(Kind::Binary, std::move(op), {a, b}); }
  NodePtr parse_or() {
    NodePtr a = parse_and();
    while (eat_word("or")) a = make_binary("or", a, parse_and());
    return a;
  }
  NodePtr parse_and() {
    NodePtr a = parse_not();
    while (eat_word("and")) a = make_binary("and", a, parse_not());
    return a;
  }
  // Binds looser than a comparison: "not a = b" means not (a = b).
  NodePtr parse_not() {
    if (eat_word("not")) {
      Nest nest(*this);
      return node(Kind::Unary, "not", {parse_not()});
    }
    return parse_compare();
  }
  NodePtr parse_compare() {
    NodePtr a = parse_add();
    // The two-character operators come first, otherwise "<=" would be taken as "<" and the "="
    // left over would fail. At most one comparison is read, so "1 < 2 < 3" ends in an error at the
    // second "<".
    for (std::string_view op : {"<>", "<=", ">=", "=", "<", ">"}) {
      if (eat(op)) return make_binary(std::string(op), a, parse_add());
    }
    return a;
  }
  NodePtr parse_add() {
    NodePtr a = parse_mul();
    // Looping with a as the left operand groups from the left: 10 - 4 - 3 is (10 - 4) - 3, which
    // is 3.
    for (;;) {
      if (eat("+")) a = make_binary("+", a, parse_mul());
      else if (eat("-")) a = make_binary("-", a, parse_mul());
      else return a;
    }
  }
  NodePtr parse_mul() {
    NodePtr a = parse_unary();
    for (;;) {
      if (eat("*")) a = make_binary("*", a, parse_unary());
      else if (eat("/")) a = make_binary("/", a, parse_unary());
      else return a;
    }
  }
  NodePtr parse_unary() {
    if (eat("-")) {
      Nest nest(*this);
      // The sign is an operator, not part of the number. The digits of -9223372036854775808 are
      // therefore read alone, do not fit 64 bits, and give a double that is then negated.
      return node(Kind::Unary, "-", {parse_unary()});
    }
    if (eat("+")) return parse_unary();
    return parse_primary();
  }
  NodePtr parse_primary() {
    skip();
    if (i_ >= t_.size()) fail("expression expected");
    char c = t_[i_];
    auto n = std::make_shared<Expression::Node>();
    if (c == '(') {
      ++i_;
      Nest nest(*this);
      NodePtr inner = parse_or();
      if (!eat(")")) fail("')' expected");
      // Parentheses leave no node behind: they count towards nesting_ while parsing but add
      // nothing to the tree's depth.
      return inner;
    }
    if (c == '\'' || c == '"') {
      // Nothing here moves i_ past the string, so unquote has to.
      auto s = unquote(t_, i_);
      if (!s) fail("unterminated string");
      n->literal = Value(std::move(*s));
      return n;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
      std::size_t start = i_;
      bool point = false;
      // Takes a single point and no exponent: "1.2.3" stops after 1.2 and "1e5" after 1, and the
      // rest is then refused as unexpected text.
      while (i_ < t_.size() && ((t_[i_] >= '0' && t_[i_] <= '9') || (t_[i_] == '.' && !point))) {
        if (t_[i_] == '.') point = true;
        ++i_;
      }
      std::string num(t_.substr(start, i_ - start));
      if (num == ".") fail("number expected");
      // A whole number past 64 bits is kept as the double it is near, never clamped.
      const std::optional<std::int64_t> whole = point ? std::nullopt : read_int64(num);
      if (whole) n->literal = Value(static_cast<long long>(*whole));
      else n->literal = Value(read_double(num).value_or(0));
      return n;
    }
    if (ident_start(c)) {
      std::size_t start = i_;
      while (i_ < t_.size() && ident_char(t_[i_])) ++i_;
      std::string name = lower_ascii(t_.substr(start, i_ - start));
      // Blanks may stand before the parenthesis, so "len (x)" is a call too. Names are not checked
      // here; an unknown one shows only on evaluation.
      if (!eat("(")) {
        n->kind = Kind::Name;
        n->name = std::move(name);
        return n;
      }
      Nest nest(*this);
      std::vector<NodePtr> args;
      if (!eat(")")) {
        do {
          args.push_back(parse_or());
        } while (eat(","));
        if (!eat(")")) fail("')' expected");
      }
      return node(Kind::Call, std::move(name), std::move(args));
    }
    fail("unexpected character");
  }

  std::string_view t_;
  std::size_t i_ = 0;
  int nesting_ = 0;
};

// Evaluation: nullopt is "cannot be evaluated"; a null Value is the run time's null.
using Result = std::optional<Value>;

// Text and null count as false, whatever the text says.
bool truth(const Value& v) {
  if (v.is_bool()) return v.to_bool();
  if (v.is_number()) return v.to_double() != 0;
  return false;
}

Value number_value(double d) {
  // Whole results become integers again: 6 / 2 gives the integer 3, 7 / 2 the double 3.5. Below
  // 9e15 a double holds whole numbers exactly; the bound also keeps infinity away from the cast,
  // and NaN fails the first test.
  if (std::trunc(d) == d && std::fabs(d) < 9e15) return Value(static_cast<long long>(d));
  return Value(d);
}

// Whole-number arithmetic that does not fit 64 bits goes on in double, as fractional numbers do.
Value add(std::int64_t x, std::int64_t y) {
  std::int64_t r;
  if (__builtin_add_overflow(x, y, &r)) return Value(static_cast<double>(x) + static_cast<double>(y));
  return Value(r);
}
Value subtract(std::int64_t x, std::int64_t y) {
  std::int64_t r;
  if (__builtin_sub_overflow(x, y, &r)) return Value(static_cast<double>(x) - static_cast<double>(y));
  return Value(r);
}
Value multiply(std::int64_t x, std::int64_t y) {
  std::int64_t r;
  if (__builtin_mul_overflow(x, y, &r)) return Value(static_cast<double>(x) * static_cast<double>(y));
  return Value(r);
}
Value negate(std::int64_t x) {
  // The smallest 64-bit integer has no positive counterpart, so negating it as an integer would
  // overflow.
  if (x == INT64_MIN) return Value(-static_cast<double>(x));
  return Value(-x);
}

// A count or position argument (left, right, mid) as the built-ins take it: truncated, and held within long
// so that a huge number means "all" or "none" rather than whatever the cast made of it. NaN has no answer.
std::optional<long> whole_arg(double d) {
  if (std::isnan(d)) return std::nullopt;
  d = std::trunc(d);
  if (d <= static_cast<double>(LONG_MIN)) return LONG_MIN;
  // With a 64-bit long, LONG_MAX rounds up to 2^63 as a double, a value the cast could not hold;
  // ">=" catches it.
  if (d >= static_cast<double>(LONG_MAX)) return LONG_MAX;
  return static_cast<long>(d);
}

// A nullopt from an operand is passed straight up, while a null Value is handled by each
// operator's own rule. The context is held by reference and must outlive the evaluator.
class Evaluator {
 public:
  explicit Evaluator(const EvalContext& c) : ctx_(c) {}

  Result eval(const Expression::Node& n) {
    switch (n.kind) {
      case Kind::Literal: return n.literal;
      case Kind::Name: return ctx_.name_value(n.name);
      case Kind::Call: return call(n);
      case Kind::Unary: return unary(n);
      case Kind::Binary: return binary(n);
    }
    return std::nullopt;
  }

 private:
  Result unary(const Expression::Node& n) {
    Result a = eval(*n.args[0]);
    if (!a) return a;
    if (a->is_null()) return Value();
    if (n.name == "not") return Value(!truth(*a));
    if (!a->is_number()) return std::nullopt;
    if (a->is_integer()) return negate(a->to_long());
    return Value(-a->to_double());
  }

  Result binary(const Expression::Node& n) {
    const std::string& op = n.name;
    Result a = eval(*n.args[0]);
    if (!a) return a;
    if (op == "and" || op == "or") {
      // Both sides are evaluated even when the left one decides: false and 1 / 0 has no answer
      // rather than false.
      Result b = eval(*n.args[1]);
      if (!b) return b;
      // Three-valued: null is unknown.
      auto tv = [](const Value& v) -> std::optional<bool> {
        if (v.is_null()) return std::nullopt;
        return truth(v);
      };
      auto x = tv(*a), y = tv(*b);
      // One false settles "and" and one true settles "or", even beside a null: false and null is
      // false, true and null is null.
      if (op == "and") {
        if ((x && !*x) || (y && !*y)) return Value(false);
        if (x && y) return Value(true);
        return Value();
      }
      if ((x && *x) || (y && *y)) return Value(true);
      if (x && y) return Value(false);
      return Value();
    }
    Result b = eval(*n.args[1]);
    if (!b) return b;
    // Applies to comparisons too: null = null gives null, not true, so only isnull can test for
    // it.
    if (a->is_null() || b->is_null()) return Value();
    if (op == "+") {
      if (a->is_number() && b->is_number()) {
        if (a->is_integer() && b->is_integer()) return add(a->to_long(), b->to_long());
        return Value(a->to_double() + b->to_double());
      }
      // One operand that is not a number makes this a concatenation: 1 + '2' is "12", and 1 + 2 +
      // 'a' is "3a" because the left sum comes first.
      return Value(display_text(*a) + display_text(*b));
    }
    if (op == "-" || op == "*" || op == "/") {
      if (!a->is_number() || !b->is_number()) return std::nullopt;
      if (op == "/") {
        if (b->to_double() == 0) return std::nullopt;
        // Divides in double even for two integers, so 6 / 4 is 1.5.
        return number_value(a->to_double() / b->to_double());
      }
      if (a->is_integer() && b->is_integer())
        return op == "-" ? subtract(a->to_long(), b->to_long()) : multiply(a->to_long(), b->to_long());
      return Value(op == "-" ? a->to_double() - b->to_double() : a->to_double() * b->to_double());
    }
    // Comparisons: numbers as numbers, anything else as text.
    int cmp;
    if (a->is_number() && b->is_number()) {
      double x = a->to_double(), y = b->to_double();
      cmp = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      // As text, '10' is less than 9, because "1" sorts before "9"; case matters.
      std::string x = display_text(*a), y = display_text(*b);
      cmp = x.compare(y);
      cmp = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
    }
    if (op == "=") return Value(cmp == 0);
    if (op == "<>") return Value(cmp != 0);
    if (op == "<") return Value(cmp < 0);
    if (op == ">") return Value(cmp > 0);
    if (op == "<=") return Value(cmp <= 0);
    if (op == ">=") return Value(cmp >= 0);
    return std::nullopt;
  }

  // The order of the tests matters: "if" must come before the arguments are evaluated, and isnull
  // before nulls are turned into a null result.
  Result call(const Expression::Node& n) {
    const std::string& f = n.name;
    const std::size_t argc = n.args.size();
    auto arity = [&](std::size_t lo, std::size_t hi) { return argc >= lo && argc <= hi; };
    if (f == "page" && argc == 0) return Value(ctx_.page());
    if (f == "pagecount" && argc == 0) return Value(ctx_.page_count());
    if (f == "rowcount" && argc == 0) return Value(ctx_.row_count());
    if ((f == "getrow" || f == "currentrow") && argc == 0) return Value(ctx_.current_row());
    if (f == "if" && argc == 3) {
      Result c = eval(*n.args[0]);
      if (!c) return c;
      // Only the chosen branch is evaluated, so if(b = 0, 0, a / b) works when b is 0. A null
      // condition takes the third argument.
      return eval(*n.args[truth(*c) ? 1 : 2]);
    }
    std::vector<Value> v;
    for (auto& a : n.args) {
      Result r = eval(*a);
      if (!r) return r;
      v.push_back(std::move(*r));
    }
    if (f == "isnull" && argc == 1) return Value(v[0].is_null());
    for (auto& x : v)
      if (x.is_null()) return Value();
    auto text_arg = [&](std::size_t i) -> std::optional<std::string> {
      if (!v[i].is_string()) return std::nullopt;
      return v[i].to_string();
    };
    auto num_arg = [&](std::size_t i) -> std::optional<double> {
      if (!v[i].is_number()) return std::nullopt;
      return v[i].to_double();
    };
    if (f == "string" && arity(1, 2)) return Value(display_text(v[0]));
    if (f == "number" && argc == 1) {
      if (v[0].is_number()) return v[0];
      std::string s = v[0].to_string();
      // Text that is no number gives null, not a failed evaluation.
      if (!isnumber(s)) return Value();
      return number_value(to_double_value(s));
    }
    if ((f == "len" || f == "upper" || f == "lower" || f == "trim") && argc == 1) {
      auto s = text_arg(0);
      if (!s) return std::nullopt;
      if (f == "len") return Value(static_cast<long long>(len(*s)));
      if (f == "upper") return Value(upper(*s));
      if (f == "lower") return Value(lower(*s));
      return Value(trim(*s));
    }
    if ((f == "left" || f == "right") && argc == 2) {
      auto s = text_arg(0);
      auto k = num_arg(1);
      if (!s || !k) return std::nullopt;
      auto count = whole_arg(*k);
      if (!count) return std::nullopt;
      return Value(f == "left" ? left(*s, *count) : right(*s, *count));
    }
    if (f == "mid" && arity(2, 3)) {
      auto s = text_arg(0);
      auto start = num_arg(1);
      if (!s || !start) return std::nullopt;
      auto from = whole_arg(*start);
      // -1 stands for a count left out.
      std::optional<long> count = -1;
      if (argc == 3) {
        auto k = num_arg(2);
        if (!k) return std::nullopt;
        count = whole_arg(*k);
      }
      if (!from || !count) return std::nullopt;
      return Value(mid(*s, *from, *count));
    }
    if (f == "abs" && argc == 1) {
      auto x = num_arg(0);
      if (!x) return std::nullopt;
      // Integers stay integers, except the smallest one, which negate turns into a double.
      if (v[0].is_integer()) return v[0].to_long() < 0 ? negate(v[0].to_long()) : v[0];
      return Value(std::fabs(*x));
    }
    if ((f == "round" || f == "truncate") && argc == 2) {
      auto x = num_arg(0);
      auto d = num_arg(1);
      if (!x || !d) return std::nullopt;
      if (std::isnan(*d)) return std::nullopt;
      // Past a few hundred digits either way every double rounds the same: to itself, or to 0.
      int digits = static_cast<int>(std::clamp(std::trunc(*d), -1000.0, 1000.0));
      return number_value(f == "round" ? pb::round(*x, digits) : pb::truncate(*x, digits));
    }
    // Reached by an unknown function or a wrong number or type of arguments, provided none of them
    // was null.
    return std::nullopt;
  }

  const EvalContext& ctx_;
};

}  // namespace

std::optional<Expression> Expression::parse(std::string_view text, std::string* error) {
  Parser p(text);
  NodePtr root = p.parse_all(error);
  if (!root) return std::nullopt;
  Expression e;
  // Read before root is moved from on the next line.
  e.depth_ = root->depth;
  e.root_ = std::move(root);
  e.text_ = std::string(text);
  return e;
}

std::optional<Value> Expression::evaluate(const EvalContext& ctx) const {
  // An Expression that did not come from parse has no tree.
  if (!root_) return std::nullopt;
  Evaluator ev(ctx);
  return ev.eval(*root_);
}

std::string display_text(const Value& v) {
  if (v.is_null()) return {};
  if (v.is_bool()) return v.to_bool() ? "true" : "false";
  // Integers are written from their 64-bit value, without a detour through double that could lose
  // digits.
  if (v.is_integer()) return number_string(static_cast<std::int64_t>(v.to_long()));
  if (v.is_double()) return number_string(v.to_double());
  return v.to_string();
}

}  // namespace pb::dw
