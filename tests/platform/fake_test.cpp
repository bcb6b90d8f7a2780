// The recording fake: what tests of the printer libraries stand on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake.h"

namespace {

using platform::Errc;
using platform::FakeSystem;
using platform::Op;
using ::testing::ElementsAre;

// The device is registered as "COM1" but opened as "com1", so names match whatever their case. The
// open entry keeps the spelling asked for, while later entries carry the registered name.
TEST(Fake, RecordsEveryOperationInOrder) {
    FakeSystem fake;
    fake.add_port("COM1");
    platform::ScopedSystem use(fake);
    auto port = platform::system().open_port("com1");
    ASSERT_TRUE(port.ok());
    auto& p = **port;
    p.set_queue_sizes(8096, 8096);
    // An empty line setting stands for the defaults, which the trace shows as 9600 8N1 none.
    p.set_line({});
    p.set_timeouts({10, 0, 2000, 20, 2000});
    p.purge(platform::purge_all);
    p.set_dtr(true);
    p.set_rts(false);
    p.write(std::string("\x1b@", 2));
    platform::system().sleep_ms(100);
    char c;
    // No input was queued, so the read is recorded as "none" and c stays unset; nothing may use it
    // afterwards.
    p.read(&c, 1);
    p.status_register();
    p.close();
    EXPECT_THAT(fake.trace(), ElementsAre("open com1", "COM1 queues 8096/8096", "COM1 line 9600 8N1 none",
                                          "COM1 timeouts 10/0/2000/20/2000", "COM1 purge 0f", "COM1 dtr 1",
                                          "COM1 rts 0", "COM1 write 1b 40", "sleep 100", "COM1 read 1 -> none",
                                          "COM1 status failed", "COM1 close"));
}

TEST(Fake, OpenFailsForUnknownBusyAndInjectedDevices) {
    FakeSystem fake;
    fake.add_port("COM1");
    fake.add_port("LPT1", platform::PortKind::parallel).fail(Op::open);
    EXPECT_EQ(fake.open_port("COM2").status().code, Errc::not_found);
    // The device-path prefix leads to the same port as plain "COM1", which is why the next open
    // finds it busy.
    auto first = fake.open_port("\\\\.\\COM1");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(fake.open_port("COM1").status().code, Errc::busy);
    (*first)->close();
    // The opened port is a temporary that dies with this statement, and its end closes the device.
    // That is the second "COM1 close" in the trace, though no close is called here.
    EXPECT_TRUE(fake.open_port("COM1").ok());
    EXPECT_EQ(fake.open_port("LPT1").status().code, Errc::io);
    EXPECT_THAT(fake.trace(), ElementsAre("open COM2 failed", "open \\\\.\\COM1", "open COM1 failed", "COM1 close",
                                          "open COM1", "COM1 close", "open LPT1 failed"));
}

TEST(Fake, RepliesFollowTheirRequestAndAPurgeDiscardsThem) {
    FakeSystem fake;
    auto& dev = fake.add_port("COM1");
    // The lengths are given explicitly for binary requests. The reply is queued when a write
    // matches the request, so the read must come after the write.
    dev.reply(std::string("\x10\x04\x02", 3), "\x12");
    auto port = fake.open_port("COM1");
    auto& p = **port;
    char c = 0;
    p.write(std::string("\x10\x04\x02", 3));
    ASSERT_EQ(p.read(&c, 1).count, 1u);
    EXPECT_EQ(c, '\x12');

    p.write(std::string("\x10\x04\x02", 3));
    p.purge(platform::purge_all);
    EXPECT_EQ(p.read(&c, 1).count, 0u);

    // Input can also be put in directly. Clearing only the transmit side leaves it alone, so one
    // of the two bytes is still read.
    dev.input = "ab";
    p.purge(platform::purge_tx_clear);
    EXPECT_EQ(p.read(&c, 1).count, 1u);
}

TEST(Fake, InjectedWriteFailuresAndShortWrites) {
    FakeSystem fake;
    auto& dev = fake.add_port("COM1");
    // Both plans count writes from 1: the second fails outright, and the third takes only 1 byte
    // of "ef" and answers timeout.
    dev.fail(Op::write, 2);
    dev.short_write(3, 1);
    auto port = fake.open_port("COM1");
    auto& p = **port;
    EXPECT_TRUE(p.write("ab").ok());
    const auto second = p.write("cd");
    EXPECT_EQ(second.status.code, Errc::io);
    EXPECT_EQ(second.count, 0u);
    const auto third = p.write("ef");
    EXPECT_EQ(third.status.code, Errc::timeout);
    EXPECT_EQ(third.count, 1u);
    EXPECT_TRUE(p.write("gh").ok());
    // Only accepted bytes are kept: "ab", nothing of "cd", the "e" of "ef", then "gh". The failed
    // write still counts as a call, hence 4 calls but three entries in writes().
    EXPECT_EQ(dev.written(), "abegh");
    EXPECT_THAT(dev.writes(), ElementsAre("ab", "e", "gh"));
    EXPECT_EQ(dev.calls(Op::write), 4);
    EXPECT_THAT(fake.trace(), ElementsAre("open COM1", "COM1 write 61 62", "COM1 write 63 64 failed",
                                          "COM1 write 65 short", "COM1 write 67 68"));
}

// A long run that clears the record between rounds (a fuzz target's millions of inputs) keeps no write:
// the events and every device's writes go, while what the test planned goes on counting.
TEST(Fake, ClearingTheRecordForgetsEveryDevicesWritesAndKeepsThePlan) {
    FakeSystem fake;
    auto& com1 = fake.add_port("COM1");
    auto& lpt1 = fake.add_port("LPT1", platform::PortKind::parallel);
    // Calls are counted per device. On COM1 the writes are "ab", "?" and "ef", so "ef" is the
    // third; were the LPT1 write counted too, "?" would fail instead.
    com1.fail(Op::write, 3);
    com1.reply("?", "!");
    auto serial = fake.open_port("COM1");
    auto parallel = fake.open_port("LPT1");
    EXPECT_TRUE((*serial)->write("ab").ok());
    EXPECT_TRUE((*parallel)->write("cd").ok());

    fake.clear_trace();
    EXPECT_TRUE(fake.events().empty());
    EXPECT_TRUE(com1.writes().empty());
    EXPECT_EQ(com1.written(), "");
    EXPECT_EQ(lpt1.written(), "");

    EXPECT_TRUE((*serial)->write("?").ok());  // the reply planned before still comes
    char c = 0;
    EXPECT_EQ((*serial)->read(&c, 1).count, 1u);
    EXPECT_EQ(c, '!');
    EXPECT_EQ((*serial)->write("ef").status.code, Errc::io);  // the third write, counted across the clearing
    EXPECT_THAT(com1.writes(), ElementsAre("?"));
}

TEST(Fake, VirtualClock) {
    FakeSystem fake({2009, 10, 21, 23, 59, 59, 990});
    auto& dev = fake.add_port("COM1");
    // With no input, the read waits 0 ms per byte plus the constant 2000 ms. From 23:59:59.995
    // that passes midnight and gives 00:00:01.995 the next day.
    dev.timeouts = {10, 0, 2000, 20, 2000};
    fake.sleep_ms(5);
    EXPECT_EQ(fake.now(), (platform::LocalTime{2009, 10, 21, 23, 59, 59, 995}));
    auto port = fake.open_port("COM1");
    char c;
    (*port)->read(&c, 1);  // nothing there: the read time-out passes
    EXPECT_EQ(fake.now(), (platform::LocalTime{2009, 10, 22, 0, 0, 1, 995}));

    fake.set_time({2008, 2, 28, 23, 59, 59, 0});
    // Each local_time() answers the present value and then moves the clock on by 1000 ms. The
    // second reading therefore falls on 29 February, 2008 being a leap year. The now() calls above
    // are not among the 2 readings.
    fake.set_clock_step(1000);
    EXPECT_EQ(fake.local_time(), (platform::LocalTime{2008, 2, 28, 23, 59, 59, 0}));
    EXPECT_EQ(fake.local_time(), (platform::LocalTime{2008, 2, 29, 0, 0, 0, 0}));
    EXPECT_EQ(fake.clock_readings(), 2);
}

TEST(Fake, PortsOutliveTheirSystem) {
    std::unique_ptr<platform::Port> port;
    {
        FakeSystem fake;
        fake.add_port("COM1");
        auto opened = fake.open_port("COM1");
        // Moving the port out keeps it alive past the block, where both the result and the system
        // are destroyed. The port must not depend on the system object still being there.
        port = std::move(opened.value());
    }
    EXPECT_TRUE(port->write("x").ok());
    EXPECT_TRUE(port->close().ok());
    EXPECT_EQ(port->write("x").status.code, Errc::closed);
}

TEST(Fake, HexOfBytes) {
    // The length 3 is needed because the text begins with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(platform::hex(std::string("\x00\x1b\xff", 3)), "00 1b ff");
    EXPECT_EQ(platform::hex(""), "");
}

}  // namespace
