// A recording stand-in for the operating system, for tests and examples.
//
//   platform::FakeSystem fake;                       // clock at 2009-10-21 08:05:09.000
//   auto& com1 = fake.add_port("COM1");             // a serial device named COM1
//   com1.reply("\x10\x04\x02", "\x12");              // answer a query written to it
//   com1.fail(platform::Op::write, 3);               // the 3rd write fails
//   platform::ScopedSystem use(fake);                // platform::system() is now `fake`
//   ... drive the code ...
//   fake.trace();  // {"open COM1", "COM1 purge 0f", "COM1 write 10 04 02", "sleep 50", ...}
//
// Devices: opened by their name, compared as PortTable::normalize does (com1 and
// \\.\COM1 open COM1); an unknown name answers Errc::not_found, a device that is open
// already Errc::busy. A device keeps its line settings and time-outs across opens.
// Input: bytes waiting to be read sit in FakeDevice::input; a read takes what is there
// (up to the asked count) or, when nothing is, lets the virtual clock run for the read
// time-out and answers no bytes. A purge with purge_rx_clear empties the input.
// Clock: virtual; sleep_ms and read time-outs move it, nothing else does unless
// set_clock_step() asks every reading of the clock to move it too.
// Files: make_directory, append_file and current_directory go to the real file system;
// log_root() answers the log_dir member (default: the PRINTING_LOG_DIR setting).
//
// Every port operation and sleep is recorded as an Event. Ports opened from a
// FakeSystem stay safe to use and destroy after the FakeSystem is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace platform {

enum class Op {
    open,
    close,
    set_line,
    get_line,
    set_timeouts,
    set_queues,
    purge,
    set_dtr,
    set_rts,
    write,
    read,
    status_register,
    sleep,
};

struct Event {
    Op op;
    std::string port;    // the device's registered name; empty for sleep
    std::string bytes;   // write: the bytes that went out; read: the bytes delivered
    std::uint64_t value = 0;  // purge: flags; sleep: ms; read: bytes asked; dtr/rts: 0 or 1;
                              // status_register: the byte; open: unused
    std::string detail;  // open: the name as given; set_line/timeouts/queues: the values
    bool ok = true;

    // One line: "open COM1", "COM1 line 9600 8N1 none", "COM1 timeouts 10/0/2000/20/2000",
    // "COM1 queues 8096/8096", "COM1 purge 0f", "COM1 dtr 0", "COM1 write 1b 40",
    // "COM1 read 1 -> 12", "COM1 read 1 -> none", "COM1 status d8", "COM1 close",
    // "sleep 100"; a failed operation ends in " failed", a short write in " short".
    std::string text() const;
};

// "1b 40 0d 0a": bytes as lower-case hex pairs, for traces and test messages.
std::string hex(std::string_view bytes);

class FakeSystem;

class FakeDevice {
public:
    FakeDevice(std::string name, PortKind k) : kind(k), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    PortKind kind;

    // The parallel status register; unset: reading it fails (Errc::unsupported).
    std::optional<std::uint8_t> status;
    LineSettings line{};
    Timeouts timeouts{};
    std::string input;  // bytes waiting to be read

    // The nth call (1-based) of `op` on this device fails with Errc::io; nth 0: every call.
    void fail(Op op, int nth = 0) { failures_.push_back({op, nth}); }
    // The nth write moves only `count` bytes and then times out.
    void short_write(int nth, std::size_t count) { short_writes_[nth] = count; }
    // After a successful write of exactly `request`, `response` joins the input.
    void reply(std::string request, std::string response) { replies_.emplace_back(std::move(request), std::move(response)); }
    // Called after every successful write with the bytes written.
    std::function<void(FakeDevice&, std::string_view)> on_write;

    bool is_open() const { return open_; }
    int calls(Op op) const;
    // Every byte that went out, in order; writes(): one entry per write call that moved bytes.
    std::string written() const;
    const std::vector<std::string>& writes() const { return writes_; }

private:
    friend class FakePort;
    friend class FakeSystem;
    bool should_fail(Op op);

    std::string name_;
    bool open_ = false;
    std::map<Op, int> calls_;
    std::vector<std::pair<Op, int>> failures_;
    std::map<int, std::size_t> short_writes_;
    std::vector<std::pair<std::string, std::string>> replies_;
    std::vector<std::string> writes_;
};

class FakeSystem : public System {
public:
    explicit FakeSystem(LocalTime start = {2009, 10, 21, 8, 5, 9, 0});
    ~FakeSystem() override;

    FakeDevice& add_port(std::string name, PortKind kind = PortKind::serial);
    // The device registered under `name` (normalized); throws std::out_of_range if none.
    FakeDevice& port(std::string_view name);

    // Clock.
    LocalTime now() const;
    void set_time(LocalTime t);
    void advance_ms(std::uint64_t ms);
    void set_clock_step(std::uint32_t ms);  // every local_time() moves the clock by ms after reading it
    int clock_readings() const;

    // Record.
    const std::vector<Event>& events() const;
    std::vector<std::string> trace() const;  // Event::text() of every event
    // Forgets the record: the events and what every device was written (its writes()), so that a
    // long run (a fuzz target's millions of inputs) keeps a bounded memory. Devices, their settings,
    // call counts, planned failures and replies stay.
    void clear_trace();

    std::string log_dir = log_root_from_environment();
    // What unread_port_names() answers: a port-name file the test makes out to be unreadable.
    std::string unread_port_names_reason;

    Result<std::unique_ptr<Port>> open_port(std::string_view name) override;
    std::string unread_port_names() override { return unread_port_names_reason; }
    void sleep_ms(std::uint32_t ms) override;
    LocalTime local_time() override;
    Status make_directory(const std::string& path) override;
    Status append_file(const std::string& path, std::string_view bytes) override;
    Result<std::string> current_directory() override;
    std::string log_root() override { return log_dir; }

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
