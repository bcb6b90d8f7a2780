#include "runtime/number_text.h"

#include <cassert>
#include <charconv>
#include <cmath>

namespace pb {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Splits off a leading sign, which from_chars does not take ("+" at all, "-" only for the integer).
std::string_view unsigned_part(std::string_view text, bool& negative) {
  negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  return text;
}

// The power of ten of the first significant digit of a number in the C form (not zero, no sign): which
// side of a double's range a number out of it lies on. The exponent is held well within 64 bits.
long long magnitude(std::string_view t) {
  std::size_t i = 0;
  long long m = -1;
  bool significant = false;
  for (; i < t.size() && digit(t[i]); ++i) {
    significant = significant || t[i] != '0';
    if (significant) ++m;
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && digit(t[i]); ++i) {
      if (significant) continue;
      if (t[i] == '0') --m;
      else significant = true;
    }
  }
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    bool negative = false;
    const std::string_view e = unsigned_part(t.substr(i + 1), negative);
    for (char c : e)
      if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (c - '0');
    if (negative) exponent = -exponent;
  }
  return m + exponent;
}

std::string chars(double d, std::chars_format format, int precision) {
  assert(precision >= 0 && precision <= 17);
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, format, precision);
  return std::string(buf, r.ptr);
}

}  // namespace

std::optional<double> read_double(std::string_view text) {
  bool negative = false;
  const std::string_view t = unsigned_part(text, negative);
  // Digits or a point first: no second sign, no "inf" or "nan".
  if (t.empty() || !(digit(t[0]) || t[0] == '.')) return std::nullopt;
  double d = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (end != t.data() + t.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) d = magnitude(t) > 0 ? HUGE_VAL : 0.0;
  else if (ec != std::errc()) return std::nullopt;
  return negative ? -d : d;
}

std::optional<std::int64_t> read_int64(std::string_view text) {
  bool negative = false;
  const std::string_view digits = unsigned_part(text, negative);
  if (digits.empty() || !digit(digits[0])) return std::nullopt;
  // from_chars takes a minus (and with it the most negative number) but no plus.
  if (!negative) text = digits;
  std::int64_t n = 0;
  const char* const last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, n);
  if (ec != std::errc() || end != last) return std::nullopt;
  return n;
}

std::string scientific_text(double d, int places) { return chars(d, std::chars_format::scientific, places); }

std::string general_text(double d, int significant) {
  return chars(d, std::chars_format::general, significant);
}

double as_written(double d, int significant) { return read_double(general_text(d, significant)).value_or(0); }

}  // namespace pb
