/*
 * Computes with a 128-bit integer and a power-of-ten scale, so that 1.25 is 125 at scale 2.
 * Arithmetic ends in normalize(), which strips trailing zeros and holds the scale to 18 places,
 * while comparisons only bring both sides to one scale. Doubles pass through text in both
 * directions, which keeps their binary tails out of the digits.
 */
#include "runtime/decimal.h"

#include "runtime/builtins.h"
#include "runtime/number_text.h"

namespace pb {
namespace {

Int128 pow10(int n) {
  Int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Divides rounding half away from zero.
Int128 div_round(Int128 a, Int128 b) {
  if (b == 0) return 0;
  bool negative = (a < 0) != (b < 0);
  Int128 ua = a < 0 ? -a : a;
  Int128 ub = b < 0 ? -b : b;
  Int128 q = ua / ub;
  // Works on magnitudes, so both signs round alike: 25 / 10 leaves 5, doubled 10, giving 3, and
  // -25 / 10 gives -3.
  if ((ua % ub) * 2 >= ub) ++q;
  return negative ? -q : q;
}

constexpr int kMaxScale = 18;

}  // namespace

void Decimal::normalize() {
  while (scale_ > 0 && m_ % 10 == 0) {
    m_ /= 10;
    --scale_;
  }
  // Rounding can make new trailing zeros, hence the second pass: 1.9999999999999999996 at scale 19
  // becomes 2 with 18 zeros, then 2 at scale 0.
  if (scale_ > kMaxScale) {
    m_ = div_round(m_, pow10(scale_ - kMaxScale));
    scale_ = kMaxScale;
    normalize();
  }
}

// Only scales up, so no digit is lost: 1.5 and 0.25 become 150 and 25 at scale 2.
void Decimal::align(Decimal& a, Decimal& b) {
  while (a.scale_ < b.scale_) {
    a.m_ *= 10;
    ++a.scale_;
  }
  while (b.scale_ < a.scale_) {
    b.m_ *= 10;
    ++b.scale_;
  }
}

Decimal Decimal::from_double(double d) {
  return parse(number_string(as_written(d, 15)));
}

Decimal Decimal::parse(std::string_view raw) {
  std::string s = trim(raw);
  if (!isnumber(s)) return {};
  // Expand an exponent through the plain number text.
  if (s.find_first_of("eE") != std::string::npos) s = number_string(read_double(s).value_or(0));
  Decimal d;
  bool negative = false;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  bool after_point = false;
  for (; i < s.size(); ++i) {
    if (s[i] == '.') {
      after_point = true;
      continue;
    }
    // Places past the 18th are cut off here, not rounded.
    if (after_point && d.scale_ >= kMaxScale) break;
    d.m_ = d.m_ * 10 + (s[i] - '0');
    if (after_point) ++d.scale_;
  }
  if (negative) d.m_ = -d.m_;
  d.normalize();
  return d;
}

double Decimal::to_double() const { return read_double(to_string()).value_or(0); }

std::string Decimal::to_string() const {
  Int128 m = m_ < 0 ? -m_ : m_;
  // Digits from the last one backwards, then reversed once.
  std::string rev;
  // Running on to i == scale_ writes the zero before the point: 5 at scale 2 gives "50.0",
  // reversed "0.05".
  for (int i = 0; i < scale_ || m > 0 || i <= scale_; ++i) {
    rev.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
    if (i + 1 == scale_) rev.push_back('.');
  }
  std::string digits(rev.rbegin(), rev.rend());
  if (scale_ > 0) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return (m_ < 0 && digits != "0") ? "-" + digits : digits;
}

Decimal Decimal::round(int places) const {
  if (places >= scale_) return *this;
  // With negative places, 1250 to -2 is 1250 / 100, rounded to 13, then multiplied back to 1300 at
  // scale 0.
  Decimal r(div_round(m_, pow10(scale_ - places)), places);
  if (places < 0) {
    r.m_ *= pow10(-places);
    r.scale_ = 0;
  }
  r.normalize();
  return r;
}

Decimal Decimal::truncate(int places) const {
  if (places >= scale_) return *this;
  Decimal r(m_ / pow10(scale_ - places), places);
  if (places < 0) {
    r.m_ *= pow10(-places);
    r.scale_ = 0;
  }
  r.normalize();
  return r;
}

Decimal operator+(Decimal a, Decimal b) {
  Decimal::align(a, b);
  Decimal r(a.m_ + b.m_, a.scale_);
  r.normalize();
  return r;
}

Decimal operator-(Decimal a, Decimal b) {
  Decimal::align(a, b);
  Decimal r(a.m_ - b.m_, a.scale_);
  r.normalize();
  return r;
}

Decimal operator*(Decimal a, Decimal b) {
  Decimal r(a.m_ * b.m_, a.scale_ + b.scale_);
  r.normalize();
  return r;
}

Decimal operator/(Decimal a, Decimal b) {
  if (b.m_ == 0) return {};
  // a/b = (a.m * 10^(18 + b.scale - a.scale)) / b.m at scale 18.
  int shift = kMaxScale + b.scale_ - a.scale_;
  Int128 num = a.m_;
  Int128 den = b.m_;
  // 1 / 3 becomes 10^18 / 3, that is 333333333333333333 at scale 18.
  if (shift >= 0) num *= pow10(shift);
  else den *= pow10(-shift);
  Decimal r(div_round(num, den), kMaxScale);
  r.normalize();
  return r;
}

bool operator==(Decimal a, Decimal b) {
  Decimal::align(a, b);
  return a.m_ == b.m_;
}

bool operator<(Decimal a, Decimal b) {
  Decimal::align(a, b);
  return a.m_ < b.m_;
}

}  // namespace pb
