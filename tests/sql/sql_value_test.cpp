/*
 * Checks how a single SQL value reads back as integer, real or text, and that null stays distinct
 * from zero and from the empty string. Values are built and compared in memory, with no database
 * involved.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/sql/sql_value.h"

using pb::SqlValue;

namespace {

TEST(SqlValue, NullIsItsOwnStateAndReadsAsNullopt) {
    // A default value, nullopt, an empty optional of another type and a null char pointer all have
    // to end up as the same null.
    const SqlValue nulls[] = {SqlValue(), SqlValue(std::nullopt), SqlValue(std::optional<int>()),
                           SqlValue(static_cast<const char*>(nullptr)), SqlValue::null()};
    for (const auto& v : nulls) {
        EXPECT_TRUE(v.is_null());
        EXPECT_EQ(v.as_integer(), std::nullopt);
        EXPECT_EQ(v.as_real(), std::nullopt);
        EXPECT_EQ(v.as_text(), std::nullopt);
    }
    EXPECT_FALSE(SqlValue("").is_null());
    EXPECT_FALSE(SqlValue(0).is_null());
    EXPECT_NE(SqlValue(""), SqlValue());
    EXPECT_NE(SqlValue(0), SqlValue());
}

TEST(SqlValue, NullableScriptVariablesBindAsTheyAre) {
    EXPECT_EQ(SqlValue(std::optional<short>(12)), SqlValue(12));
    EXPECT_EQ(SqlValue(std::optional<std::string>("x")), SqlValue("x"));
    EXPECT_EQ(SqlValue(std::optional<double>(0.5)).type(), SqlValue::Type::Real);
}

TEST(SqlValue, ConversionsBetweenTypes) {
    struct Case {
        SqlValue v;
        std::optional<long long> integer;
        std::optional<double> real;
        std::optional<std::string> text;
    } cases[] = {
        {SqlValue(42), 42, 42.0, "42"},
        {SqlValue(-7), -7, -7.0, "-7"},
        {SqlValue(100.9), 100, 100.9, "100.9"},
        {SqlValue(-100.9), -100, -100.9, "-100.9"},
        {SqlValue(0.1), 0, 0.1, "0.1"},
        {SqlValue(1e20), 9223372036854775807LL, 1e20, "100000000000000000000"},
        {SqlValue("12"), 12, 12.0, "12"},
        {SqlValue(" 3.7cm"), 3, 3.7, " 3.7cm"},
        {SqlValue("+5"), 5, 5.0, "+5"},
        {SqlValue("-18"), -18, -18.0, "-18"},
        {SqlValue("9007199254740993"), 9007199254740993LL, 9007199254740992.0, "9007199254740993"},
        {SqlValue("!"), 0, 0.0, "!"},
        {SqlValue(""), 0, 0.0, ""},
    };
    // The messages dereference as_text(), so a null value can't join this table. Reals are cut
    // toward zero (-100.9 gives -100), text is read up to its first unusable character (" 3.7cm"
    // gives 3.7), and 1e20 stops at the largest long long.
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.as_integer(), c.integer) << *c.v.as_text();
        EXPECT_EQ(c.v.as_real(), c.real) << *c.v.as_text();
        EXPECT_EQ(c.v.as_text(), c.text);
    }
}

}  // namespace
