/*
 * Converts a Value to the type a caller asks for, by testing which alternative its variant holds.
 * Numbers and bools are converted in place, while text is handed to the parsing helpers. What no
 * test matches, null included, ends at the neutral result of the last line.
 */
#include "runtime/value.h"

#include "runtime/builtins.h"
#include "runtime/object.h"

namespace pb {

Value::Value(PowerObject* o) : v_(Ref<PowerObject>(o)) {}
Value::Value(PowerObject& o) : v_(Ref<PowerObject>(&o)) {}

std::string Value::to_string() const {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) return {};
        else if constexpr (std::is_same_v<X, bool>) return x ? "true" : "false";
        else if constexpr (std::is_same_v<X, std::int64_t>) return std::to_string(x);
        else if constexpr (std::is_same_v<X, double>) return number_string(x);
        else if constexpr (std::is_same_v<X, std::string>) return x;
        else return x.valid() ? x->classname() : std::string{};
      },
      v_);
}

// A double loses its fraction toward zero: -2.7 gives -2.
std::int64_t Value::to_long() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  if (auto* d = std::get_if<double>(&v_)) return static_cast<std::int64_t>(*d);
  if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&v_)) return to_long_value(*s);
  return 0;
}

double Value::to_double() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&v_)) return to_double_value(*s);
  return 0;
}

bool Value::to_bool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  // Compared as a double, so 0.5 is true although to_long() makes it 0.
  if (is_number()) return to_double() != 0;
  // Case is ignored, but no other text counts as true: "1" is false.
  if (auto* s = std::get_if<std::string>(&v_)) return lower_ascii(*s) == "true" || lower_ascii(*s) == "yes";
  return false;
}

Ref<PowerObject> Value::to_object() const {
  if (auto* r = std::get_if<Ref<PowerObject>>(&v_)) return *r;
  return {};
}

std::optional<std::string> Value::to_optional_string() const {
  // Tested first because to_string() gives "" for null and for empty text alike.
  if (is_null()) return std::nullopt;
  return to_string();
}

// The variant compares the held type before the value: integer 1 and double 1.0 are unequal, two
// nulls are equal.
bool Value::operator==(const Value& o) const { return v_ == o.v_; }

}  // namespace pb
