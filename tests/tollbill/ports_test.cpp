// The bill printer's two port classes on the recording fake.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/fake.h"
#include "tollbill/ports.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test declares its port classes as locals, so they are destroyed, and close their devices,
// while the fixture's fake system still exists.
class Ports : public ::testing::Test {
 protected:
  platform::FakeSystem fake_;
  // Declared after fake_, because members are built in declaration order and destroyed in reverse:
  // the fake is there before this refers to it and outlives it.
  platform::ScopedSystem use_{fake_};
};

TEST_F(Ports, AbsentDeviceLeavesThePortClosed) {
  fake_.add_port("COM1");
  tollbill::SerialPort serial;
  // A successful open first gives the port a name to remember. The trace is then cleared so that
  // the exact match below sees just the failed open.
  ASSERT_EQ(serial.Open("COM1"), 1);
  serial.Close();
  fake_.clear_trace();

  EXPECT_EQ(serial.Open("COM8"), 0);
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(serial.PortName(), "COM1") << "the name of the last open that reached a device";
  // 99 is a marker no write here could produce. Without a device, Write returns before it touches
  // the count, whereas a write that reaches a device and fails sets it to 0.
  std::uint32_t written = 99;
  EXPECT_EQ(serial.Write("x", 1, &written), 0);
  EXPECT_EQ(written, 99u) << "untouched";
  EXPECT_EQ(serial.WriteString("abc"), 0);
  serial.Close();
  serial.Close();
  EXPECT_THAT(fake_.trace(), ElementsAre("open COM8 failed")) << "no call reaches the system after the failed open";

  tollbill::ParallelPort parallel;
  EXPECT_EQ(parallel.Open("LPT3"), 0);
  EXPECT_EQ(parallel.WriteString("abc"), 0);
  // The name is stored after the device has opened, so a port that never reached one still has an
  // empty name.
  EXPECT_EQ(parallel.PortName(), "");
}

TEST_F(Ports, SerialOpenAppliesItsSettingsWhateverTheLineHadAndKeepsRtsCts) {
  platform::FakeDevice& com2 = fake_.add_port("COM2");
  // Every setting starts out different from what Open asks for, so the 9600 8N1 checks below
  // cannot pass by leaving the line alone.
  com2.line.baud = 19200;
  com2.line.data_bits = 7;
  com2.line.parity = platform::Parity::even;
  com2.line.stop_bits = platform::StopBits::two;
  com2.line.flow = platform::FlowControl::hardware;

  tollbill::SerialPort port;
  // The lower-case name finds the device added as COM2, and the port keeps the caller's spelling.
  ASSERT_EQ(port.Open("com2"), 1);
  EXPECT_EQ(port.PortName(), "com2");
  EXPECT_EQ(com2.line.baud, 9600u);
  EXPECT_EQ(com2.line.data_bits, 8);
  EXPECT_EQ(com2.line.parity, platform::Parity::none);
  EXPECT_EQ(com2.line.stop_bits, platform::StopBits::one);
  // XON/XOFF is switched off; the line's RTS/CTS flow control (and its parity check) stay.
  EXPECT_EQ(com2.line.flow, platform::FlowControl::hardware);
  EXPECT_THAT(fake_.trace(), ::testing::Contains("COM2 line 9600 8N1 none keep"));
  // Writing is allowed 2 ms a byte with no constant part, so a 138-byte bill gets 276 ms.
  const platform::Timeouts expected{platform::Timeouts::no_interval, 0, 1000, 2, 0};
  EXPECT_EQ(com2.timeouts, expected);
  EXPECT_EQ(com2.calls(platform::Op::set_rts), 1);
  EXPECT_EQ(com2.calls(platform::Op::set_dtr), 1);
  EXPECT_EQ(com2.calls(platform::Op::purge), 1);
  EXPECT_TRUE(com2.is_open());
}

TEST_F(Ports, SerialOpenSucceedsOnADeviceThatRefusesEverySetting) {
  platform::FakeDevice& dev = fake_.add_port("COM3", platform::PortKind::other);
  // SerialPort::Open drops the answer of each of these calls, so none of them may turn an opened
  // device into a failed open.
  for (platform::Op op : {platform::Op::set_line, platform::Op::get_line, platform::Op::set_timeouts,
                          platform::Op::set_queues, platform::Op::purge, platform::Op::set_dtr, platform::Op::set_rts})
    dev.fail(op);
  tollbill::SerialPort port;
  EXPECT_EQ(port.Open("COM3"), 1);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.WriteString("bill"), 1);
  EXPECT_THAT(dev.writes(), ElementsAre("bill"));
}

