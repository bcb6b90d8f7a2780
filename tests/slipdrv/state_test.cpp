// PrtState: the parallel status register and the serial status replies.
#include <map>
#include <optional>

#include "tests/slipdrv/fixture.h"

namespace slipdrv_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// PrtState on a parallel handle turns the register byte into a status and a result. 0xD8 and 0x58
// differ in the top bit alone and give 3 and 1. 0xDF and 0x00 also come back as 3 with result 0,
// but each leaves a record with the register in decimal, so 0xDF is logged as 223.
TEST_F(Receipt, ParallelStatusRegisterTable) {
    const struct {
        int reg;
        int status;
        int result;
        const char* record;
    } cases[] = {
        {0xD8, 3, 0, ""},
        {0x58, 1, 0, ""},
        {0x78, 19, -1, ""},
        {0x80, 19, -1, ""},
        {0xDF, 3, 0, "[2009-10-21 08:05:09] \xbb\xf1\xc8\xa1\xb4\xf2\xd3\xa1\xbb\xfa\xd2\xec\xb3\xa3\xd7\xb4\xcc\xac:223\r\n"},
        {0x00, 3, 0, "[2009-10-21 08:05:09] \xbb\xf1\xc8\xa1\xb4\xf2\xd3\xa1\xbb\xfa\xd2\xec\xb3\xa3\xd7\xb4\xcc\xac:0\r\n"},
    };
    HANDLE h = open("LPT1");
    for (const auto& c : cases) {
        // Opening LPT1 writes a record of its own, and so do some cases. Removing the file leaves
        // log() with what this one call wrote.
        std::remove(log_file().c_str());
        lpt1->status = static_cast<std::uint8_t>(c.reg);
        fake.clear_trace();
        // No case expects 0, so a call that left the status untouched would fail the check.
        int status = 0;
        EXPECT_EQ(PrtState(h, &status), c.result) << c.reg;
        EXPECT_EQ(status, c.status) << c.reg;
        EXPECT_EQ(log(), c.record) << c.reg;
        char reg[8];
        std::snprintf(reg, sizeof reg, "%02x", c.reg);
        // The log has the register in decimal, the trace in two hex digits. The pause must come
        // before the read, and the register is read once.
        EXPECT_THAT(fake.trace(), ElementsAre("sleep 50", std::string("LPT1 status ") + reg)) << c.reg;
    }
}

