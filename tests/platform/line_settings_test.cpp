/*
 * Turns LineSettings into termios flags with store() and back with load(), on structures held in
 * memory, so no device is opened. Each test starts from all_set(), where the flag words are all
 * ones, and looks at which bits store() cleared, set or left alone. The cases cover raw 9600 8N1,
 * a round trip, the choice between keeping and resetting the line's other flags, and refusal of
 * values termios has no code for.
 */
#include <termios.h>

#include <gtest/gtest.h>

#include "platform/port.h"

namespace {

using platform::Errc;
using platform::FlowControl;
using platform::LineSettings;
using platform::Parity;
using platform::StopBits;

// Starting with the flag bits on makes a bit that store() fails to clear show up. VMIN and VTIME
// are non-zero for the same reason: a zero found later must have been written by store().
termios all_set() {
    termios t{};
    t.c_iflag = ~tcflag_t{0};
    t.c_oflag = ~tcflag_t{0};
    t.c_lflag = ~tcflag_t{0};
    t.c_cflag = ~tcflag_t{0};
    t.c_cc[VMIN] = 5;
    t.c_cc[VTIME] = 5;
    return t;
}

TEST(LineSettings, NineSixHundredEightNoneOneIsRawWithoutFlowControl) {
    termios t = all_set();
    ASSERT_TRUE(LineSettings{}.store(t).ok());
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(cfgetispeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CSTOPB | CRTSCTS), 0u);
    // CREAD turns the receiver on and CLOCAL ignores the modem control lines, so these two must be
    // on while the flow-control and parity bits are off.
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    // Nothing translated or swallowed on the way in or out.
    EXPECT_EQ(t.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | INPCK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    // With both at 0 in non-canonical mode, a read returns at once with whatever has arrived, even
    // nothing.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(LineSettings, StoreThenLoadGivesTheSameSettings) {
    const LineSettings cases[] = {
        {9600, 8, Parity::none, StopBits::one, FlowControl::none},
        {115200, 7, Parity::even, StopBits::two, FlowControl::hardware},
        {1200, 5, Parity::odd, StopBits::one, FlowControl::software},
        {4000000, 6, Parity::none, StopBits::two, FlowControl::none},
    };
    // The starting flags are rebuilt for each case, so nothing stored by an earlier case can help
    // a later one pass.
    for (const auto& s : cases) {
        termios t = all_set();
        ASSERT_TRUE(s.store(t).ok()) << s.baud;
        const auto back = LineSettings::load(t);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, s) << s.baud;
    }
}

// Flow control that is asked for wins over the old RTS/CTS state; otherwise `others` decides. With
// hardware and reset on a line that had both flags, RTS/CTS stays on because it was asked for and
// the parity check goes off; with none and keep, both stay on.
TEST(LineSettings, OtherFlagsKeepOrClearTheLinesRtsCtsAndParityCheck) {
    using Others = LineSettings::OtherFlags;
    const struct {
        FlowControl flow;
        Others others;
        bool had;          // the line had RTS/CTS and the parity check before
        bool rts_cts;      // after store()
        bool parity_check;
        bool xon_xoff;
    } cases[] = {
        {FlowControl::none, Others::reset, true, false, false, false},
        {FlowControl::none, Others::keep, true, true, true, false},
        {FlowControl::none, Others::keep, false, false, false, false},
        {FlowControl::hardware, Others::keep, false, true, false, false},
        {FlowControl::hardware, Others::reset, true, true, false, false},
        {FlowControl::software, Others::keep, true, true, true, true},
        {FlowControl::software, Others::reset, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.flow) << " " << static_cast<int>(c.others) << " "
                                        << c.had);
        termios t = all_set();
        // all_set() already describes a line that had both flags, so just the opposite case needs
        // bits cleared.
        if (!c.had) {
            t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
            t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        }
        LineSettings s;
        s.flow = c.flow;
        s.others = c.others;
        ASSERT_TRUE(s.store(t).ok());
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rts_cts);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity_check);
        // XON/XOFF counts as on when both directions are on; one bit by itself does not.
        EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xon_xoff);
        // Whatever is kept, the rest is set: 9600 8N1, raw.
        EXPECT_EQ(cfgetospeed(&t), B9600);
        EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_lflag & ICANON, 0u);
    }
}

TEST(LineSettings, RefusesWhatTermiosCannotHoldAndLeavesItUntouched) {
    // 9601 is no termios speed, 0 would be the hang-up code B0, and 9 and 4 data bits lie outside
    // the range CS5 to CS8.
    for (const LineSettings& s : {LineSettings{9601}, LineSettings{0}, LineSettings{9600, 9}, LineSettings{9600, 4}}) {
        termios t = all_set();
        const auto st = s.store(t);
        EXPECT_EQ(st.code, Errc::invalid);
        // Still all ones: the refusal came before the control flags were touched, even where the
        // speed was good and just the data bits were wrong.
        EXPECT_EQ(t.c_cflag, ~tcflag_t{0});
    }
}

}  // namespace
