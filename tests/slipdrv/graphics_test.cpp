// Bitmaps and bar codes: conversion, the exact bytes, refusals and their log records.
#include "slipdrv/internal.h"
#include "tests/slipdrv/bmp.h"
#include "tests/slipdrv/fixture.h"

namespace slipdrv_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Checks how pictures and bar codes become printer bytes, first on the bare converter and then
// through the exported print calls on a fake serial port. A picture is saved in the test's folder,
// loaded, turned from rows into columns and sent as four writes: select, download, select, print.
// A bar code goes out as three settings followed by the code itself. The tests compare the writes
// byte for byte and the day's log with records built by the helpers here, whose fixed stamp holds
// because the fake clock stands still.
const std::string kSelect = bytes({0x1d, 0x23, 0x00});
const std::string kStamp = "[2009-10-21 08:05:09] ";
// "转换打印数据失败 FilePath:%s \n", "加载位图失败 FilePath:%s \n", "PrtLoadBmp打开文件:%s 失败\n"
std::string convert_failed(const std::string& p) {
    // The text is spelled in GBK bytes because that is how the log stores it, and the message's
    // line feed arrives in the file as CR LF.
    return kStamp + "\xd7\xaa\xbb\xbb\xb4\xf2\xd3\xa1\xca\xfd\xbe\xdd\xca\xa7\xb0\xdc FilePath:" + p + " \r\n";
}
// The record that closes a failed load, after the one naming the cause. A failure once the picture
// is loaded, in the second select or the print command, does not write it.
std::string load_failed(const std::string& p) {
    return kStamp + "\xbc\xd3\xd4\xd8\xce\xbb\xcd\xbc\xca\xa7\xb0\xdc FilePath:" + p + " \r\n";
}
std::string open_failed(const std::string& p) {
    return kStamp + "PrtLoadBmp\xb4\xf2\xbf\xaa\xce\xc4\xbc\xfe:" + p + " \xca\xa7\xb0\xdc\r\n";
}

class Bitmap : public Receipt {
protected:
    // The default name is reused, so a later save in the same test replaces the earlier picture
    // under the same path.
    std::string save(const Bmp& b, const std::string& name = "logo.bmp") {
        const std::string path = dir + "/" + name;
        b.save(path);
        return path;
    }
};

// The output runs column by column from the left, each column top to bottom, while the file holds
// rows from the bottom up. At 16 rows a dot goes to byte x * 2 + y / 8, bit 0x80 >> (y % 8). For
// (9, 10) that is byte 18 + 1 = 19 and 0x80 >> 2 = 0x20.
TEST(ConvertBmpData, OneDotLandsWhereThePrinterPutsIt) {
    // 32 x 16: stride 4, two bytes per column, high bit on top.
    const struct {
        int x, y;           // from the top-left of the picture
        std::size_t byte;   // in the converted image
        unsigned char bits;
    } cases[] = {
        {0, 0, 0, 0x80},    // top-left: the first byte of the last stored row, high bit
        {0, 15, 1, 0x01},   // bottom-left: the first byte of the first stored row
        {0, 7, 0, 0x01},    {0, 8, 1, 0x80},  {1, 0, 2, 0x80},
        {31, 0, 62, 0x80},  {31, 15, 63, 0x01}, {9, 10, 19, 0x20},
    };
    for (const auto& c : cases) {
        Bmp b = Bmp::white(32, 16);
        b.dot(c.x, c.y);
        // 32 * 16 / 8 = 64 bytes. The 0xAA filling makes a byte the converter leaves unwritten
        // show up, since blank columns must come out as 0.
        std::vector<unsigned char> out(64, 0xAA);
        ASSERT_EQ(slipdrv::ConvertBmpData(b.pixels.data(), b.pixels.size(), 32, 16, out.data(), out.size()), 0);
        // The whole image is compared, so a dot that also marks a second place fails as well as
        // one in the wrong place.
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], i == c.byte ? c.bits : 0) << "dot " << c.x << "," << c.y << " byte " << i;
    }
}

