/*
 * Plays a set of named ports and a clock in memory, so that code can be driven without hardware
 * and its actions read back as text. FakeSystem keeps the devices, the event list and the clock in
 * one shared State; open_port looks a device up and hands out a FakePort holding both the device
 * and that State. An operation on an open port counts itself and asks should_fail (close only
 * counts), acts on the device, then records an Event, which trace() turns into a line. The device
 * outlives the port, so its settings, input and counts carry over to the next open.
 */
#include "platform/fake.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "platform/linux.h"
#include "platform/port_names.h"

namespace platform {

using Millis = std::chrono::sys_time<std::chrono::milliseconds>;

// Held through a shared_ptr by the FakeSystem and by each open FakePort, so a port that outlives
// the system can still record and move the clock. Devices are keyed by their normalized name,
// while the device itself keeps the name as registered.
struct FakeSystem::State {
    std::map<std::string, std::shared_ptr<FakeDevice>> devices;
    std::vector<Event> events;
    Millis clock{};
    std::uint32_t step = 0;
    int readings = 0;
    LinuxSystem files;

    void record(Event e) { events.push_back(std::move(e)); }
};

namespace {

// The fields are counted as if local time were UTC: no time zone is applied, so no hour is skipped
// or repeated. Year and month must be valid; an hour, minute or second past its range simply rolls
// over, 24:00 becoming midnight of the next day.
Millis to_millis(const LocalTime& t) {
    using namespace std::chrono;
    const sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} / static_cast<unsigned>(t.day)};
    return day + hours{t.hour} + minutes{t.minute} + seconds{t.second} + milliseconds{t.millisecond};
}

LocalTime from_millis(Millis m) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps m - day from being negative before 1970: -1 ms gives
    // 1969-12-31 23:59:59.999.
    const sys_days day = floor<days>(m);
    const year_month_day ymd{day};
    const hh_mm_ss hms{m - day};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count()),
            static_cast<int>(hms.subseconds().count())};
}

// The detail of a set_line event, such as "9600 8N1 none" or, when other flags are kept, "9600 8N1
// none keep". Tests compare this text, so a change of format changes their expected traces.
std::string line_text(const LineSettings& s) {
    const char parity = s.parity == Parity::none ? 'N' : s.parity == Parity::odd ? 'O' : 'E';
    const char* flow = s.flow == FlowControl::none ? "none" : s.flow == FlowControl::software ? "xonxoff" : "rtscts";
    return std::to_string(s.baud) + " " + std::to_string(s.data_bits) + parity +
           (s.stop_bits == StopBits::one ? "1" : "2") + " " + flow +
           (s.others == LineSettings::OtherFlags::keep ? " keep" : "");
}

// Events start out as successful; a caller whose operation fails clears ok before recording.
Event ev(Op op, std::string port, std::string bytes = {}, std::uint64_t value = 0, std::string detail = {}) {
    Event e{op, std::move(port), std::move(bytes), value, std::move(detail), true};
    return e;
}

Status injected(const std::string& port, const char* what) {
    return Status::fail(Errc::io, port + ": " + what + " failed (injected)");
}

}  // namespace

std::string hex(std::string_view bytes) {
    std::string out;
    char buf[4];
    // Taken as unsigned so that byte ff prints as "ff"; a negative char would widen to more digits
    // than buf holds.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

std::string Event::text() const {
    std::string s;
    switch (op) {
    case Op::open: s = "open " + detail; break;
    case Op::close: s = port + " close"; break;
    case Op::set_line: s = port + " line " + detail; break;
    case Op::get_line: s = port + " get line"; break;
    case Op::set_timeouts: s = port + " timeouts " + detail; break;
    case Op::set_queues: s = port + " queues " + detail; break;
    case Op::purge: {
        char buf[8];
        // At least two digits, so flags of 15 read "0f"; buf has room for seven, and snprintf cuts
        // what goes past them.
        std::snprintf(buf, sizeof buf, "%02llx", static_cast<unsigned long long>(value));
        s = port + " purge " + buf;
        break;
    }
    case Op::set_dtr: s = port + " dtr " + std::to_string(value); break;
    case Op::set_rts: s = port + " rts " + std::to_string(value); break;
    case Op::write:
        s = port + " write " + hex(bytes);
        // A short write puts "short" here and leaves ok true, so its line ends in " short" and not
        // in " failed".
        if (!detail.empty()) s += " " + detail;
        break;
    // A failed read carries no bytes and so reads "COM1 read 1 -> none failed".
    case Op::read: s = port + " read " + std::to_string(value) + " -> " + (bytes.empty() ? "none" : hex(bytes)); break;
    case Op::status_register: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02llx", static_cast<unsigned long long>(value));
        s = port + " status " + (ok ? buf : "");
        // Takes off the space after "status", since the common ending below brings its own: "COM1
        // status failed".
        if (!ok) s.pop_back();
        break;
    }
    case Op::sleep: s = "sleep " + std::to_string(value); break;
    }
    if (!ok) s += " failed";
    return s;
}

