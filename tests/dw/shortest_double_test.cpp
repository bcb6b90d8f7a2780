// A saved state writes its fractional numbers through a quick way for numbers of few decimals; the text
// must be the one std::to_chars writes, to the character, or states would read back other numbers.
#include "runtime/dw/shortest_double.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace pb::dwtest {
namespace {

std::string quick(double d) {
  char buf[dw::kShortestDoubleRoom];
  return std::string(buf, dw::write_shortest(buf, d));
}

std::string reference(double d) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
}

void expect_same(double d) {
  EXPECT_EQ(quick(d), reference(d)) << "bits " << std::hex << std::bit_cast<std::uint64_t>(d);
  EXPECT_EQ(quick(-d), reference(-d));
}

TEST(ShortestDouble, WritesWhatToCharsWritesForTheCasesThatDecideTheForm) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const double cases[] = {
      0.0, 0.25, 0.5, 1, 1.5, 123.25, 45.5, 0.1, 0.2, 0.3, 0.1 + 0.2, 1.005, 2.675, 1234.5678, 99.99,
      // where the scientific form is as short or shorter
      100, 1200, 1e3, 1e4, 1e5, 12e5, 1e15, 1e16, 1e22, 1e23, 0.001, 0.0001, 0.00012, 1e-5, 1.5e-7,
      // at and past the bounds of the quick way
      0x1p50, 0x1p50 - 1, 0x1p50 + 1, 0x1p52, 0x1p53, 0x1p53 + 2, 9007199254740993.0, 123456789012345.6,
      1.234567891, 0.123456789, 1.0000000001, 4.35, 8.675309e-3,
      std::nextafter(0.1, 1.0), std::nextafter(0.1, 0.0), std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0),
      std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(), kMax,
      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double d : cases) expect_same(d);
}

TEST(ShortestDouble, WritesWhatToCharsWritesForDecimalsOfEverySizeAndTheirNeighbours) {
  std::mt19937_64 random(20240507);
  for (int places = 0; places <= 12; ++places) {
    const double scale = std::pow(10.0, places);
    for (int i = 0; i < 4000; ++i) {
      const auto n = static_cast<double>(random() % 2000000000000ull) / std::pow(10.0, static_cast<double>(random() % 13));
      const double d = std::round(n) / scale;
      expect_same(d);
      expect_same(std::nextafter(d, 0.0));
      expect_same(std::nextafter(d, std::numeric_limits<double>::infinity()));
    }
  }
}

TEST(ShortestDouble, WritesWhatToCharsWritesForAnyBits) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const double d = std::bit_cast<double>(random());
    if (std::isnan(d)) continue;
    expect_same(d);
  }
}

}  // namespace
}  // namespace pb::dwtest