// An 8 x 8 picture gives 8 bytes although its source takes 32, because each row is padded to 4
// bytes. The padding must not reach the output.
TEST(ConvertBmpData, WritesWidthTimesHeightOverEightBytesAndKeepsTheSource) {
    Bmp b = Bmp::white(8, 8);
    b.dot(0, 0).dot(7, 7);
    const auto source = b.pixels;
    std::vector<unsigned char> out(16, 0xAA);
    ASSERT_EQ(slipdrv::ConvertBmpData(b.pixels.data(), b.pixels.size(), 8, 8, out.data(), out.size()), 0);
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(out[7], 0x01);
    EXPECT_EQ(out[8], 0xAA);  // nothing written past w * h / 8
    EXPECT_EQ(b.pixels, source);
}

// Sizes must be positive multiples of 8 and both buffers long enough. For 32 x 8 the source needs
// 4 * 8 = 32 bytes and the output 32 * 8 / 8 = 32, so each of the last two cases is one byte
// short.
TEST(ConvertBmpData, Refusals) {
    std::vector<unsigned char> src(4096, 0), dst(4096, 0);
    const struct {
        int w, h;
        std::size_t src_size, dst_size;
    } cases[] = {
        {0, 8, 4096, 4096}, {8, 0, 4096, 4096}, {-8, 8, 4096, 4096}, {8, -8, 4096, 4096},
        {12, 8, 4096, 4096}, {8, 12, 4096, 4096},
        {32, 8, 31, 4096},   // source shorter than stride * h
        {32, 8, 32, 31},     // destination smaller than w * h / 8
    };
    for (const auto& c : cases)
        EXPECT_EQ(slipdrv::ConvertBmpData(src.data(), c.src_size, c.w, c.h, dst.data(), c.dst_size), -1) << c.w << "x" << c.h;
    EXPECT_EQ(slipdrv::ConvertBmpData(nullptr, 4096, 8, 8, dst.data(), 4096), -1);
    EXPECT_EQ(slipdrv::ConvertBmpData(src.data(), 4096, 8, 8, nullptr, 4096), -1);
}

TEST_F(Bitmap, AllBlackThirtyTwoByEight) {
    Bmp b = Bmp::white(32, 8);
    // A cleared bit is a dot in the file, and a set bit is a dot for the printer, so zeros here
    // turn into 0xff bytes on the wire.
    std::fill(b.pixels.begin(), b.pixels.end(), 0);
    HANDLE h = open("COM1");
    EXPECT_EQ(PrtPrintBmp(h, save(b).c_str(), 0), 0);
    // After 1d 2a come the width in bytes, 32 / 8 = 4, and the height in groups of 8 rows, 8 / 8 =
    // 1. The data is then 4 * 1 * 8 = 32 bytes.
    EXPECT_THAT(com1->writes(), ElementsAre(kSelect, bytes({0x1d, 0x2a, 0x04, 0x01}) + std::string(32, '\xff'), kSelect,
                                            bytes({0x1d, 0x2f, 0x00})));
    EXPECT_EQ(log(), "");
}

// The width sent is the padded row: 40 dots take a stride of 8 bytes, so the header says 8 and the
// printer expects 64 columns. The 24 columns past the picture must be blank, though the file's
// padding bits are there to be read.
TEST_F(Bitmap, FortyWideSendsBlankColumnsUpToTheNextMultipleOfThirtyTwo) {
    Bmp b = Bmp::white(40, 8);
    for (int x = 0; x < 40; ++x) b.dot(x, x % 8);  // a diagonal pattern
    b.size_image = 0;  // the header field plays no part
    HANDLE h = open("COM1");
    EXPECT_EQ(PrtPrintBmp(h, save(b).c_str(), 3), 0);
    ASSERT_EQ(com1->writes().size(), 4u);
    std::string expected = bytes({0x1d, 0x2a, 0x08, 0x01});
    // With one group of rows each column is one byte; the dot in row x % 8 sets bit 0x80 >> (x %
    // 8), so column 10 gives 0x20.
    for (int x = 0; x < 40; ++x) expected += static_cast<char>(0x80 >> (x % 8));
    expected += std::string(24, '\0');
    EXPECT_EQ(com1->writes()[1], expected);  // exactly x * y * 8 = 64 data bytes
    EXPECT_EQ(com1->writes()[3], bytes({0x1d, 0x2f, 0x03}));
}

