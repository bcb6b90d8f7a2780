// Text and format commands: the exact bytes and pauses of every call.
#include <cmath>
#include <functional>
#include <limits>

#include "tests/slipdrv/fixture.h"

namespace slipdrv_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One call with its expected result and traffic. The call takes the handle as an argument, so a
// table can be built before the port is open.
struct Golden {
    const char* what;
    std::function<int(HANDLE)> call;
    int result;
    std::vector<std::string> wire;  // writes and pauses, in order
};

class Commands : public Receipt {
protected:
    // Runs the cases in turn on a single COM1 handle, clearing the trace before each so that
    // wire() holds the traffic of one call. An empty wire list therefore demands that the call
    // send nothing and not pause.
    void check(const std::vector<Golden>& cases) {
        HANDLE h = open("COM1");
        for (const auto& c : cases) {
            fake.clear_trace();
            EXPECT_EQ(c.call(h), c.result) << c.what;
            EXPECT_THAT(wire(), ElementsAreArray(c.wire)) << c.what;
        }
        EXPECT_EQ(log(), "");  // these commands keep no log
    }
};

TEST_F(Commands, SingleCommands) {
    check({
        {"PrtInitDevice", [](HANDLE h) { return PrtInitDevice(h); }, 0,
         {"write 10 05 02", "sleep 100", "write 1b 40", "write 1d 61 08"}},
        {"PrtFeed", [](HANDLE h) { return PrtFeed(h); }, 0, {"write 0d 0a"}},
        {"PrtCut", [](HANDLE h) { return PrtCut(h); }, 0, {"write 1d 56 31"}},
    });
}

// 256 is 0x100 and sends 00, -1 sends ff, and -255 is 0xffffff01 and sends 01. No value is
// refused. Underline sends two commands with the same byte, 1b 2d and then 1c 2d.
TEST_F(Commands, OneByteArgumentsWrapToTheirLowEightBits) {
    check({
        {"bold 1", [](HANDLE h) { return PrtSetBold(h, 1); }, 0, {"write 1b 45 01"}},
        {"bold 0", [](HANDLE h) { return PrtSetBold(h, 0); }, 0, {"write 1b 45 00"}},
        {"bold 256", [](HANDLE h) { return PrtSetBold(h, 256); }, 0, {"write 1b 45 00"}},
        {"bold -1", [](HANDLE h) { return PrtSetBold(h, -1); }, 0, {"write 1b 45 ff"}},
        {"rotate 1", [](HANDLE h) { return PrtCricu(h, 1); }, 0, {"write 1b 56 01"}},
        {"rotate 257", [](HANDLE h) { return PrtCricu(h, 257); }, 0, {"write 1b 56 01"}},
        {"underline 2", [](HANDLE h) { return PrtSetUnderLine(h, 2); }, 0, {"write 1b 2d 02", "write 1c 2d 02"}},
        {"underline -255", [](HANDLE h) { return PrtSetUnderLine(h, -255); }, 0, {"write 1b 2d 01", "write 1c 2d 01"}},
    });
}

// The margin goes out low byte first: 300 is 0x012c and sends 2c 01, and 65836, which is 65536
// more, sends the same. The negative values keep their low byte but have 00 as the high one: -300
// is 0xfffffed4 and sends d4 00, not d4 fe.
TEST_F(Commands, LeftMargin) {
    const std::pair<int, const char*> cases[] = {
        {0, "write 1d 4c 00 00"},       {255, "write 1d 4c ff 00"},     {256, "write 1d 4c 00 01"},
        {300, "write 1d 4c 2c 01"},     {-1, "write 1d 4c ff 00"},      {65535, "write 1d 4c ff ff"},
        {65536, "write 1d 4c 00 00"},   {65836, "write 1d 4c 2c 01"},   {-300, "write 1d 4c d4 00"},
        {std::numeric_limits<int>::max(), "write 1d 4c ff ff"},
        {std::numeric_limits<int>::min(), "write 1d 4c 00 00"},
    };
    std::vector<Golden> golden;
    // The expected bytes double as the name of the case. The value is copied into the lambda,
    // since the call runs later, inside check().
    for (const auto& [v, bytes] : cases)
        golden.push_back({bytes, [v = v](HANDLE h) { return PrtSetLeft(h, v); }, 0, {bytes}});
    check(golden);
}

