/*
 * Converts one mixed ASCII and Chinese string to GBK and back, comparing the exact bytes, and
 * checks that unconvertible input answers Errc::invalid.
 */
#include <gtest/gtest.h>

#include "platform/gbk.h"

namespace {

TEST(Gbk, ConvertsBothWays) {
    const auto gbk = platform::utf8_to_gbk("pcPortName:%s 并口\n");
    ASSERT_TRUE(gbk.ok()) << gbk.status().message;
    EXPECT_EQ(*gbk, "pcPortName:%s \xb2\xa2\xbf\xda\n");
    const auto back = platform::gbk_to_utf8(*gbk);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, "pcPortName:%s 并口\n");
}

TEST(Gbk, RefusesWhatItCannotConvert) {
    // The bytes ff and fe never occur in UTF-8; the emoji is well-formed UTF-8 but has no GBK
    // code.
    EXPECT_EQ(platform::utf8_to_gbk("\xff\xfe").status().code, platform::Errc::invalid);
    EXPECT_EQ(platform::utf8_to_gbk("emoji \xf0\x9f\x98\x80").status().code, platform::Errc::invalid);
}

}  // namespace