TEST_F(Bitmap, PrintModeOutsideZeroToThreeIsZero) {
    const std::string path = save(Bmp::white(8, 8));
    HANDLE h = open("COM1");
    // The value -1 shows that the mode is checked against its range and not masked: its low two
    // bits would give 3 and its low byte 255.
    for (const auto& [m, sent] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {256, 0}}) {
        fake.clear_trace();
        EXPECT_EQ(PrtPrintBmp(h, path.c_str(), m), 0);
        // The print command is the last of the four writes and carries the mode in its third byte.
        EXPECT_EQ(com1->writes().back(), bytes({0x1d, 0x2f, sent})) << m;
    }
}

TEST_F(Bitmap, WhatThePrinterCannotTakeIsRefusedWithTwoRecordsAndNothingSent) {
    // Takes the picture by value, so each case changes a copy of its own.
    const auto with = [](Bmp b, auto change) {
        change(b);
        return b;
    };
    const struct {
        const char* what;
        Bmp bmp;
    } cases[] = {
        {"width 0", Bmp::white(0, 8)},
        {"height 0", Bmp::white(8, 0)},
        {"top-down", Bmp::white(8, -8)},
        {"width 12", Bmp::white(12, 8)},
        {"height 12", Bmp::white(8, 12)},
        {"4 bits per pixel", with(Bmp::white(8, 8), [](Bmp& b) { b.bits = 4; })},
        {"24 bits per pixel", with(Bmp::white(8, 8), [](Bmp& b) { b.bits = 24; })},
        {"compressed", with(Bmp::white(8, 8), [](Bmp& b) { b.compression = 1; })},
        {"rows end early", with(Bmp::white(32, 16), [](Bmp& b) { b.pixels.resize(63); })},
        {"no pixel data", with(Bmp::white(32, 16), [](Bmp& b) { b.pixels.clear(); })},
        {"data offset past the end", with(Bmp::white(8, 8), [](Bmp& b) { b.offset = 4000; b.pixels.clear(); })},
        {"x over 255", Bmp::white(2048, 8)},       // stride 256
        {"y over 255", Bmp::white(8, 2048)},       // 256 groups of 8 rows
        {"over the working buffer", Bmp::white(256, 320)},  // 32 * 320 = 10240 data bytes
    };
    HANDLE h = open("COM1");
    for (const auto& c : cases) {
        // The log is appended to, so it is removed before each case to leave just that case's two
        // records.
        std::remove(log_file().c_str());
        const std::string path = save(c.bmp);
        EXPECT_EQ(PrtPrintBmp(h, path.c_str(), 0), -1) << c.what;
        EXPECT_EQ(log(), convert_failed(path) + load_failed(path)) << c.what;
    }
    // One port serves all the cases, so a single check at the end covers every refusal.
    EXPECT_THAT(com1->writes(), IsEmpty());
}

TEST_F(Bitmap, TheLargestImageThatFits) {
    // 32 * 312 = 9984 data bytes; 4 + 9984 fit the 10240-byte command.
    Bmp b = Bmp::white(256, 312);
    // Heights go in steps of 8, so 312 is the last that fits at this width: 320 rows would need 4
    // + 10240 bytes. In the header 32 is 256 / 8 and 39 is 312 / 8.
    HANDLE h = open("COM1");
    EXPECT_EQ(PrtPrintBmp(h, save(b).c_str(), 0), 0);
    EXPECT_EQ(com1->writes()[1].size(), 4u + 9984u);
    EXPECT_EQ(com1->writes()[1].substr(0, 4), bytes({0x1d, 0x2a, 32, 39}));
}

TEST_F(Bitmap, MissingFileOrNullPath) {
    HANDLE h = open("COM1");
    const std::string path = dir + "/none.bmp";
    EXPECT_EQ(PrtPrintBmp(h, path.c_str(), 0), -1);
    // Read before the call with a null path, so that whatever that call logs plays no part in the
    // comparison.
    EXPECT_EQ(log(), open_failed(path) + load_failed(path));
    EXPECT_EQ(PrtPrintBmp(h, nullptr, 0), -1);
    EXPECT_THAT(com1->writes(), IsEmpty());
}

