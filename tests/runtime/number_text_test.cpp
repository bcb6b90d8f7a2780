// Numbers to text and back in the C form. This process never sets a locale, so the C library's own
// conversions here are the C locale's: the texts the run time wrote before, which must not change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "runtime/number_text.h"

namespace pb {
namespace {

TEST(NumberText, ReadsTheCFormAsStrtodDoes) {
  const char* texts[] = {"0",     "-0",      "+3",     "12.75",   "1.",     ".5",      "-.5",
                         "1.5e3", "1.5E-3",  "2e+2",   "00012",   "0.1",    "1e308",   "1e-310",
                         "4.9406564584124654e-324", "123456789012345678901234567890", "0e999999999999"};
  for (const char* t : texts) {
    const auto d = read_double(t);
    ASSERT_TRUE(d) << t;
    const double want = std::strtod(t, nullptr);
    EXPECT_EQ(*d, want) << t;
    EXPECT_EQ(std::signbit(*d), std::signbit(want)) << t;
  }
}

TEST(NumberText, BeyondADoublesRangeIsInfinityOrZeroWithItsSign) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1e400", HUGE_VAL},
      {"-1e400", -HUGE_VAL},
      {"1.7976931348623159e308", HUGE_VAL},
      {"1e99999999999999999999", HUGE_VAL},
      {"1000e306", HUGE_VAL},  // the exponent alone is within range, the digits take it beyond
      {"0.001e-322", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"2.4703282292062327e-324", 0.0},  // just under half the smallest denormal
  };
  for (const Case& c : cases) {
    const auto d = read_double(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(*d, c.value) << c.text;
    EXPECT_EQ(std::signbit(*d), std::signbit(c.value)) << c.text;
  }
}

TEST(NumberText, RefusesAnythingButTheWholeNumber) {
  for (const char* t : {"", "+", "-", ".", "+-1", "-+1", "--1", "1,5", " 1", "1 ", "1e", "1e+", ".e1", "1.2.3",
                        "inf", "-nan", "0x10", "1f", "１２"})
    EXPECT_FALSE(read_double(t)) << t;
}

TEST(NumberText, WholeNumbersOf64Bits) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-7", -7},
      {"000123", 123},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-7", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {" 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_int64(c.text), c.value) << c.text;
}

TEST(NumberText, WritesAsPrintfInTheCLocale) {
  const double values[] = {0.0, -0.0, 1.13, 0.1 + 0.2, 2.675, -2.5, 1e-5, 123456789012345.6, 1e21, 1e300,
                           5e-324, 0.5, 99999999999999.95, std::numeric_limits<double>::max()};
  char want[64];
  for (double d : values) {
    std::snprintf(want, sizeof want, "%.14e", d);
    EXPECT_EQ(scientific_text(d, 14), want) << want;
    std::snprintf(want, sizeof want, "%.15g", d);
    EXPECT_EQ(general_text(d, 15), want) << want;
  }
}

}  // namespace
}  // namespace pb
