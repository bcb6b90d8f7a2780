/*
 * Translates between LineSettings and the kernel's termios, in both directions. store() checks the
 * baud rate and character size before it touches the termios, then builds a raw mode and adds the
 * size, parity, stop bits and flow control asked for; load() reads them back. Both share one table
 * of speeds, and neither talks to a device: the caller fetches and applies the termios.
 */
#include <termios.h>

#include <array>
#include <utility>

#include "platform/port.h"

namespace platform {
namespace {

// The {0, B0} entry serves load() alone, which reports a hung-up line as baud 0; store() skips it,
// because setting B0 would drop the modem lines.
constexpr std::array<std::pair<std::uint32_t, speed_t>, 31> kSpeeds{{
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000}, {0, B0},
}};

}  // namespace

Status LineSettings::store(termios& t) const {
    speed_t speed = B0;
    bool found = false;
    for (const auto& [rate, code] : kSpeeds) {
        if (rate == baud && rate != 0) {
            speed = code;
            found = true;
        }
    }
    if (!found) return Status::fail(Errc::invalid, "unsupported baud rate " + std::to_string(baud));
    tcflag_t size = 0;
    switch (data_bits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return Status::fail(Errc::invalid, "unsupported character size " + std::to_string(data_bits));
    }

    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);

    // Raw: no byte is translated, dropped or echoed in either direction.
    const bool keep = others == OtherFlags::keep;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON |
                                        IXOFF | IXANY | (keep ? 0 : INPCK));
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CSIZE is a field of values, not separate flags, so it is emptied first: with Linux's usual
    // values, CS7 (040) or-ed onto a leftover CS6 (020) would read as CS8 (060).
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | (keep ? 0 : CRTSCTS));
    t.c_cflag |= size | CREAD | CLOCAL;
    // With both at 0 a read returns at once with what is there; FdPort::read() counts on that and
    // does its own waiting.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;

    switch (parity) {
    case Parity::none: break;
    case Parity::odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::even: t.c_cflag |= PARENB; break;
    }
    if (stop_bits == StopBits::two) t.c_cflag |= CSTOPB;
    switch (flow) {
    case FlowControl::none: break;
    case FlowControl::software: t.c_iflag |= IXON | IXOFF; break;
    case FlowControl::hardware: t.c_cflag |= CRTSCTS; break;
    }
    return Status::success();
}

Result<LineSettings> LineSettings::load(const termios& t) {
    LineSettings s;
    const speed_t speed = cfgetospeed(&t);
    bool found = false;
    for (const auto& [rate, code] : kSpeeds) {
        if (code == speed) {
            s.baud = rate;
            found = true;
        }
    }
    if (!found) return Status::fail(Errc::invalid, "unknown line speed");
    switch (t.c_cflag & CSIZE) {
    case CS5: s.data_bits = 5; break;
    case CS6: s.data_bits = 6; break;
    case CS7: s.data_bits = 7; break;
    default: s.data_bits = 8; break;
    }
    // PARODD counts just when PARENB is set; alone it reads as no parity.
    if ((t.c_cflag & PARENB) == 0) {
        s.parity = Parity::none;
    } else {
        s.parity = (t.c_cflag & PARODD) != 0 ? Parity::odd : Parity::even;
    }
    s.stop_bits = (t.c_cflag & CSTOPB) != 0 ? StopBits::two : StopBits::one;
    // Hardware flow control wins when both kinds are set; IXON or IXOFF alone is enough for
    // software.
    if ((t.c_cflag & CRTSCTS) != 0) {
        s.flow = FlowControl::hardware;
    } else if ((t.c_iflag & (IXON | IXOFF)) != 0) {
        s.flow = FlowControl::software;
    } else {
        s.flow = FlowControl::none;
    }
    return s;
}

}  // namespace platform