TEST_F(Bitmap, OnlyARegularFileOfBoundedSizeIsRead) {
    HANDLE h = open("COM1");
    for (const auto& c : not_files()) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(log_file());
        int rc = 0;
        // The time limit matters for names such as /dev/zero, where reading to the end would never
        // finish.
        EXPECT_LT(file_faults::seconds_taken([&] { rc = PrtPrintBmp(h, c.name.c_str(), 0); }),
                  file_faults::kComesBackWithin);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(log(), open_failed(c.name) + load_failed(c.name));
        EXPECT_THAT(com1->writes(), IsEmpty());
    }
}

// Linux lets a directory be opened for reading and fails only the read, yet the log must report it
// as a file that could not be opened.
TEST_F(Bitmap, ADirectoryCannotBeOpenedAsAFile) {
    HANDLE h = open("COM1");
    EXPECT_EQ(PrtPrintBmp(h, dir.c_str(), 0), -1);
    EXPECT_EQ(log(), open_failed(dir) + load_failed(dir));
    EXPECT_THAT(com1->writes(), IsEmpty());
}

TEST_F(Bitmap, AFailedWriteIsLoggedAndStopsTheSequence) {
    const std::string path = save(Bmp::white(8, 8));
    // An 8-dot row is padded to 4 bytes, so even this small picture is sent as 32 columns, all
    // blank.
    const std::string image = bytes({0x1d, 0x2a, 0x04, 0x01}) + std::string(32, '\0');
    // Writes 1 and 2 belong to loading, so their own record is followed by the load record; writes
    // 3 and 4 belong to printing and leave one record. The failed write is not among those sent,
    // and nothing follows it.
    const struct {
        int failing;
        std::string records;
        std::vector<std::string> sent;
    } cases[] = {
        {1, kStamp + "PrtLoadBmp\xd1\xa1\xd4\xf1\xce\xbb\xcd\xbc\xba\xc5\xca\xa7\xb0\xdc\r\n" + load_failed(path), {}},
        {2, kStamp + "PrtLoadBmp\xcf\xc2\xd4\xd8\xce\xbb\xcd\xbc\xca\xa7\xb0\xdc\r\n" + load_failed(path), {kSelect}},
        {3, kStamp + "PrtPrintBmp\xd1\xa1\xd4\xf1\xce\xbb\xcd\xbc\xba\xc5\xca\xa7\xb0\xdc\r\n", {kSelect, image}},
        {4, kStamp + "PrtPrintBmp\xb4\xf2\xd3\xa1\xce\xbb\xcd\xbc\xca\xa7\xb0\xdc\r\n", {kSelect, image, kSelect}},
    };
    for (const auto& c : cases) {
        // Each case needs a port whose writes are counted from 1, so it gets a system of its own
        // in place of the fixture's. Sharing the log folder lets log() read the records.
        platform::FakeSystem own;
        own.log_dir = fake.log_dir;
        platform::ScopedSystem use(own);
        auto& dev = own.add_port("COM1");
        dev.fail(platform::Op::write, c.failing);
        std::remove(log_file().c_str());
        HANDLE h = nullptr;
        ASSERT_EQ(OpenPort("COM1", &h), 0);
        EXPECT_EQ(PrtPrintBmp(h, path.c_str(), 0), -1) << c.failing;
        EXPECT_EQ(log(), c.records) << c.failing;
        EXPECT_THAT(dev.writes(), ElementsAreArray(c.sent)) << c.failing;
        // Closed here because the fixture closes only ports opened through its own helper, and
        // this system ends with the loop body.
        ClosePort(h);
    }
}