// The byte is the height times 8, cut to a whole number and then to its low eight bits: 3.75 gives
// 30, or 1e; 31.9 gives 255.2, or ff; 32 gives 256, or 00; and -1 gives -8, or f8. A height equal
// to zero, -0.0 included, sends the different command 1b 32. 0.1 is not zero and so sends 1b 33
// 00, although its product also cuts to 0.
TEST_F(Commands, LineHeight) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 268435440 is the largest float below 2^28. Times 8 it is 0x7fffff80, which still fits an int
    // and sends 80; the next float, 268435456, gives 2^31, which does not fit.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "write 1b 32"},      {-0.0f, "write 1b 32"},     {3.75f, "write 1b 33 1e"},
        {0.1f, "write 1b 33 00"},   {31.9f, "write 1b 33 ff"},  {32.0f, "write 1b 33 00"},
        {-1.0f, "write 1b 33 f8"},  {1.0f, "write 1b 33 08"},   {268435440.0f, "write 1b 33 80"},
        // No int value: n = 0.
        {nan, "write 1b 33 00"},    {inf, "write 1b 33 00"},    {-inf, "write 1b 33 00"},
        {1e10f, "write 1b 33 00"},  {-1e10f, "write 1b 33 00"}, {268435456.0f, "write 1b 33 00"}, {-268435456.0f, "write 1b 33 00"},
    };
    std::vector<Golden> golden;
    for (const auto& [v, bytes] : cases)
        golden.push_back({bytes, [v = v](HANDLE h) { return PrtSetLineHeight(h, v); }, 0, {bytes}});
    check(golden);
}

// Width less one goes in the high four bits and height less one in the low four, so 3 by 5 sends
// 24. Both must be from 1 to 6; outside that the call returns -1 and nothing reaches the printer.
TEST_F(Commands, FontSize) {
    const struct {
        int w, h, result;
        std::vector<std::string> wire;
    } cases[] = {
        {1, 1, 0, {"write 1d 21 00"}}, {2, 1, 0, {"write 1d 21 10"}}, {1, 2, 0, {"write 1d 21 01"}},
        {6, 6, 0, {"write 1d 21 55"}}, {3, 5, 0, {"write 1d 21 24"}}, {0, 1, -1, {}},
        {7, 1, -1, {}},                {1, 7, -1, {}},                {1, 0, -1, {}},
        {-1, -1, -1, {}},
    };
    std::vector<Golden> golden;
    // The height is captured as hh because h is the handle inside the lambda.
    for (const auto& c : cases)
        golden.push_back({"size", [w = c.w, hh = c.h](HANDLE h) { return PrtSetFontSize(h, w, hh); }, c.result, c.wire});
    check(golden);
}

