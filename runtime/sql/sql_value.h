#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pb {

// One value going into or coming out of the database: null, integer, real or
// text. Null is its own state, never an empty text or a zero.
class SqlValue {
public:
    enum class Type { Null, Integer, Real, Text };

    SqlValue() = default;  // null
    SqlValue(std::nullopt_t) {}
    template <std::integral T>
    SqlValue(T v) : v_(static_cast<std::int64_t>(v)) {}
    template <std::floating_point T>
    SqlValue(T v) : v_(static_cast<double>(v)) {}
    SqlValue(std::string v) : v_(std::move(v)) {}
    SqlValue(std::string_view v) : v_(std::string(v)) {}
    SqlValue(const char* v) {
        if (v) v_ = std::string(v);
    }
    // A script's nullable variable binds as it is: nullopt becomes null.
    template <class T>
    SqlValue(const std::optional<T>& v) {
        if (v) *this = SqlValue(*v);
    }

    static SqlValue null() { return {}; }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool is_null() const { return type() == Type::Null; }

    // Readers give nullopt for null only. Other types convert: real to
    // integer truncates toward zero; text to a number reads its leading
    // number and gives 0 when there is none; numbers to text in plain form.
    std::optional<std::int64_t> as_integer() const;
    std::optional<double> as_real() const;
    std::optional<std::string> as_text() const&;
    // The same, taking a text's bytes instead of copying them.
    std::optional<std::string> as_text() &&;

    bool operator==(const SqlValue&) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

}  // namespace pb
