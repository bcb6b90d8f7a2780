/*
 * Opens Linux devices as ports and supplies the clock, sleep and file calls of LinuxSystem.
 * open_port() turns a name into a path, port_device() checks what lies there, and open_as() opens,
 * locks and prepares it before an FdPort takes over the descriptor. From then on FdPort does its
 * waiting itself on the non-blocking descriptor, guided by the stored time-outs: write() sends
 * and, on a terminal, drains, while read() gathers bytes until a time-out rule ends it. Closing
 * gives up the claim and the lock, and later transfers fail with Errc::closed.
 */
#include "platform/linux.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/files/append_record.h"
#include "platform/files/safe_write.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

constexpr unsigned kLpMajor = 6;     // /dev/lpN
constexpr unsigned kPpdevMajor = 99;  // /dev/parportN

// A limit of 0 means no deadline at all, not one that has already passed.
Deadline deadline_after(std::uint64_t ms) {
    if (ms == 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Milliseconds left for poll(): -1 without a deadline, 0 once it has passed.
int remaining_ms(const Deadline& d) { return d ? platform::remaining_ms(*d) : -1; }

// The longest pause between two tries on a device that gives no sign of when it can
// take more.
constexpr int kRetryPauseMs = 10;

// Owns the descriptor of one open device; fd_ is -1 once closed, and calls that need the device
// check that first. dev_ is fixed at construction and steers the transfer, status and close
// methods, so open_as() must settle it beforehand.
class FdPort final : public Port {
public:
    FdPort(std::string name, std::string path, DeviceKind dev, int fd, DeviceIo& io)
        : name_(std::move(name)), path_(std::move(path)), dev_(dev), fd_(fd), io_(io) {}
    ~FdPort() override { close(); }

    const std::string& name() const override { return name_; }
    const std::string& path() const override { return path_; }
    PortKind kind() const override {
        switch (dev_) {
        case DeviceKind::tty: return PortKind::serial;
        case DeviceKind::ppdev:
        case DeviceKind::lp: return PortKind::parallel;
        case DeviceKind::fifo: return PortKind::fifo;
        case DeviceKind::other: return PortKind::other;
        }
        return PortKind::other;
    }
    bool is_open() const override { return fd_ >= 0; }

    Status set_line(const LineSettings& s) override {
        if (auto st = need_tty("set line"); !st) return st;
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return Status::from_errno(path_ + ": tcgetattr", errno);
        if (auto st = s.store(t); !st) return st;
        if (::tcsetattr(fd_, TCSANOW, &t) != 0) return Status::from_errno(path_ + ": tcsetattr", errno);
        return Status::success();
    }

    Result<LineSettings> line() override {
        if (auto st = need_tty("read line"); !st) return st;
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return Status::from_errno(path_ + ": tcgetattr", errno);
        return LineSettings::load(t);
    }

    Status set_timeouts(const Timeouts& t) override {
        if (fd_ < 0) return closed();
        timeouts_ = t;
        if (dev_ == DeviceKind::ppdev) {
            // ppdev gives up a transfer on its own time-out; the total is the nearest match.
            timeval tv{};
            tv.tv_sec = t.write_total_constant / 1000;
            tv.tv_usec = static_cast<suseconds_t>(t.write_total_constant % 1000) * 1000;
            if (::ioctl(fd_, PPSETTIME, &tv) != 0) return Status::from_errno(path_ + ": PPSETTIME", errno);
        }
        return Status::success();
    }
    Timeouts timeouts() const override { return timeouts_; }

    Status set_queue_sizes(std::uint32_t, std::uint32_t) override {
        return fd_ < 0 ? closed() : Status::success();
    }

    Status purge(unsigned flags) override {
        if (fd_ < 0) return closed();
        if (dev_ != DeviceKind::tty) return Status::success();  // nothing is queued on our side
        if ((flags & purge_rx_clear) != 0 && io_.flush(fd_, TCIFLUSH) != 0)
            return Status::from_errno(path_ + ": tcflush", errno);
        // Only what has not left yet is dropped. On a pseudo-terminal TCOFLUSH would also
        // throw away what the other side has not read, bytes that have long left us.
        if ((flags & purge_tx_clear) != 0 && io_.output_queue(fd_) > 0 && io_.flush(fd_, TCOFLUSH) != 0)
            return Status::from_errno(path_ + ": tcflush", errno);
        return Status::success();
    }

    Status set_dtr(bool on) override { return modem_line(TIOCM_DTR, on, "DTR"); }
    Status set_rts(bool on) override { return modem_line(TIOCM_RTS, on, "RTS"); }

    // Loops over partial writes until all n bytes are taken, an error comes or the deadline
    // passes; the result carries the count reached, also on failure. One deadline covers the whole
    // loop and the wait for the queue after it, so progress does not extend it.
    IoResult write(const void* data, std::size_t n) override {
        if (fd_ < 0) return {closed(), 0};
        std::optional<WriteSignalsKept> no_sigpipe;
        if (dev_ == DeviceKind::fifo) no_sigpipe.emplace();
        // Widened to 64 bits before multiplying, as the product can pass 32 bits. With multiplier
        // 2, constant 500 and n 100 the limit is 700 ms.
        const std::uint64_t limit =
            static_cast<std::uint64_t>(timeouts_.write_total_multiplier) * n + timeouts_.write_total_constant;
        const Deadline deadline = deadline_after(limit);
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t sent = 0;
        bool stalled = false;  // the device was ready by its own word and still took nothing
        while (sent < n) {
            const ssize_t r = io_.write(fd_, p + sent, n - sent);
            if (r > 0) {
                sent += static_cast<std::size_t>(r);
                stalled = false;
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            // The parallel drivers answer 0 for "nothing taken yet" on a non-blocking write.
            const bool not_now = (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) || (r == 0 && parallel());
            if (r == 0 && !not_now) return {Status::fail(Errc::io, path_ + ": write moved nothing"), sent};
            if (!not_now) return {Status::from_errno(path_ + ": write", errno), sent};
            const int wait = remaining_ms(deadline);
            if (wait == 0) return {timed_out("write", sent, n), sent};
            // poll() is no help here: on the parallel drivers, or right after it called the device
            // writable and the write still took nothing. Without the pause the loop would spin.
            // The pause is cut to the time left, so with 4 ms to go it is 4, not 10.
            if (parallel() || stalled) {
                io_.pause(wait < 0 ? kRetryPauseMs : std::min(wait, kRetryPauseMs));
                continue;
            }
            const int pr = io_.wait_writable(fd_, wait);
            if (pr < 0 && errno != EINTR) return {Status::from_errno(path_ + ": poll", errno), sent};
            if (pr == 0) return {timed_out("write", sent, n), sent};
            stalled = pr > 0;
        }
        // On a terminal write() has merely filled the kernel's queue; the call succeeds once that
        // has been drained.
        if (dev_ == DeviceKind::tty) return drain(deadline, n);
        return {Status::success(), n};
    }

    // Running out of time is no error here, unlike in write(): the result is success with the
    // bytes got so far, possibly none. The time-outs decide how long it waits for more once the
    // device has nothing to give.
    IoResult read(void* buf, std::size_t n) override {
        if (fd_ < 0) return {closed(), 0};
        if (dev_ != DeviceKind::tty && dev_ != DeviceKind::other)
            return {Status::fail(Errc::unsupported, path_ + ": the port is not read from"), 0};
        if (n == 0) return {Status::success(), 0};
        const Timeouts& t = timeouts_;
        // Needed as a case of its own: both totals at 0 would otherwise mean no deadline and a
        // wait without end, while with no_interval they ask for whatever is there right now.
        const bool at_once = t.read_interval == Timeouts::no_interval && t.read_total_multiplier == 0 &&
                             t.read_total_constant == 0;
        const Deadline total =
            deadline_after(static_cast<std::uint64_t>(t.read_total_multiplier) * n + t.read_total_constant);
        auto* p = static_cast<unsigned char*>(buf);
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(fd_, p + got, n - got);
            if (r > 0) {
                got += static_cast<std::size_t>(r);
                // With no_interval the first bytes that arrive end the read; otherwise it goes on
                // for the full n.
                if (t.read_interval == Timeouts::no_interval) break;
                continue;
            }
            // A terminal in raw mode with VMIN = VTIME = 0 answers 0 when nothing is there;
            // anything else answers 0 at its end.
            if (r == 0 && dev_ != DeviceKind::tty) break;
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return {Status::from_errno(path_ + ": read", errno), got};
            if (at_once) break;
            int wait = remaining_ms(total);
            // The interval limits the gap between bytes, so it applies only after the first one.
            // The shorter limit wins: with 200 ms of the total left and an interval of 50, poll()
            // waits 50. With no total deadline (wait is -1) the gap stands alone.
            if (got > 0 && t.read_interval != 0 && t.read_interval != Timeouts::no_interval) {
                // Capped because poll() takes an int, and a larger value would turn negative,
                // which means wait for ever.
                const int gap = static_cast<int>(std::min<std::uint32_t>(t.read_interval, INT_MAX));
                wait = wait < 0 ? gap : std::min(wait, gap);
            }
            if (wait == 0) break;
            pollfd pfd{fd_, POLLIN, 0};
            const int pr = ::poll(&pfd, 1, wait);
            if (pr < 0 && errno != EINTR) return {Status::from_errno(path_ + ": poll", errno), got};
            if (pr == 0) break;
            // POLLIN together with POLLHUP still means bytes to fetch, so the loop goes round
            // again to read them first.
            if (pr > 0 && (pfd.revents & POLLIN) == 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
                break;  // the line is gone: nothing more will come
        }
        return {Status::success(), got};
    }

    Result<std::uint8_t> status_register() override {
        if (fd_ < 0) return closed();
        if (dev_ == DeviceKind::ppdev) {
            unsigned char s = 0;
            if (::ioctl(fd_, PPRSTATUS, &s) != 0) return Status::from_errno(path_ + ": PPRSTATUS", errno);
            return static_cast<std::uint8_t>(s);
        }
        if (dev_ == DeviceKind::lp) {
            int s = 0;
            if (::ioctl(fd_, LPGETSTATUS, &s) != 0) return Status::from_errno(path_ + ": LPGETSTATUS", errno);
            return static_cast<std::uint8_t>(s & 0xFF);
        }
        return Status::fail(Errc::unsupported, path_ + ": no parallel status register");
    }

    // Can be called again: a closed port answers success, which lets the destructor call it after
    // an explicit close().
    Status close() override {
        if (fd_ < 0) return Status::success();
        if (dev_ == DeviceKind::ppdev) ::ioctl(fd_, PPRELEASE);
        const int r = ::close(fd_);  // also drops the flock
        // Forgotten even when close() reports an error: Linux has released the number by then, and
        // a second close could hit a descriptor opened since. EINTR counts as closed for the same
        // reason.
        fd_ = -1;
        if (r != 0 && errno != EINTR) return Status::from_errno(path_ + ": close", errno);
        return Status::success();
    }

private:
    Status closed() const { return Status::fail(Errc::closed, name_ + ": port is closed"); }
    bool parallel() const { return dev_ == DeviceKind::ppdev || dev_ == DeviceKind::lp; }

    Status need_tty(const char* what) const {
        if (fd_ < 0) return closed();
        if (dev_ != DeviceKind::tty) return Status::fail(Errc::unsupported, path_ + ": not a serial line, cannot " + what);
        return Status::success();
    }

    Status timed_out(const char* what, std::size_t done, std::size_t n) const {
        return Status::fail(Errc::timeout, path_ + ": " + what + " timed out after " + std::to_string(done) + " of " +
                                               std::to_string(n) + " bytes");
    }

    Status modem_line(int bit, bool on, const char* what) {
        if (auto st = need_tty(what); !st) return st;
        if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0)
            return Status::from_errno(path_ + ": " + what, errno);
        return Status::success();
    }

    // Waits until the kernel's output queue is empty, then for the transmitter itself.
    IoResult drain(const Deadline& deadline, std::size_t n) {
        // Checks the queue about every millisecond instead of going straight to tcdrain(), which
        // knows no time limit.
        for (;;) {
            const int queued = io_.output_queue(fd_);
            if (queued <= 0) break;
            const int wait = remaining_ms(deadline);
            if (wait == 0) {
                // What has left is n less what is still queued: 100 bytes with 30 queued gives 70.
                // The queue may also hold bytes of earlier writes, so 150 queued is held to 100
                // and gives 0, not a wrapped-around huge number.
                const std::size_t left = n - std::min<std::size_t>(n, static_cast<std::size_t>(queued));
                return {timed_out("write", left, n), left};
            }
            io_.pause(1);
        }
        if (io_.drain(fd_) != 0 && errno != EINTR) return {Status::from_errno(path_ + ": tcdrain", errno), n};
        return {Status::success(), n};
    }

    std::string name_;
    std::string path_;
    DeviceKind dev_;
    int fd_;
    // Held by reference: it must outlive the port.
    DeviceIo& io_;
    Timeouts timeouts_{};
};

// Puts a terminal in raw mode without touching its speed, size, parity or stop bits.
void make_raw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
}

// The device behind the path, or why it is no port.
Result<struct stat> port_device(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return Status::from_errno(path, errno);
    if (S_ISREG(st.st_mode)) return Status::fail(Errc::refused, path + ": a regular file is not a port");
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return Status::fail(Errc::refused, path + ": not a character device or FIFO");
    return st;
}

// Opens the device `st` found at the path as a port of the given kind.
Result<std::unique_ptr<Port>> open_as(std::string name, const std::string& path, const struct stat& st,
                                      DeviceKind dev, DeviceIo& io) {
    // Non-blocking, every kind: an open must not wait for a carrier or a reader, nor a write
    // for a printer that is off line.
    int flags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    // Write-only matters for a FIFO: it makes open() fail with ENXIO when no reader is there,
    // whereas O_RDWR would succeed on Linux and hide that.
    if (dev == DeviceKind::fifo || dev == DeviceKind::lp) flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (dev == DeviceKind::fifo && errno == ENXIO)
            return Status::fail(Errc::not_found, path + ": no one reads the FIFO", errno);
        return Status::from_errno(path, errno);
    }
    struct stat fst{};
    // The path was looked at before the open, so the descriptor is compared with it by inode and
    // device; otherwise the type check could have been made on a different file.
    if (::fstat(fd, &fst) != 0 || fst.st_ino != st.st_ino || fst.st_dev != st.st_dev) {
        ::close(fd);
        return Status::fail(Errc::refused, path + ": changed while being opened");
    }
    // Taken before the line is made raw or the port claimed, so a refused second open leaves the
    // first one's settings alone. The lock belongs to this open, so a second open in the same
    // process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Status::fail(Errc::busy, path + ": in use by another open", err);
        return Status::from_errno(path + ": flock", err);
    }
    // isatty() needs an open descriptor, so a terminal is told from other character devices just
    // here; it must come before make_raw() and before FdPort stores the kind.
    if (dev == DeviceKind::other && ::isatty(fd)) dev = DeviceKind::tty;
    if (dev == DeviceKind::tty) make_raw(fd);
    if (dev == DeviceKind::ppdev && ::ioctl(fd, PPCLAIM) != 0) {
        const int err = errno;
        ::close(fd);
        return Status::from_errno(path + ": PPCLAIM", err);
    }
    return std::unique_ptr<Port>(std::make_unique<FdPort>(std::move(name), path, dev, fd, io));
}

}  // namespace

