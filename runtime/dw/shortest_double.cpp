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
  // The digits, then the text laid out from them: both in buffers copied in pieces of a size known here,
  // which cost less than copies of a size found at run time (the texts are short).
  char digits[40];
  std::memset(digits, '0', sizeof digits);
  const auto whole = static_cast<std::uint64_t>(m);
  const int n = static_cast<int>(std::to_chars(digits, digits + 24, whole).ptr - digits);

  // Fixed against scientific, without the sign both have.
  const int fixed = (n > k ? n : 1) + (k > 0 ? 1 + k : 0);
  int significant = n;
  while (significant > 1 && digits[significant - 1] == '0') --significant;
  const int scientific = significant + (significant > 1 ? 1 : 0) + 2 + 2;
  if (scientific < fixed) return std::to_chars(p, end, d).ptr;

  char out[48];
  std::memset(out, 0, sizeof out);
  char* q = out;
  if (d < 0) *q++ = '-';
  if (n > k) {
    // The whole digits, then a point and the last k digits.
    std::memcpy(q, digits, 16);
    if (k > 0) {
      q[n - k] = '.';
      std::memcpy(q + n - k + 1, digits + n - k, 16);
    }
    q += n + (k > 0 ? 1 : 0);
  } else {
    // "0.", the zeros in front of the digits, then the digits.
    q[0] = '0';
    q[1] = '.';
    std::memset(q + 2, '0', 16);
    std::memcpy(q + 2 + (k - n), digits, 16);
    q += 2 + k;
  }
  static_assert(sizeof out >= kShortestDoubleRoom);
  std::memcpy(p, out, kShortestDoubleRoom);
  return p + (q - out);
}

}  // namespace pb::dw