// Text goes out in pieces of at most 400 bytes with a pause after each. PrtPrint then adds CR LF
// unless the text already ends in those two bytes, in either order; a lone CR or LF at the end
// does not count. PrtPrintLine adds nothing, so an empty string sends nothing there, while
// PrtPrint sends just the line end, without a pause.
TEST_F(Commands, PrintAndPrintLine) {
    // Static, so that the lambdas below can use the strings without capturing them.
    static const std::string s400(400, 'a');
    // One byte over the limit, and a different letter, so the second piece is recognisable as 63.
    static const std::string s401 = std::string(400, 'b') + "c";
    const std::string hex400 = "write " + platform::hex(s400);
    const std::string hex400b = "write " + platform::hex(std::string(400, 'b'));
    check({
        {"empty", [](HANDLE h) { return PrtPrint(h, ""); }, 0, {"write 0d 0a"}},
        {"empty line", [](HANDLE h) { return PrtPrintLine(h, ""); }, 0, {}},
        {"one byte", [](HANDLE h) { return PrtPrint(h, "A"); }, 0, {"write 41", "sleep 10", "write 0d 0a"}},
        {"text", [](HANDLE h) { return PrtPrint(h, "Hi"); }, 0, {"write 48 69", "sleep 10", "write 0d 0a"}},
        {"ends CR LF", [](HANDLE h) { return PrtPrint(h, "Hi\r\n"); }, 0, {"write 48 69 0d 0a", "sleep 10"}},
        {"ends LF CR", [](HANDLE h) { return PrtPrint(h, "Hi\n\r"); }, 0, {"write 48 69 0a 0d", "sleep 10"}},
        {"ends LF", [](HANDLE h) { return PrtPrint(h, "Hi\n"); }, 0, {"write 48 69 0a", "sleep 10", "write 0d 0a"}},
        {"ends CR", [](HANDLE h) { return PrtPrint(h, "Hi\r"); }, 0, {"write 48 69 0d", "sleep 10", "write 0d 0a"}},
        {"lone LF", [](HANDLE h) { return PrtPrint(h, "\n"); }, 0, {"write 0a", "sleep 10", "write 0d 0a"}},
        {"GBK", [](HANDLE h) { return PrtPrint(h, "\xb2\xa2\xbf\xda"); }, 0,
         {"write b2 a2 bf da", "sleep 10", "write 0d 0a"}},
        {"line", [](HANDLE h) { return PrtPrintLine(h, "Hi"); }, 0, {"write 48 69", "sleep 10"}},
        {"400", [](HANDLE h) { return PrtPrint(h, s400.c_str()); }, 0, {hex400, "sleep 10", "write 0d 0a"}},
        {"401", [](HANDLE h) { return PrtPrint(h, s401.c_str()); }, 0,
         {hex400b, "sleep 10", "write 63", "sleep 10", "write 0d 0a"}},
        {"401 line", [](HANDLE h) { return PrtPrintLine(h, s401.c_str()); }, 0,
         {hex400b, "sleep 10", "write 63", "sleep 10"}},
        {"null", [](HANDLE h) { return PrtPrint(h, nullptr); }, -1, {}},
        {"null line", [](HANDLE h) { return PrtPrintLine(h, nullptr); }, -1, {}},
    });
}

// After a failed write a command returns -1 at once: no pause follows and no later part is sent.
// For PrtInitDevice with its second write failing, the trace ends at 1b 40 and 1d 61 08 never
// appears.
TEST_F(Receipt, AFailedWriteStopsTheSequence) {
    const struct {
        const char* what;
        std::function<int(HANDLE)> call;
        // Counted from 1 over the writes of the call. The failure is set before OpenPort, so the
        // count holds only because opening COM1 writes nothing.
        int failing_write;
        std::vector<std::string> wire;
    } cases[] = {
        {"init, first", [](HANDLE h) { return PrtInitDevice(h); }, 1, {"write 10 05 02 failed"}},
        {"init, second", [](HANDLE h) { return PrtInitDevice(h); }, 2,
         {"write 10 05 02", "sleep 100", "write 1b 40 failed"}},
        {"init, third", [](HANDLE h) { return PrtInitDevice(h); }, 3,
         {"write 10 05 02", "sleep 100", "write 1b 40", "write 1d 61 08 failed"}},
        {"underline, first", [](HANDLE h) { return PrtSetUnderLine(h, 1); }, 1, {"write 1b 2d 01 failed"}},
        {"underline, second", [](HANDLE h) { return PrtSetUnderLine(h, 1); }, 2,
         {"write 1b 2d 01", "write 1c 2d 01 failed"}},
        {"print, text", [](HANDLE h) { return PrtPrint(h, "Hi"); }, 1, {"write 48 69 failed"}},
        {"print, line end", [](HANDLE h) { return PrtPrint(h, "Hi"); }, 2,
         {"write 48 69", "sleep 10", "write 0d 0a failed"}},
        {"line, second piece", [](HANDLE h) { return PrtPrintLine(h, std::string(401, 'z').c_str()); }, 2,
         {"write " + platform::hex(std::string(400, 'z')), "sleep 10", "write 7a failed"}},
        {"bold", [](HANDLE h) { return PrtSetBold(h, 1); }, 1, {"write 1b 45 01 failed"}},
        {"left", [](HANDLE h) { return PrtSetLeft(h, 1); }, 1, {"write 1d 4c 01 00 failed"}},
        {"spacing", [](HANDLE h) { return PrtSetLineHeight(h, 1.0f); }, 1, {"write 1b 33 08 failed"}},
        {"size", [](HANDLE h) { return PrtSetFontSize(h, 1, 1); }, 1, {"write 1d 21 00 failed"}},
        {"rotate", [](HANDLE h) { return PrtCricu(h, 1); }, 1, {"write 1b 56 01 failed"}},
        {"feed", [](HANDLE h) { return PrtFeed(h); }, 1, {"write 0d 0a failed"}},
        {"cut", [](HANDLE h) { return PrtCut(h); }, 1, {"write 1d 56 31 failed"}},
    };
    for (const auto& c : cases) {
        // Every case needs its own fake system, or the failure and the write count of one case
        // would carry over into the next.
        platform::FakeSystem own;
        platform::ScopedSystem use(own);
        auto& dev = own.add_port("COM1");
        dev.fail(platform::Op::write, c.failing_write);
        HANDLE h = nullptr;
        ASSERT_EQ(OpenPort("COM1", &h), 0);
        own.clear_trace();
        EXPECT_EQ(c.call(h), -1) << c.what;
        std::vector<std::string> wire;
        // Brings the events into the form of the table: purges are left out, and the port name is
        // cut off, so "COM1 write 1b 40" becomes "write 1b 40". A sleep has no port name; cutting
        // at its space would leave only the number.
        for (const auto& e : own.events()) {
            if (e.op == platform::Op::purge) continue;
            std::string t = e.text();
            if (e.op != platform::Op::sleep) t = t.substr(t.find(' ') + 1);
            wire.push_back(t);
        }
        EXPECT_THAT(wire, ElementsAreArray(c.wire)) << c.what;
        ClosePort(h);
    }
}

