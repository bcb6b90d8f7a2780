#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pb {

__extension__ typedef __int128 Int128;

// The run time's exact decimal: up to 28 significant digits, up to 18 places.
class Decimal {
 public:
  Decimal() = default;
  static Decimal from_int(std::int64_t v) { return Decimal(v, 0); }
  // From a double at 15 significant digits, as the run time converts.
  static Decimal from_double(double d);
  // From decimal text ("1.5", "-0.25"); invalid text gives 0.
  static Decimal parse(std::string_view text);

  double to_double() const;
  // Plain text without trailing zeros and without "-0".
  std::string to_string() const;
  // Rounds half away from zero to `places` decimal places (negative: to tens, hundreds …).
  Decimal round(int places) const;
  Decimal truncate(int places) const;

  friend Decimal operator+(Decimal a, Decimal b);
  friend Decimal operator-(Decimal a, Decimal b);
  friend Decimal operator*(Decimal a, Decimal b);
  // Division to 18 places, rounded half away from zero; division by zero gives 0.
  friend Decimal operator/(Decimal a, Decimal b);
  friend bool operator==(Decimal a, Decimal b);
  friend bool operator<(Decimal a, Decimal b);
  friend bool operator>(Decimal a, Decimal b) { return b < a; }
  friend bool operator<=(Decimal a, Decimal b) { return !(b < a); }
  friend bool operator>=(Decimal a, Decimal b) { return !(a < b); }

 private:
  Decimal(Int128 m, int scale) : m_(m), scale_(scale) {}
  void normalize();
  static void align(Decimal& a, Decimal& b);
  Int128 m_ = 0;
  int scale_ = 0;  // value = m_ / 10^scale_
};

// dec(x): a double or text as an exact decimal.
inline Decimal dec(double d) { return Decimal::from_double(d); }
inline Decimal dec(std::string_view s) { return Decimal::parse(s); }

}  // namespace pb