TEST_F(Ports, ParallelOpenGivesTwoSecondsPerWriteAndNothingElse) {
  platform::FakeDevice& lpt = fake_.add_port("LPT1", platform::PortKind::parallel);
  tollbill::ParallelPort port;
  ASSERT_EQ(port.Open("LPT1"), 1);
  const platform::Timeouts expected{platform::Timeouts::no_interval, 0, 0, 0, 2000};
  EXPECT_EQ(lpt.timeouts, expected);
  // Opening a parallel port sets its time-outs and nothing more; the line, queue, purge and DTR
  // calls belong to the serial port alone.
  EXPECT_EQ(lpt.calls(platform::Op::set_line), 0);
  EXPECT_EQ(lpt.calls(platform::Op::purge), 0);
  EXPECT_EQ(lpt.calls(platform::Op::set_dtr), 0);
  EXPECT_EQ(lpt.calls(platform::Op::set_queues), 0);
}

TEST_F(Ports, ParallelDeviceRefusingTheTimeoutIsClosedAgain) {
  platform::FakeDevice& lpt = fake_.add_port("LPT1", platform::PortKind::parallel);
  // Here the time-out is the one setting whose refusal fails the open, unlike on the serial port.
  lpt.fail(platform::Op::set_timeouts);
  tollbill::ParallelPort port;
  EXPECT_EQ(port.Open("LPT1"), 0);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(lpt.is_open());
  // The name is stored before the time-out is set, so it stays even though Open answered 0.
  EXPECT_EQ(port.PortName(), "LPT1");
  EXPECT_EQ(port.WriteString("x"), 0);
}

TEST_F(Ports, WriteCountsAndWriteStringWantsEveryByte) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  // The second write moves 2 of its bytes and the third fails outright; the first and fourth go
  // through whole.
  com1.short_write(2, 2);
  com1.fail(platform::Op::write, 3);
  tollbill::SerialPort port;
  ASSERT_EQ(port.Open("COM1"), 1);

  std::uint32_t written = 99;
  EXPECT_EQ(port.Write("abcd", 4, &written), 1);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(port.Write("efgh", 4, &written), 1) << "a write whose time-out ran out still moved bytes";
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(port.Write("ijkl", 4, &written), 0);
  // Write sets the count to 0 before calling the device, so the 2 left by the previous call does
  // not survive a failure.
  EXPECT_EQ(written, 0u);
  // A null count pointer is allowed when the caller does not need the number.
  EXPECT_EQ(port.Write("mnop", 4, nullptr), 1);
  EXPECT_THAT(com1.writes(), ElementsAre("abcd", "ef", "mnop"));
}

TEST_F(Ports, WriteStringFailsOnAShortWrite) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  com1.short_write(1, 5);
  tollbill::SerialPort port;
  ASSERT_EQ(port.Open("COM1"), 1);
  // 5 of 10 bytes went out: Write calls that a success, but WriteString compares the count with
  // the length and answers 0.
  EXPECT_EQ(port.WriteString("0123456789"), 0);
  EXPECT_EQ(port.WriteString("0123456789"), 1);
  EXPECT_EQ(port.WriteString(""), 1) << "an empty text is one write of no bytes";
  EXPECT_EQ(com1.calls(platform::Op::write), 3);
  EXPECT_TRUE(port.IsOpen()) << "a failed write leaves closing to the caller";
}

TEST_F(Ports, CloseAndDestructionCloseTheDevice) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  platform::FakeDevice& lpt1 = fake_.add_port("LPT1", platform::PortKind::parallel);
  {
    tollbill::SerialPort serial;
    tollbill::ParallelPort parallel;
    ASSERT_EQ(serial.Open("COM1"), 1);
    ASSERT_EQ(parallel.Open("LPT1"), 1);
    serial.Close();
    EXPECT_FALSE(com1.is_open());
    // The first Close dropped the handle, so this one does nothing and the device's close count
    // stays at 1.
    serial.Close();
    EXPECT_EQ(com1.calls(platform::Op::close), 1);
    EXPECT_TRUE(lpt1.is_open());
  }
  // Nobody closed the parallel port by hand; leaving the scope ran the destructor, which did it
  // once.
  EXPECT_FALSE(lpt1.is_open());
  EXPECT_EQ(lpt1.calls(platform::Op::close), 1);
}

}  // namespace