class PrintFile : public Receipt {
protected:
    std::string write_file(const std::string& content) {
        const std::string path = dir + "/receipt.txt";
        // Binary mode keeps CR and LF as given. The stream is a temporary, so it is flushed and
        // closed by the end of this statement, before the path is handed to the driver.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Gives all three status queries an answer with no condition set, so PrtState inside
    // PrtPrintFile runs to its third query.
    void answer_status() {
        com1->reply(bytes({0x10, 0x04, 0x02}), "\x12");
        com1->reply(bytes({0x10, 0x04, 0x03}), "\x12");
        com1->reply(bytes({0x10, 0x04, 0x04}), "\x12");
    }
};

// The file mixes a CR LF ending, LF endings, an empty line and a last line with no ending. The
// ending is stripped and each line is sent as PrtPrint would send it, so every one ends in CR LF
// on the wire and the empty line has no pause. The status queries and one more line end follow the
// text.
TEST_F(PrintFile, PrintsEveryLineThenAsksTheStatusAndFeeds) {
    answer_status();
    HANDLE h = open("COM1");
    const std::string path = write_file("Total\r\n\xba\xcf\xbc\xc6\n\nlast");
    EXPECT_EQ(PrtPrintFile(h, path.c_str()), 0);
    EXPECT_THAT(wire(), ElementsAre("write 1d 61 08",                                        // paper status back
                                    "write 54 6f 74 61 6c", "sleep 10", "write 0d 0a",       // Total
                                    "write ba cf bc c6", "sleep 10", "write 0d 0a",          // 合计
                                    "write 0d 0a",                                           // the empty line
                                    "write 6c 61 73 74", "sleep 10", "write 0d 0a",          // last
                                    "write 10 04 02", "read 1 -> 12", "write 10 04 03", "read 1 -> 12",
                                    "write 10 04 04", "read 1 -> 12",                        // status
                                    "write 0d 0a"));
}

TEST_F(PrintFile, LongLinesAndAFinalLineEnd) {
    answer_status();
    HANDLE h = open("COM1");
    // Longer than the 400-byte piece, so a line end added per piece rather than per line would
    // show up inside the run of x.
    const std::string line(450, 'x');
    const std::string path = write_file(line + "\r\n" + "end\r\n");
    EXPECT_EQ(PrtPrintFile(h, path.c_str()), 0);
    // The status query comes straight after "end\r\n": the file's final line end does not count as
    // one more empty line.
    EXPECT_EQ(com1->written(), bytes({0x1d, 0x61, 0x08}) + line + "\r\nend\r\n" + bytes({0x10, 0x04, 0x02}) +
                                   bytes({0x10, 0x04, 0x03}) + bytes({0x10, 0x04, 0x04}) + "\r\n");
}

TEST_F(PrintFile, EmptyFileSendsNoText) {
    answer_status();
    HANDLE h = open("COM1");
    const std::string path = write_file("");
    EXPECT_EQ(PrtPrintFile(h, path.c_str()), 0);
    EXPECT_EQ(com1->writes().front(), bytes({0x1d, 0x61, 0x08}));
    // Being the second write, the query proves that nothing was sent for the empty file, not even
    // a line end.
    EXPECT_EQ(com1->writes().at(1), bytes({0x10, 0x04, 0x02}));
}

// The 1d 61 08 command goes out before the file is opened, so a missing file still leaves it on
// the wire, but neither the status queries nor the closing line end follow. A null name is refused
// before that first write.
TEST_F(PrintFile, MissingFileOrNullName) {
    HANDLE h = open("COM1");
    EXPECT_EQ(PrtPrintFile(h, (dir + "/missing.txt").c_str()), -1);
    EXPECT_THAT(wire(), ElementsAre("write 1d 61 08"));
    fake.clear_trace();
    EXPECT_EQ(PrtPrintFile(h, nullptr), -1);
    EXPECT_THAT(wire(), IsEmpty());
}

TEST_F(PrintFile, ADirectoryCannotBeOpenedAsAFile) {
    HANDLE h = open("COM1");
    EXPECT_EQ(PrtPrintFile(h, dir.c_str()), -1);
    EXPECT_THAT(wire(), ElementsAre("write 1d 61 08"));
}

// The time limit matters as much as the result, since opening or reading something like a FIFO
// could block for ever. As with a missing file, only the first command is sent.
TEST_F(PrintFile, OnlyARegularFileOfBoundedSizeIsRead) {
    HANDLE h = open("COM1");
    for (const auto& c : not_files()) {
        SCOPED_TRACE(c.what);
        int rc = 0;
        EXPECT_LT(file_faults::seconds_taken([&] { rc = PrtPrintFile(h, c.name.c_str()); }),
                  file_faults::kComesBackWithin);
        EXPECT_EQ(rc, -1);
        EXPECT_THAT(wire(), ElementsAre("write 1d 61 08"));
        // Without this the next case would find the first command of this one in the trace too.
        fake.clear_trace();
    }
}

// A failed first command ends the call with -1, so neither text nor status query follows. The
// failed write is not part of written(), hence the empty string.
TEST_F(PrintFile, FailedFirstWriteLeavesTheFileUnread) {
    HANDLE h = open("COM1");
    com1->fail(platform::Op::write, 1);
    EXPECT_EQ(PrtPrintFile(h, write_file("text").c_str()), -1);
    EXPECT_EQ(com1->written(), "");
}

TEST_F(PrintFile, TheResultIsThatOfTheClosingLineEnd) {
    // No status answer: the query fails, the result does not change.
    HANDLE h = open("COM1");
    // With no reply the status stops after its first query, so 10 04 02 appears alone and the
    // closing line end still follows.
    EXPECT_EQ(PrtPrintFile(h, write_file("a\n").c_str()), 0);
    EXPECT_EQ(com1->written(), bytes({0x1d, 0x61, 0x08}) + "a\r\n" + bytes({0x10, 0x04, 0x02}) + "\r\n");

    // A text write fails: the rest of the file is not sent, the closing line end decides.
    platform::FakeSystem own;
    platform::ScopedSystem use(own);
    auto& dev = own.add_port("COM1");
    // The first write is 1d 61 08, so the second is the text "one". Its failure also drops its
    // line end and all of "two", yet the status query and the closing line end are still sent, and
    // the result is 0.
    dev.fail(platform::Op::write, 2);
    HANDLE h2 = nullptr;
    ASSERT_EQ(OpenPort("COM1", &h2), 0);
    EXPECT_EQ(PrtPrintFile(h2, write_file("one\ntwo\n").c_str()), 0);
    EXPECT_EQ(dev.written(), bytes({0x1d, 0x61, 0x08}) + bytes({0x10, 0x04, 0x02}) + "\r\n");

    // Now the opening command fails as well, and the call returns -1.
    dev.fail(platform::Op::write);  // every write from now on
    EXPECT_EQ(PrtPrintFile(h2, write_file("one\n").c_str()), -1);
    ClosePort(h2);
}

}  // namespace
}  // namespace slipdrv_test