// Failed calls count too, because should_fail counts before it decides. Calls on a closed port do
// not.
int FakeDevice::calls(Op op) const {
    const auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
}

std::string FakeDevice::written() const {
    std::string all;
    for (const auto& w : writes_) all += w;
    return all;
}

// Must be asked once per operation, as asking is what counts the call. With fail(Op::write, 3) the
// first two writes make n 1 and 2 and pass, the third makes it 3 and fails, the fourth passes
// again; an entry with 0 matches whatever n is.
bool FakeDevice::should_fail(Op op) {
    const int n = ++calls_[op];
    return std::any_of(failures_.begin(), failures_.end(),
                       [&](const auto& f) { return f.first == op && (f.second == 0 || f.second == n); });
}

// One open of a device. Its own open_ flag tells whether this port may still be used, while the
// device's open_ keeps a second open out; close() clears both.
class FakePort final : public Port {
public:
    FakePort(std::string name, std::shared_ptr<FakeDevice> dev, std::shared_ptr<FakeSystem::State> state)
        : name_(std::move(name)), dev_(std::move(dev)), state_(std::move(state)) {}
    // A port dropped without close() still frees its device and leaves a close event.
    ~FakePort() override { close(); }

    const std::string& name() const override { return name_; }
    const std::string& path() const override { return dev_->name(); }
    PortKind kind() const override { return dev_->kind; }
    bool is_open() const override { return open_; }

    Status set_line(const LineSettings& s) override {
        // As in the other operations, a closed port answers before anything is counted or
        // recorded, so such calls do not shift the numbering of planned failures.
        if (!open_) return closed();
        Event e = ev(Op::set_line, dev_->name(), {}, 0, line_text(s));
        Status st;
        if (dev_->should_fail(Op::set_line)) {
            st = injected(dev_->name(), "set line");
        } else if (dev_->kind != PortKind::serial) {
            st = Status::fail(Errc::unsupported, dev_->name() + ": not a serial line");
        } else {
            // The device holds its line as load() would answer it: RTS/CTS that the settings keep
            // stays on.
            const bool kept_cts = s.others == LineSettings::OtherFlags::keep && s.flow == FlowControl::none &&
                                  dev_->line.flow == FlowControl::hardware;
            // The earlier flow control had to be looked at above, since this overwrites it. On a
            // device at hardware flow, settings of flow none with keep end at hardware; with reset
            // they end at none.
            dev_->line = s;
            dev_->line.others = LineSettings::OtherFlags::reset;
            if (kept_cts) dev_->line.flow = FlowControl::hardware;
        }
        e.ok = st.ok();
        state_->record(std::move(e));
        return st;
    }

    Result<LineSettings> line() override {
        if (!open_) return closed();
        Event e = ev(Op::get_line, dev_->name());
        Status st;
        if (dev_->should_fail(Op::get_line)) {
            st = injected(dev_->name(), "get line");
        } else if (dev_->kind != PortKind::serial) {
            st = Status::fail(Errc::unsupported, dev_->name() + ": not a serial line");
        }
        e.ok = st.ok();
        state_->record(std::move(e));
        if (!st) return st;
        return dev_->line;
    }

    Status set_timeouts(const Timeouts& t) override {
        if (!open_) return closed();
        const std::string d = std::to_string(t.read_interval) + "/" + std::to_string(t.read_total_multiplier) + "/" +
                              std::to_string(t.read_total_constant) + "/" + std::to_string(t.write_total_multiplier) +
                              "/" + std::to_string(t.write_total_constant);
        // The time-outs change only if the call succeeds; after an injected failure the device
        // keeps the earlier ones.
        return simple(Op::set_timeouts, "set time-outs", 0, d, [&] { dev_->timeouts = t; });
    }
    Timeouts timeouts() const override { return dev_->timeouts; }

    Status set_queue_sizes(std::uint32_t in, std::uint32_t out) override {
        if (!open_) return closed();
        // The sizes go into the trace and have no effect on how much input a device holds.
        return simple(Op::set_queues, "set queues", 0, std::to_string(in) + "/" + std::to_string(out), [] {});
    }

