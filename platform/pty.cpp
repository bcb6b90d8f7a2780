/*
 * Owns the master side of a pseudo-terminal as a move-only descriptor, with -1 marking an object
 * that has given it up. open() makes the descriptor non-blocking, so read() and write() do their
 * waiting in poll(). Both carry on after a signal interrupts them.
 */
#include "platform/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

Result<PseudoTerminal> PseudoTerminal::open() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::from_errno("posix_openpt", errno);
    char name[128];
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
        // Saved first, because close() may change errno.
        const int err = errno;
        ::close(fd);
        return Status::from_errno("pseudo-terminal set-up", err);
    }
    return PseudoTerminal(fd, name);
}

PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), slave_path_(std::move(other.slave_path_)) {}

PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten while open.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        slave_path_ = std::move(other.slave_path_);
    }
    return *this;
}

PseudoTerminal::~PseudoTerminal() {
    if (fd_ >= 0) ::close(fd_);
}

Result<std::string> PseudoTerminal::read(int timeout_ms) {
    pollfd pfd{fd_, POLLIN, 0};
    for (;;) {
        const int pr = ::poll(&pfd, 1, timeout_ms);
        if (pr < 0 && errno == EINTR) continue;
        if (pr < 0) return Status::from_errno("poll", errno);
        if (pr == 0) return std::string();
        break;
    }
    std::string out;
    char buf[4096];
    // Reads until EAGAIN reports an empty queue, so a text longer than buf comes back whole.
    for (;;) {
        const ssize_t r = ::read(fd_, buf, sizeof buf);
        if (r > 0) {
            out.append(buf, static_cast<std::size_t>(r));
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return out;
        // EIO: the port side has closed and everything it wrote has been read.
        if (!out.empty()) return out;
        // Reached with nothing collected. Bytes read before the port side closed were returned
        // above, so the closing is reported by the next call.
        if (r < 0 && errno != EIO) return Status::from_errno("read", errno);
        return Status::fail(Errc::closed, slave_path_ + ": closed by the port side");
    }
}

Status PseudoTerminal::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (r > 0) {
            // A write may take part of the bytes: if 4 of 10 go out, the next pass sends 6 from
            // offset 4.
            done += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The queue is full, and the wait for room has no time limit.
            pollfd pfd{fd_, POLLOUT, 0};
            ::poll(&pfd, 1, -1);
            continue;
        }
        return Status::from_errno("write", errno);
    }
    return Status::success();
}

}  // namespace platform
