// A port opened by name: a serial line, a parallel port, a FIFO or another character
// device. One narrow interface; the Linux backend (platform/linux.h) and the recording
// fake (platform/fake.h) sit behind it. Ports are opened through platform::System
// (platform/system.h), which maps names such as COM1 or LPT1 to devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

struct termios;

namespace platform {

enum class Parity { none, odd, even };
enum class StopBits { one, two };
enum class FlowControl { none, software, hardware };  // software: XON/XOFF, hardware: RTS/CTS

// Line settings of a serial port. Stores itself into a termios and loads itself back,
// so the mapping is checked on a plain struct without a device. store() also puts the
// line in raw mode: no byte is ever translated, in or out.
struct LineSettings {
    // What store() does with the line's RTS/CTS flow control and input parity check when
    // `flow` does not ask for RTS/CTS: `reset` clears both, as for a line set up afresh;
    // `keep` leaves them as the line has them. load() answers `reset`.
    enum class OtherFlags { reset, keep };

    std::uint32_t baud = 9600;       // one of the standard rates 50 .. 4000000
    std::uint8_t data_bits = 8;      // 5 .. 8
    Parity parity = Parity::none;
    StopBits stop_bits = StopBits::one;
    FlowControl flow = FlowControl::none;
    OtherFlags others = OtherFlags::reset;

    Status store(termios& t) const;
    static Result<LineSettings> load(const termios& t);

    bool operator==(const LineSettings&) const = default;
};

// Time-outs with the meaning of Windows' COMMTIMEOUTS, in milliseconds.
//  read: returns when the asked bytes are in; or when read_total_multiplier * n +
//        read_total_constant has passed (no total limit when both are 0); or, once a
//        byte is in, when no further byte comes for read_interval (0: not used).
//        read_interval == no_interval with both totals 0: return at once with what is
//        there. A read that ends by a time-out is not an error: it answers the bytes it
//        got, possibly none.
//  write: gives up when write_total_multiplier * n + write_total_constant has passed
//        (no limit when both are 0); a write that gives up is Errc::timeout.
struct Timeouts {
    static constexpr std::uint32_t no_interval = 0xFFFFFFFFu;
    std::uint32_t read_interval = 0;
    std::uint32_t read_total_multiplier = 0;
    std::uint32_t read_total_constant = 0;
    std::uint32_t write_total_multiplier = 0;
    std::uint32_t write_total_constant = 0;

    bool operator==(const Timeouts&) const = default;
};

// Purge flags, the values of Windows' PURGE_*: the clear flags empty the queues; the
// abort flags have nothing to abort here (every transfer is synchronous).
enum Purge : unsigned {
    purge_tx_abort = 0x01,
    purge_rx_abort = 0x02,
    purge_tx_clear = 0x04,
    purge_rx_clear = 0x08,
    purge_all = 0x0F,
};

enum class PortKind {
    serial,    // a terminal device: a UART, a USB serial adapter, a pseudo-terminal
    parallel,  // a parallel port: ppdev (/dev/parportN) or the printer device (/dev/lpN)
    fifo,      // a named pipe, opened for writing
    other,     // any other character device
};

const char* to_string(PortKind k) noexcept;

struct IoResult {
    Status status;
    std::size_t count = 0;  // bytes moved, also when the status is a failure
    bool ok() const noexcept { return status.ok(); }
};

class Port {
public:
    virtual ~Port() = default;

    virtual const std::string& name() const = 0;  // the name it was opened by
    virtual const std::string& path() const = 0;  // the device it resolved to
    virtual PortKind kind() const = 0;

    // Serial line settings; Errc::unsupported on a port that is not a serial line.
    virtual Status set_line(const LineSettings& s) = 0;
    virtual Result<LineSettings> line() = 0;

    virtual Status set_timeouts(const Timeouts& t) = 0;
    virtual Timeouts timeouts() const = 0;

    // Suggested queue sizes. The kernel keeps its own buffers, so this only records them.
    virtual Status set_queue_sizes(std::uint32_t in, std::uint32_t out) = 0;

    // Empties the queues named by the Purge flags. Pending output is only ever there
    // after a write that timed out, since write() drains.
    virtual Status purge(unsigned flags) = 0;

    virtual Status set_dtr(bool on) = 0;
    virtual Status set_rts(bool on) = 0;

    // Writes all n bytes and returns once they have left for the device (drained), so a
    // purge that follows drops nothing. ok() means all n bytes went out; a write cut
    // short answers a failure with the count of what did go out.
    virtual IoResult write(const void* data, std::size_t n) = 0;
    IoResult write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // Reads up to n bytes within the read time-outs. ok() with a count of 0 means the
    // time-out passed without data.
    virtual IoResult read(void* buf, std::size_t n) = 0;

    // The parallel port's status register (the byte at base + 1), read from this port.
    // Errc::unsupported on any port that has none.
    virtual Result<std::uint8_t> status_register() = 0;

    // Closes the device; every later call answers Errc::closed. Closing twice is harmless.
    virtual Status close() = 0;
    virtual bool is_open() const = 0;
};

}  // namespace platform