    Status purge(unsigned flags) override {
        if (!open_) return closed();
        // Only purge_rx_clear acts on the device; other flags are just recorded. A failed purge
        // leaves the input waiting.
        return simple(Op::purge, "purge", flags, {}, [&] {
            if ((flags & purge_rx_clear) != 0) dev_->input.clear();
        });
    }

    Status set_dtr(bool on) override {
        if (!open_) return closed();
        return simple(Op::set_dtr, "set DTR", on ? 1 : 0, {}, [] {});
    }
    Status set_rts(bool on) override {
        if (!open_) return closed();
        return simple(Op::set_rts, "set RTS", on ? 1 : 0, {}, [] {});
    }

    IoResult write(const void* data, std::size_t n) override {
        if (!open_) return {closed(), 0};
        const std::string bytes(static_cast<const char*>(data), n);
        // Read before should_fail counts this call, hence the + 1: after two earlier writes this
        // is number 3.
        const int nth = dev_->calls(Op::write) + 1;
        Event e = ev(Op::write, dev_->name(), bytes);
        // Comes before the short write, so a failure planned for the same call wins. The event
        // shows the bytes asked for, but none of them reach writes_.
        if (dev_->should_fail(Op::write)) {
            e.ok = false;
            state_->record(std::move(e));
            return {injected(dev_->name(), "write"), 0};
        }
        // A planned count that covers the whole write changes nothing: short_write(1, 4) lets a
        // first write of 4 bytes through whole, while one of 10 bytes moves 4 and times out. A
        // short write returns before the replies and on_write.
        if (const auto it = dev_->short_writes_.find(nth); it != dev_->short_writes_.end() && it->second < n) {
            const std::size_t moved = it->second;
            e.bytes = bytes.substr(0, moved);
            e.detail = "short";
            state_->record(std::move(e));
            if (moved > 0) dev_->writes_.push_back(bytes.substr(0, moved));
            return {Status::fail(Errc::timeout, dev_->name() + ": write timed out after " + std::to_string(moved) +
                                                    " of " + std::to_string(n) + " bytes"),
                    moved};
        }
        state_->record(std::move(e));
        if (n > 0) dev_->writes_.push_back(bytes);
        // Each matching entry adds its response, in the order registered. The request is compared
        // with this one write, so a query split over two writes matches neither part.
        for (const auto& [request, response] : dev_->replies_) {
            if (request == bytes) dev_->input += response;
        }
        // Runs last, so the callback finds the replies already in the input and the write already
        // in the trace.
        if (dev_->on_write) dev_->on_write(*dev_, bytes);
        return {Status::success(), n};
    }

    IoResult read(void* buf, std::size_t n) override {
        if (!open_) return {closed(), 0};
        Event e = ev(Op::read, dev_->name(), {}, n);
        if (dev_->should_fail(Op::read)) {
            e.ok = false;
            state_->record(std::move(e));
            return {injected(dev_->name(), "read"), 0};
        }
        // Fewer bytes than asked still count as success: with "abc" waiting, a read of 2 takes
        // "ab" and leaves "c" for the next.
        const std::size_t take = std::min(n, dev_->input.size());
        if (take > 0) {
            dev_->input.copy(static_cast<char*>(buf), take);
            e.bytes = dev_->input.substr(0, take);
            dev_->input.erase(0, take);
        } else {
            const Timeouts& t = dev_->timeouts;
            // Only a read that delivers nothing costs time: with a multiplier of 2, a constant of
            // 100 and 10 bytes asked, the clock moves 120 ms. A read of 0 bytes lands here too,
            // even with input waiting. The cast makes the product 64 bits wide.
            state_->clock += std::chrono::milliseconds(static_cast<std::uint64_t>(t.read_total_multiplier) * n +
                                                       t.read_total_constant);
        }
        state_->record(std::move(e));
        return {Status::success(), take};
    }

    Result<std::uint8_t> status_register() override {
        if (!open_) return closed();
        Event e = ev(Op::status_register, dev_->name());
        Status st;
        if (dev_->should_fail(Op::status_register)) {
            st = injected(dev_->name(), "status read");
        } else if (!dev_->status) {
            st = Status::fail(Errc::unsupported, dev_->name() + ": no parallel status register");
        } else {
            e.value = *dev_->status;
        }
        e.ok = st.ok();
        state_->record(std::move(e));
        if (!st) return st;
        return *dev_->status;
    }

    Status close() override {
        // A second close, or the destructor after a close, succeeds without another event.
        if (!open_) return Status::success();
        open_ = false;
        dev_->open_ = false;
        ++dev_->calls_[Op::close];
        state_->record(ev(Op::close, dev_->name()));
        return Status::success();
    }

private:
    Status closed() const { return Status::fail(Errc::closed, name_ + ": port is closed"); }

