/*
 * Checks how SQL values hold and convert data: null stays distinct from empty text and zero,
 * optionals bind as their content or as null, and each value reads as integer, real or text. The
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/sql/value.h"

using pb::Value;

namespace {

TEST(Value, NullIsItsOwnStateAndReadsAsNullopt) {
    const Value nulls[] = {Value(), Value(std::nullopt), Value(std::optional<int>()),
                           Value(static_cast<const char*>(nullptr)), Value::null()};
    for (const auto& v : nulls) {
        EXPECT_TRUE(v.is_null());
        EXPECT_EQ(v.as_integer(), std::nullopt);
        EXPECT_EQ(v.as_real(), std::nullopt);
        EXPECT_EQ(v.as_text(), std::nullopt);
    }
    EXPECT_FALSE(Value("").is_null());
    EXPECT_FALSE(Value(0).is_null());
    EXPECT_NE(Value(""), Value());
    EXPECT_NE(Value(0), Value());
}

TEST(Value, NullableScriptVariablesBindAsTheyAre) {
    EXPECT_EQ(Value(std::optional<short>(12)), Value(12));
    EXPECT_EQ(Value(std::optional<std::string>("x")), Value("x"));
    EXPECT_EQ(Value(std::optional<double>(0.5)).type(), Value::Type::Real);
}

// Integer reads truncate toward zero (-100.9 gives -100) and clamp at the 64-bit limit, as 1e20
// shows. Text yields its leading number, or zero without one. 9007199254740993 stays exact as an
// integer although its real read rounds to 9007199254740992, so integer parsing must not pass
// through a double.
TEST(Value, ConversionsBetweenTypes) {
    struct Case {
        Value v;
        std::optional<long long> integer;
        std::optional<double> real;
        std::optional<std::string> text;
    } cases[] = {
        {Value(42), 42, 42.0, "42"},
        {Value(-7), -7, -7.0, "-7"},
        {Value(100.9), 100, 100.9, "100.9"},
        {Value(-100.9), -100, -100.9, "-100.9"},
        {Value(0.1), 0, 0.1, "0.1"},
        {Value(1e20), 9223372036854775807LL, 1e20, "100000000000000000000"},
        {Value("12"), 12, 12.0, "12"},
        {Value(" 3.7cm"), 3, 3.7, " 3.7cm"},
        {Value("+5"), 5, 5.0, "+5"},
        {Value("-18"), -18, -18.0, "-18"},
        {Value("9007199254740993"), 9007199254740993LL, 9007199254740992.0, "9007199254740993"},
        {Value("!"), 0, 0.0, "!"},
        {Value(""), 0, 0.0, ""},
    };
    for (const auto& c : cases) {
        // The dereference needs a non-null value, so a null case cannot join this table.
        EXPECT_EQ(c.v.as_integer(), c.integer) << *c.v.as_text();
        EXPECT_EQ(c.v.as_real(), c.real) << *c.v.as_text();
        EXPECT_EQ(c.v.as_text(), c.text);
    }
}

}  // namespace
