/*
 * Defines the one type that carries null, bool, integer, double, text or an object reference
 * through the run time. The implicit constructors choose the alternative, the is_ tests tell which
 * one is held, and the conversions read any of them as the type wanted.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "runtime/ref.h"

namespace pb {

class PowerObject;

// A dynamically typed run-time value: event arguments, function results, dot-notation properties.
// monostate is the run time's null.
class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Ref<PowerObject>>;

  Value() = default;
  Value(std::nullopt_t) {}
  Value(bool b) : v_(b) {}
  // Integers of each width are stored as int64, so is_integer() need test only one alternative.
  Value(int i) : v_(std::int64_t{i}) {}
  Value(long i) : v_(std::int64_t{i}) {}
  Value(long long i) : v_(std::int64_t{i}) {}
  Value(unsigned u) : v_(std::int64_t{u}) {}
  Value(double d) : v_(d) {}
  // Without this overload a string literal would pick the bool constructor, since pointer to bool
  // is a built-in conversion and ranks before one to std::string.
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  // Stores the object alternative even for a null pointer, so is_null() is then false.
  Value(PowerObject* o);
  Value(PowerObject& o);
  template <class T>
  Value(const Ref<T>& r) : v_(Ref<PowerObject>(r.get())) {}
  template <class T>
  Value(const std::optional<T>& o) {
    // An empty optional leaves the value null; a filled one goes through the constructor for T.
    if (o) *this = Value(*o);
  }

  bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
  bool is_bool() const { return std::holds_alternative<bool>(v_); }
  bool is_integer() const { return std::holds_alternative<std::int64_t>(v_); }
  bool is_double() const { return std::holds_alternative<double>(v_); }
  // A bool is not a number here, although to_long() and to_double() turn it into 1 or 0.
  bool is_number() const { return is_integer() || is_double(); }
  bool is_string() const { return std::holds_alternative<std::string>(v_); }
  bool is_object() const { return std::holds_alternative<Ref<PowerObject>>(v_); }

  // Conversions as the run time's string()/long()/double() do them; null converts to "" / 0 / false.
  std::string to_string() const;
  std::int64_t to_long() const;
  double to_double() const;
  bool to_bool() const;
  Ref<PowerObject> to_object() const;
  template <class T>
  Ref<T> to_object_as() const {
    return to_object().template cast<T>();
  }
  // Null stays null.
  std::optional<std::string> to_optional_string() const;

  const Storage& storage() const { return v_; }
  bool operator==(const Value& o) const;

 private:
  Storage v_;
};

}  // namespace pb
