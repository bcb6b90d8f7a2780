/*
 * Converts a database value to an integer, a real or text according to the type it holds. Null
 * gives nullopt in each reader, which keeps it apart from a text without a number, read as 0. Text
 * goes through one parser that keeps whole numbers as integers, so large 64-bit values reach
 * as_integer() without being rounded through a double.
 */
#include "runtime/sql/sql_value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pb {
namespace {

// Joins several lambdas into one callable, so std::visit picks by the held type and a type left
// without a lambda does not compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Spelled out for compilers without C++20's deduction for aggregates (clang before 17).
template <class... F>
Overload(F...) -> Overload<F...>;

std::int64_t truncate_to_integer(double d) {
    if (std::isnan(d)) return 0;
    // This literal rounds to 2^63, one past the largest integer, so >= catches every double too
    // large for the cast, which would be undefined.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// The leading number of a text, read the same in every locale; 0 when there is none.
std::variant<std::int64_t, double> leading_number(const std::string& s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    // std::from_chars accepts a minus sign but no plus.
    if (p != end && *p == '+') ++p;
    std::int64_t i = 0;
    const auto ri = std::from_chars(p, end, i);
    // "12abc" gives the integer 12, but "12.7" stops at the point and is read again as a double.
    // So are digits too many for 64 bits.
    if (ri.ec == std::errc() && (ri.ptr == end || (*ri.ptr != '.' && *ri.ptr != 'e' && *ri.ptr != 'E')))
        return i;
    double d = 0;
    if (std::from_chars(p, end, d).ec == std::errc()) return d;
    return std::int64_t{0};
}

}  // namespace

std::optional<std::int64_t> SqlValue::as_integer() const {
    return std::visit(
        Overload{[](std::monostate) -> std::optional<std::int64_t> { return std::nullopt; },
                 [](std::int64_t i) -> std::optional<std::int64_t> { return i; },
                 [](double d) -> std::optional<std::int64_t> { return truncate_to_integer(d); },
                 [](const std::string& s) -> std::optional<std::int64_t> {
                     const auto n = leading_number(s);
                     if (const auto* i = std::get_if<std::int64_t>(&n)) return *i;
                     return truncate_to_integer(std::get<double>(n));
                 }},
        v_);
}

std::optional<double> SqlValue::as_real() const {
    return std::visit(
        Overload{[](std::monostate) -> std::optional<double> { return std::nullopt; },
                 [](std::int64_t i) -> std::optional<double> { return static_cast<double>(i); },
                 [](double d) -> std::optional<double> { return d; },
                 [](const std::string& s) -> std::optional<double> {
                     return std::visit([](auto n) { return static_cast<double>(n); },
                                       leading_number(s));
                 }},
        v_);
}

std::optional<std::string> SqlValue::as_text() const& {
    return std::visit(
        Overload{[](std::monostate) -> std::optional<std::string> { return std::nullopt; },
                 [](std::int64_t i) -> std::optional<std::string> { return std::to_string(i); },
                 [](double d) -> std::optional<std::string> {
                     char buf[512];
                     // Fixed notation gives the shortest digits that read back as the same double,
                     // without an exponent: 1e20 becomes 1 and twenty zeros, 2.0 becomes "2". The
                     // longest finite doubles need under 400 characters.
                     const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
                     return std::string(buf, r.ptr);
                 },
                 [](const std::string& s) -> std::optional<std::string> { return s; }},
        v_);
}

std::optional<std::string> SqlValue::as_text() && {
    // Leaves the value a text of unspecified content; read it no more.
    if (auto* s = std::get_if<std::string>(&v_)) return std::move(*s);
    return static_cast<const SqlValue&>(*this).as_text();
}

}  // namespace pb
