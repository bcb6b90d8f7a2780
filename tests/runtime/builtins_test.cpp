/*
 * Checks the run time's text, number, decimal, colour and date helpers by calling them with
 * literal input and comparing the results. The tests share no fixture and no state, so they can
 * run in any order. The table-driven ones print the input of a failing row, so a new case needs
 * only a new row.
 */
#include <gtest/gtest.h>

#include "runtime/builtins.h"
#include "runtime/decimal.h"

namespace pb {
namespace {

TEST(TextFunctions, CountCharactersNotBytes) {
  const std::string s = "打印日期：2008年";
  // Four characters, the full-width colon, four digits and one more character make 10, though the
  // string has more bytes than that. Positions count from 1, and pos returns 0 when nothing is
  // found.
  EXPECT_EQ(len(s), 10u);
  EXPECT_EQ(left(s, 4), "打印日期");
  EXPECT_EQ(right(s, 5), "2008年");
  EXPECT_EQ(mid(s, 5, 1), "：");
  EXPECT_EQ(mid(s, 6), "2008年");
  EXPECT_EQ(pos(s, "2008"), 6);
  EXPECT_EQ(pos(s, "年"), 10);
  EXPECT_EQ(pos(s, "x"), 0);
  // The third argument is where the search starts: from 3 the tab at position 2 is skipped and the
  // one at 4 is found.
  EXPECT_EQ(pos("a\tb\tc", "\t", 3), 4);
}

TEST(TextFunctions, EdgesOfCounts) {
  EXPECT_EQ(left("abc", 0), "");
  EXPECT_EQ(left("abc", -1), "");
  EXPECT_EQ(left("abc", 10), "abc");
  EXPECT_EQ(right("abc", 10), "abc");
  // Position 4 is just past the last character and position 0 lies before the first; both give an
  // empty text, not an error.
  EXPECT_EQ(mid("abc", 4), "");
  EXPECT_EQ(mid("abc", 0), "");
  EXPECT_EQ(len(""), 0u);
  EXPECT_EQ(trim("  副标题 "), "副标题");
  EXPECT_EQ(trim(" 标题\t"), "标题\t");  // only blanks go
  EXPECT_EQ(upper("d_Report1"), "D_REPORT1");
  EXPECT_EQ(lower("D_REPORT 报表"), "d_report 报表");
  // Characters 12 to 15 are ".bmp", so the new text takes the place of the whole extension.
  EXPECT_EQ(replace("bmp\\cb_rule.bmp", 12, 4, "1.bmp"), "bmp\\cb_rule1.bmp");
  EXPECT_EQ(char_(9), "\t");
}

TEST(Numbers, NumericStringTest) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"100", true},  {" 50", true},  {"-1.5", true}, {"+3", true},  {"1e3", true}, {".5", true},
               {"", false},    {" ", false},   {"abc", false}, {"1a", false}, {"1e", false}, {"--1", false},
               {"1.2.3", false}, {"１２", false}};
  for (auto& c : cases) EXPECT_EQ(isnumber(c.text), c.number) << c.text;
}

TEST(Numbers, ConversionsOfText) {
  EXPECT_EQ(integer("150"), 150);
  EXPECT_EQ(integer(" 50"), 50);
  EXPECT_EQ(integer("abc"), 0);
  EXPECT_EQ(integer(""), 0);
  EXPECT_EQ(integer("12.9"), 12);
  // 40000 is above 32767, the 16-bit maximum; the result is 0, not a value wrapped to -25536.
  EXPECT_EQ(integer("40000"), 0);
  EXPECT_EQ(to_long_value("-7"), -7);
  EXPECT_DOUBLE_EQ(to_double_value("2.54"), 2.54);
  EXPECT_DOUBLE_EQ(to_double_value("x"), 0.0);
}

TEST(Numbers, StringOfNumberIsPlain) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{10, "10"},          {0.5, "0.5"},         {-0.0, "0"},        {0, "0"},       {100.0, "100"},
               {1.25, "1.25"},      {0.1 + 0.2, "0.3"},   {1e20, "100000000000000000000"},
               {1e-7, "0.0000001"}, {-2.5, "-2.5"},       {399 + 1.0, "400"}, {2.54, "2.54"}};
  for (auto& c : cases) EXPECT_EQ(number_string(c.value), c.text) << c.value;
  EXPECT_EQ(number_string(std::int64_t{-12}), "-12");
}

TEST(Numbers, RoundHalfAwayFromZero) {
  // The double nearest 2.675 lies slightly below it, so rounding the exact binary value would give
  // 2.67.
  EXPECT_DOUBLE_EQ(pb::round(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(pb::round(-2.5, 0), -3);
  EXPECT_DOUBLE_EQ(pb::round(1.05, 1), 1.1);
  EXPECT_DOUBLE_EQ(pb::truncate(1.99, 1), 1.9);
}

TEST(Numbers, DecimalArithmetic) {
  EXPECT_EQ((dec("0.1") + dec("0.2")).to_string(), "0.3");
  EXPECT_EQ((dec(2.54) * dec("10")).to_string(), "25.4");
  EXPECT_EQ((dec("1") / dec("3")).round(2).to_string(), "0.33");
  EXPECT_EQ(dec("2.345").round(2).to_string(), "2.35");
  EXPECT_EQ(dec("-2.345").round(2).to_string(), "-2.35");
  // A value that rounds to zero loses its sign, so "-0" must not appear.
  EXPECT_EQ(dec("-0.001").round(2).to_string(), "0");
  EXPECT_EQ(dec("5").to_string(), "5");
  EXPECT_EQ((dec("1") / dec("0")).to_string(), "0");
  EXPECT_TRUE(dec("0.10") == dec("0.1"));
  EXPECT_TRUE(dec("9.9") < dec("10"));
  EXPECT_DOUBLE_EQ(dec(0.1).to_double(), 0.1);
}

TEST(Colours, RgbPutsRedInTheLowByte) {
  // 192 + 220 * 256 + 192 * 65536 = 12639424.
  EXPECT_EQ(rgb(192, 220, 192), 12639424);
  EXPECT_EQ(rgb(255, 255, 255), 16777215);
  EXPECT_EQ(rgb(255, 0, 0), 255);
}

TEST(Dates, Masks) {
  Date d{2008, 3, 5};
  // A single letter writes the number without padding and a doubled one pads to two digits; upper
  // and lower case mean the same.
  EXPECT_EQ(date_string(d, "YYYY年M月D日"), "2008年3月5日");
  EXPECT_EQ(date_string(d, "yyyy-mm-dd"), "2008-03-05");
  EXPECT_EQ(date_string(Date{2009, 10, 21}, "YYYY年M月D日"), "2009年10月21日");
  EXPECT_EQ(date_string(d, "yy/m/d"), "08/3/5");
}

}  // namespace
}  // namespace pb