    // The common course of operations that need no answer: apply runs only when no failure is
    // planned for this call, and the event is recorded either way. Callers check open_ first.
    template <class F>
    Status simple(Op op, const char* what, std::uint64_t value, std::string detail, F apply) {
        Event e{op, dev_->name(), {}, value, std::move(detail)};
        Status st;
        if (dev_->should_fail(op)) {
            st = injected(dev_->name(), what);
        } else {
            apply();
        }
        e.ok = st.ok();
        state_->record(std::move(e));
        return st;
    }

    std::string name_;
    std::shared_ptr<FakeDevice> dev_;
    std::shared_ptr<FakeSystem::State> state_;
    // Starts true because open_port has already marked the device open when it makes the port.
    bool open_ = true;
};

FakeSystem::FakeSystem(LocalTime start) : state_(std::make_shared<State>()) { set_time(start); }
FakeSystem::~FakeSystem() = default;

FakeDevice& FakeSystem::add_port(std::string name, PortKind kind) {
    auto dev = std::make_shared<FakeDevice>(std::move(name), kind);
    // The key comes from dev->name(), as `name` has been moved into the device.
    auto& slot = state_->devices[PortTable::normalize(dev->name())];
    // Adding a name again replaces the device. A port open on the old one keeps it alive and goes
    // on using it, but references from the earlier add_port last only as long as such a port.
    slot = std::move(dev);
    return *slot;
}

FakeDevice& FakeSystem::port(std::string_view name) { return *state_->devices.at(PortTable::normalize(name)); }

LocalTime FakeSystem::now() const { return from_millis(state_->clock); }
void FakeSystem::set_time(LocalTime t) { state_->clock = to_millis(t); }
void FakeSystem::advance_ms(std::uint64_t ms) { state_->clock += std::chrono::milliseconds(ms); }
void FakeSystem::set_clock_step(std::uint32_t ms) { state_->step = ms; }
int FakeSystem::clock_readings() const { return state_->readings; }

const std::vector<Event>& FakeSystem::events() const { return state_->events; }

std::vector<std::string> FakeSystem::trace() const {
    std::vector<std::string> lines;
    lines.reserve(state_->events.size());
    for (const auto& e : state_->events) lines.push_back(e.text());
    return lines;
}

void FakeSystem::clear_trace() {
    state_->events.clear();
    for (auto& [name, device] : state_->devices) device->writes_.clear();
}

Result<std::unique_ptr<Port>> FakeSystem::open_port(std::string_view name) {
    const auto it = state_->devices.find(PortTable::normalize(name));
    // The port field stays empty until a device is found, so an unknown name is recorded only in
    // the detail, as the caller gave it.
    Event e = ev(Op::open, {}, {}, 0, std::string(name));
    if (it == state_->devices.end()) {
        e.ok = false;
        state_->record(std::move(e));
        return Status::fail(Errc::not_found, "no port named \"" + std::string(name) + "\"");
    }
    FakeDevice& dev = *it->second;
    e.port = dev.name();
    // Counted before the busy check: an open refused as busy uses up a number, and a planned
    // failure wins over busy.
    if (dev.should_fail(Op::open)) {
        e.ok = false;
        state_->record(std::move(e));
        return injected(dev.name(), "open");
    }
    if (dev.open_) {
        e.ok = false;
        state_->record(std::move(e));
        return Status::fail(Errc::busy, dev.name() + ": in use by another open");
    }
    dev.open_ = true;
    state_->record(std::move(e));
    // The port gets the name as given for name(), while path() answers the registered one.
    return std::unique_ptr<Port>(std::make_unique<FakePort>(std::string(name), it->second, state_));
}

// Returns at once; only the virtual clock moves, and the event stands even for 0 ms.
void FakeSystem::sleep_ms(std::uint32_t ms) {
    state_->record(ev(Op::sleep, {}, {}, ms));
    advance_ms(ms);
}

LocalTime FakeSystem::local_time() {
    // Read before the step is added: from 08:05:09.000 with a step of 5, the first call answers
    // .000 and the second .005. now() neither counts as a reading nor moves the clock.
    const LocalTime t = now();
    ++state_->readings;
    advance_ms(state_->step);
    return t;
}

// The file calls leave no events, and a device's planned failures do not touch them.
Status FakeSystem::make_directory(const std::string& path) { return state_->files.make_directory(path); }
Status FakeSystem::append_file(const std::string& path, std::string_view bytes) {
    return state_->files.append_file(path, bytes);
}
Result<std::string> FakeSystem::current_directory() { return state_->files.current_directory(); }

}  // namespace platform
