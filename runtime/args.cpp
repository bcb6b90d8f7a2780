/*
 * Fetches script arguments by index and checks their type. The string readers go through arg,
 * which rejects an index past the end, and failures end in throw_bad_argument, which builds one
 * message and throws a RuntimeError. whole_number throws nothing itself: it answers nullopt and
 * leaves the error to its caller.
 */
#include "runtime/args.h"

#include <cmath>

namespace pb {
namespace {

std::string given_text(const Value& v) {
  if (v.is_null()) return "null";
  if (v.is_bool()) return "a boolean";
  if (v.is_integer()) return "an integer";
  if (v.is_double()) return "a number";
  if (v.is_string()) return "a string";
  // The reference is tested before classname() is called, because the object may have been
  // destroyed while the value still refers to it.
  if (Ref<PowerObject> o = v.to_object(); o.valid()) return "an object of class " + o->classname();
  return "an object that has gone";
}

std::string label(std::size_t index, std::string_view name) {
  return "Argument " + std::to_string(index + 1) + " (" + std::string(name) + ")";
}

}  // namespace

namespace detail {

// A null `given` means the argument is missing; `expected` is then unused, so arg passes it empty.
void throw_bad_argument(std::size_t index, std::string_view name, std::string_view expected, const Value* given) {
  if (given == nullptr) throw RuntimeError(label(index, name) + " missing");
  throw RuntimeError(label(index, name) + ": " + std::string(expected) + " expected, " + given_text(*given) +
                     " given");
}

// Accepts 3.0 as 3 but refuses 3.5, infinities and NaN. The range test must come before the cast,
// which is undefined for a double outside the 64-bit range.
std::optional<std::int64_t> whole_number(const Value& v) {
  if (v.is_integer()) return v.to_long();
  if (!v.is_double()) return std::nullopt;
  const double d = v.to_double();
  // 2^63 itself is out of range; every double below it converts exactly.
  if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
    return std::nullopt;
  return static_cast<std::int64_t>(d);
}

}  // namespace detail

const Value& arg(const Args& a, std::size_t index, std::string_view name) {
  if (index >= a.size()) detail::throw_bad_argument(index, name, {}, nullptr);
  return a[index];
}

std::optional<std::string> optional_string_arg(const Args& a, std::size_t index, std::string_view name) {
  const Value& v = arg(a, index, name);
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) detail::throw_bad_argument(index, name, "a string", &v);
  return v.to_string();
}

std::string string_arg(const Args& a, std::size_t index, std::string_view name) {
  return optional_string_arg(a, index, name).value_or(std::string());
}

}  // namespace pb
