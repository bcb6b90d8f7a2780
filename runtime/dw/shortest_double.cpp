#include "runtime/dw/shortest_double.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pb::dw {
namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kMaxDecimals = 9;
// Below it, d * 10^k is within a half of the nearest whole number whenever a decimal of k places reads back
// as d, and no two decimals of k places read back as the same double.
constexpr double kExactBound = 0x1p50;

}  // namespace

char* write_shortest(char* p, double d) {
  char* const end = p + kShortestDoubleRoom;
  const double a = std::fabs(d);
  if (!(a > 0) || !std::isfinite(a)) return std::to_chars(p, end, d).ptr;
  // The fewest decimals whose number reads back as d: the digits to_chars finds.
  int k = 0;
  double m = 0;
  for (;; ++k) {
    if (k > kMaxDecimals) return std::to_chars(p, end, d).ptr;
    const double scaled = a * kPow10[k];
    if (scaled >= kExactBound) return std::to_chars(p, end, d).ptr;
    // The nearest whole number (a half, never near enough to be taken, may go either way).
    m = static_cast<double>(static_cast<std::int64_t>(scaled + 0.5));
    // Farther from a whole number than rounding can take it: no decimal of k places (skips the division).
    if (std::fabs(scaled - m) > m * 0x1p-51) continue;
    if (m >= 1 && m / kPow10[k] == a) break;
  }
  char digits[24];
  const auto whole = static_cast<std::uint64_t>(m);
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);

  // Fixed against scientific, without the sign both have.
  const int fixed = (n > k ? n : 1) + (k > 0 ? 1 + k : 0);
  int significant = n;
  while (significant > 1 && digits[significant - 1] == '0') --significant;
  const int scientific = significant + (significant > 1 ? 1 : 0) + 2 + 2;
  if (scientific < fixed) return std::to_chars(p, end, d).ptr;

  if (d < 0) *p++ = '-';
  if (n > k) {
    std::memcpy(p, digits, static_cast<std::size_t>(n - k));
    p += n - k;
    if (k > 0) {
      *p++ = '.';
      std::memcpy(p, digits + n - k, static_cast<std::size_t>(k));
      p += k;
    }
    return p;
  }
  *p++ = '0';
  *p++ = '.';
  std::memset(p, '0', static_cast<std::size_t>(k - n));
  p += k - n;
  std::memcpy(p, digits, static_cast<std::size_t>(n));
  return p + n;
}

}  // namespace pb::dw