TEST_F(Receipt, BarCodes) {
    const std::string d255(255, '7');
    // The octal escape stops after three digits, so this is '1', a zero byte and '2'. The length
    // has to be given, or the string would end at the zero.
    const std::string with_nul("1\0002", 3);
    // The low byte of the type picks the form: 0, 4 and 6 end the data with a zero byte, while 7,
    // 73 and 255 put a length byte before it. So 256 becomes 0 and is terminated, and -1 becomes
    // 0xff and is counted. The given length rules, not a zero in the data, and a null pointer is
    // accepted when the length is 0.
    const struct {
        int hri, height, width, type;
        const char* data;
        int length;
        std::string code;
    } cases[] = {
        {2, 162, 3, 0, "123", 3, bytes({0x1d, 0x6b, 0x00, '1', '2', '3', 0x00})},
        {2, 162, 3, 6, "123", 3, bytes({0x1d, 0x6b, 0x06, '1', '2', '3', 0x00})},
        {2, 162, 3, 73, "123", 3, bytes({0x1d, 0x6b, 0x49, 0x03, '1', '2', '3'})},
        {2, 162, 3, 7, "123", 3, bytes({0x1d, 0x6b, 0x07, 0x03, '1', '2', '3'})},
        {2, 162, 3, 256, "123", 3, bytes({0x1d, 0x6b, 0x00, '1', '2', '3', 0x00})},
        {2, 162, 3, -1, "123", 3, bytes({0x1d, 0x6b, 0xff, 0x03, '1', '2', '3'})},
        {2, 162, 3, 73, "123", 0, bytes({0x1d, 0x6b, 0x49, 0x00})},
        {2, 162, 3, 4, "123", 0, bytes({0x1d, 0x6b, 0x04, 0x00})},
        {2, 162, 3, 73, nullptr, 0, bytes({0x1d, 0x6b, 0x49, 0x00})},
        {2, 162, 3, 73, with_nul.c_str(), 3, bytes({0x1d, 0x6b, 0x49, 0x03, '1', 0, '2'})},
        {2, 162, 3, 73, d255.c_str(), 255, bytes({0x1d, 0x6b, 0x49, 0xff}) + d255},
        {2, 162, 3, 4, d255.c_str(), 255, bytes({0x1d, 0x6b, 0x04}) + d255 + bytes({0})},
    };
    HANDLE h = open("COM1");
    for (const auto& c : cases) {
        // Writes pile up over the loop, so the count before the call marks where this case's four
        // begin.
        const std::size_t before = com1->writes().size();
        EXPECT_EQ(PrtCODE(h, c.hri, c.height, c.width, c.type, c.data, c.length), 0) << c.type;
        const std::vector<std::string> sent(com1->writes().begin() + static_cast<long>(before), com1->writes().end());
        EXPECT_THAT(sent, ElementsAre(bytes({0x1d, 0x48, 0x02}), bytes({0x1d, 0x68, 0xa2}), bytes({0x1d, 0x77, 0x03}),
                                      c.code))
            << c.type << " " << c.length;
    }
    const std::size_t before = com1->writes().size();
    // The settings are cut to their low byte and not refused: 258 is sent as 0x02, -1 as 0xff and
    // 256 as 0x00.
    EXPECT_EQ(PrtCODE(h, 258, -1, 256, 73, "1", 1), 0);
    EXPECT_EQ(com1->writes()[before], bytes({0x1d, 0x48, 0x02}));
    EXPECT_EQ(com1->writes()[before + 1], bytes({0x1d, 0x68, 0xff}));
    EXPECT_EQ(com1->writes()[before + 2], bytes({0x1d, 0x77, 0x00}));
    EXPECT_EQ(log(), "");
}

// The length must lie in 0 to 255 to fit its byte, and data is required when it is not 0. The
// check comes before the three settings, so a refused code leaves the printer's settings alone.
TEST_F(Receipt, BarCodeRefusalsSendNothing) {
    HANDLE h = open("COM1");
    const std::string d256(256, '1');
    EXPECT_EQ(PrtCODE(h, 2, 162, 3, 73, d256.c_str(), 256), -1);
    EXPECT_EQ(PrtCODE(h, 2, 162, 3, 73, "123", -1), -1);
    EXPECT_EQ(PrtCODE(h, 2, 162, 3, 73, nullptr, 3), -1);
    EXPECT_THAT(com1->writes(), IsEmpty());
}

TEST_F(Receipt, BarCodeStopsAtTheFirstFailedWrite) {
    for (int failing = 1; failing <= 4; ++failing) {
        platform::FakeSystem own;
        platform::ScopedSystem use(own);
        auto& dev = own.add_port("COM1");
        dev.fail(platform::Op::write, failing);
        HANDLE h = nullptr;
        ASSERT_EQ(OpenPort("COM1", &h), 0);
        EXPECT_EQ(PrtCODE(h, 2, 162, 3, 73, "123", 3), -1);
        // The failed attempt is counted too, so equality means that no write was tried after it.
        EXPECT_EQ(dev.calls(platform::Op::write), failing);
        ClosePort(h);
    }
}

}  // namespace
}  // namespace slipdrv_test