TEST_F(Receipt, UnreadableStatusRegisterIsMinusOneWithStatusOne) {
    HANDLE h = open("LPT1");  // its register cannot be read
    int status = 0;
    EXPECT_EQ(PrtState(h, &status), -1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(log(), "[2009-10-21 08:05:09] pcPortName:LPT1 \xb2\xa2\xbf\xda\r\n");  // only the open's record

    // 0xD8 would give status 3 and result 0, so the -1 below can come only from the injected
    // failure.
    lpt1->status = 0xD8;
    lpt1->fail(platform::Op::status_register);
    // The call above left 1 here; without the reset the last check would pass on the old value.
    status = 0;
    EXPECT_EQ(PrtState(h, &status), -1);
    EXPECT_EQ(status, 1);
}

// The port opened last is asked first and the two registers give different statuses, so reading
// the wrong port shows in either call.
TEST_F(Receipt, TheStatusComesFromThePortOfTheHandle) {
    lpt1->status = 0xD8;
    lpt2->status = 0x58;
    HANDLE first = open("LPT1");
    HANDLE second = open("LPT2");
    int status = 0;
    EXPECT_EQ(PrtState(second, &status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(PrtState(first, &status), 0);
    EXPECT_EQ(status, 3);
}

// The latest open picks the path, not the handle: with LPT1 opened after COM1, the COM1 handle is
// asked for a status register and gets no serial query. Swapping the two opens would test the
// serial path instead.
TEST_F(Receipt, ParallelPathWithASerialHandleSendsNothing) {
    HANDLE com = open("COM1");
    open("LPT1");
    int status = 0;
    EXPECT_EQ(PrtState(com, &status), -1);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(com1->writes(), IsEmpty());
}

TEST_F(Receipt, NullStatusPointerSendsNothing) {
    HANDLE h = open("COM1");
    EXPECT_EQ(PrtState(h, nullptr), -1);
    EXPECT_THAT(fake.trace(), IsEmpty());
}

// The printer answers each query with the byte given, or not at all.
struct Replies {
    // Answers to the queries ending in 2, 3 and 4, in that order.
    std::optional<int> a, b, c;
};

// A deciding bit in the first reply still lets the second query go out, hence 2 queries for cover
// open; the third is sent only when the first two replies show nothing. Silence on query one or
// two is a failure, while silence on the third still gives 3.
TEST_F(Receipt, SerialStatusRepliesTable) {
    const struct {
        Replies replies;
        int status;
        int result;
        int queries;
    } cases[] = {
        {{0x12, 0x12, 0x12}, 3, 0, 3},
        {{0x16, 0x12, 0x12}, 11, 0, 2},  // cover open
        {{0x56, 0x12, 0x12}, 11, 0, 2},  // cover open and error
        {{0x12, 0x5A, 0x12}, 12, 0, 2},  // recoverable error before cutter error
        {{0x12, 0x1A, 0x12}, 13, 0, 2},  // cutter error
        {{0x52, 0x12, 0x12}, 19, 0, 2},  // off-line by an error
        {{0x12, 0x32, 0x12}, 19, 0, 2},  // unrecoverable error
        {{0x12, 0x12, 0x72}, 1, 0, 3},   // roll paper end
        {{0x12, 0x12, 0x32}, 3, 0, 3},   // only one of the two paper bits
        {{0x12, 0x12, std::nullopt}, 3, 0, 3},
        {{std::nullopt, 0x12, 0x12}, 1, -1, 1},
        {{0x12, std::nullopt, 0x12}, 1, -1, 2},
    };
    HANDLE h = open("COM1");
    for (const auto& c : cases) {
        // The answer is queued when the query is written, because the driver purges the line just
        // before each write and would drop one placed earlier.
        com1->on_write = [&](platform::FakeDevice& dev, std::string_view q) {
            if (q.size() != 3 || q[0] != 0x10 || q[1] != 0x04) return;
            const std::optional<int>& r = q[2] == 2 ? c.replies.a : q[2] == 3 ? c.replies.b : c.replies.c;
            if (r) dev.input += static_cast<char>(*r);
        };
        // writes() keeps growing over the cases, so the count before the call marks where this
        // case's queries start.
        const std::size_t before = com1->writes().size();
        int status = 0;
        EXPECT_EQ(PrtState(h, &status), c.result) << c.status;
        EXPECT_EQ(status, c.status);
        std::vector<std::string> sent(com1->writes().begin() + static_cast<long>(before), com1->writes().end());
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(c.queries)) << c.status;
        for (int i = 0; i < c.queries; ++i) EXPECT_EQ(sent[static_cast<std::size_t>(i)], bytes({0x10, 0x04, 2 + i}));
    }
    EXPECT_EQ(log(), "");
}

TEST_F(Receipt, SerialExchangeOnTheWire) {
    com1->reply(bytes({0x10, 0x04, 0x02}), "\x12");
    com1->reply(bytes({0x10, 0x04, 0x03}), "\x12\x55");  // a stray byte after the reply
    HANDLE h = open("COM1");
    // Read as the answer to the first query, 0x16 would mean cover open, status 11. The purge
    // before the write discards it, and the purge after the read does the same for the stray 0x55.
    com1->input = "\x16";  // a late answer to an earlier query
    int status = 0;
    EXPECT_EQ(PrtState(h, &status), 0);
    EXPECT_EQ(status, 3);
    EXPECT_THAT(fake.trace(),
                ElementsAre("COM1 purge 0f", "COM1 write 10 04 02", "COM1 read 1 -> 12", "COM1 purge 0f",
                            "COM1 purge 0f", "COM1 write 10 04 03", "COM1 read 1 -> 12", "COM1 purge 0f",
                            "COM1 purge 0f", "COM1 write 10 04 04", "COM1 read 1 -> none", "COM1 purge 0f"));
}

// A third read that fails gives -1, unlike a third query that merely gets no answer, which gives 0
// with status 3.
TEST_F(Receipt, SerialFailuresLeaveStatusOne) {
    const struct {
        platform::Op op;
        int nth;
    } cases[] = {{platform::Op::write, 1}, {platform::Op::write, 2}, {platform::Op::write, 3},
                 {platform::Op::read, 1},  {platform::Op::read, 2},  {platform::Op::read, 3}};
    for (const auto& c : cases) {
        // A new fake system for each case starts the count of writes and reads afresh, so nth
        // means the nth within this one exchange.
        platform::FakeSystem own;
        platform::ScopedSystem use(own);
        auto& dev = own.add_port("COM1");
        dev.reply(bytes({0x10, 0x04, 0x02}), "\x12");
        dev.reply(bytes({0x10, 0x04, 0x03}), "\x12");
        dev.reply(bytes({0x10, 0x04, 0x04}), "\x12");
        dev.fail(c.op, c.nth);
        HANDLE h = nullptr;
        ASSERT_EQ(OpenPort("COM1", &h), 0);
        int status = 0;
        EXPECT_EQ(PrtState(h, &status), -1) << c.nth;
        EXPECT_EQ(status, 1);
        ClosePort(h);
    }
}

TEST_F(Receipt, ANonexistentHandleOnTheSerialPathIsMinusOneWithStatusOne) {
    // Opened for its effect on the path alone; the handle is not used.
    open("COM1");  // the serial path
    int status = 0;
    EXPECT_EQ(PrtState(INVALID_HANDLE_VALUE, &status), -1);
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace slipdrv_test