Result<std::unique_ptr<Port>> open_device(std::string name, const std::string& path) {
    auto st = port_device(path);
    if (!st) return st.status();
    DeviceKind kind = DeviceKind::other;  // a terminal is told once it is open
    if (S_ISFIFO(st->st_mode))
        kind = DeviceKind::fifo;
    else if (major(st->st_rdev) == kPpdevMajor)
        kind = DeviceKind::ppdev;
    else if (major(st->st_rdev) == kLpMajor)
        kind = DeviceKind::lp;
    return open_as(std::move(name), path, *st, kind, kernel_io());
}

// A given kind is taken as it is, without looking at major numbers; DeviceKind::other still
// becomes tty when the device is a terminal.
Result<std::unique_ptr<Port>> open_device(std::string name, const std::string& path, DeviceKind kind, DeviceIo& io) {
    auto st = port_device(path);
    if (!st) return st.status();
    return open_as(std::move(name), path, *st, kind, io);
}

Result<std::unique_ptr<Port>> LinuxSystem::open_port(std::string_view name) {
    const PortTable table = table_ ? *table_ : PortTable::from_environment();
    // Recorded before resolve(), so the caller can ask for it even when the name is not found.
    unread_port_names_ = table.unread_file();
    auto path = table.resolve(name);
    if (!path) return path.status();
    return open_device(std::string(name), *path);
}

void LinuxSystem::sleep_ms(std::uint32_t ms) {
    // 1500 ms gives 1 s and 500,000,000 ns; tv_nsec has to stay under a billion.
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    // After a signal, nanosleep() has put the time still to go in left, so the next try sleeps the
    // rest and not the whole time again.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

LocalTime LinuxSystem::local_time() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    ::localtime_r(&now.tv_sec, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<int>(now.tv_nsec / 1'000'000)};
}

Status LinuxSystem::make_directory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0) return Status::from_errno(path, errno);
    return Status::success();
}

Status LinuxSystem::append_file(const std::string& path, std::string_view bytes) {
    if (const int err = append_record(path, bytes); err != 0) return Status::from_errno(path, err);
    return Status::success();
}

Result<std::string> LinuxSystem::current_directory() {
    std::vector<char> buf(256);
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
        // ERANGE means the buffer was too small: it doubles from 256 to 512, 1024 and so on until
        // the path fits.
        if (errno != ERANGE) return Status::from_errno("getcwd", errno);
        buf.resize(buf.size() * 2);
    }
}

std::string LinuxSystem::log_root() { return log_root_from_environment(); }

}  // namespace platform
