#pragma once
// The arguments of an event or function, read as the types the script declares. A script called with
// fewer arguments than it declares, or with one of another type, fails like any run-time operation: the
// RuntimeError ends the script at the dispatcher and is reported, the caller goes on.
//
//   on_event("ue_x", pb::PowerObject::Script([](const pb::Args& a) {
//     int id = pb::integer_arg<int>(a, 0, "ai_id");
//     pb::DataWindow& dw = *pb::object_arg<pb::DataWindow>(a, 1, "adw");   // null: null reference
//     ...
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/object.h"

namespace pb {

namespace detail {
[[noreturn]] void throw_bad_argument(std::size_t index, std::string_view name, std::string_view expected,
                                     const Value* given);
// A whole number held by an integer or a floating-point value; nullopt for any other value, null included.
std::optional<std::int64_t> whole_number(const Value& v);
}  // namespace detail

// Argument `index` (from 0), of any type.
const Value& arg(const Args& a, std::size_t index, std::string_view name);

// An integer argument (integer, long, unsignedlong …): an integer value, or a floating-point one that holds
// a whole number, within the range of T. Null reads as 0, as the run time's null numbers do here.
template <class T>
T integer_arg(const Args& a, std::size_t index, std::string_view name) {
  static_assert(std::is_integral_v<T>);
  const Value& v = arg(a, index, name);
  if (v.is_null()) return T{0};
  const std::optional<std::int64_t> n = detail::whole_number(v);
  if (!n || !std::in_range<T>(*n)) detail::throw_bad_argument(index, name, "a whole number in range", &v);
  return static_cast<T>(*n);
}

// A string argument; null stays null.
std::optional<std::string> optional_string_arg(const Args& a, std::size_t index, std::string_view name);
// A string argument; null reads as the empty string.
std::string string_arg(const Args& a, std::size_t index, std::string_view name);

// An object argument of class T: null gives a null reference (using it is the run time's null-reference
// error); a value that is no object, or an object of another class, is a bad argument.
template <class T>
Ref<T> object_arg(const Args& a, std::size_t index, std::string_view name) {
  const Value& v = arg(a, index, name);
  if (v.is_null()) return {};
  if (!v.is_object()) detail::throw_bad_argument(index, name, "an object", &v);
  Ref<PowerObject> o = v.to_object();
  if (!o.valid()) return {};
  Ref<T> typed = o.template cast<T>();
  if (!typed.valid()) detail::throw_bad_argument(index, name, "an object of the declared class", &v);
  return typed;
}

}  // namespace pb
