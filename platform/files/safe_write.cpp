/*
 * Opens and writes descriptors that may block or raise signals, and turns those cases into errno
 * values. open_for_writing retries a FIFO until its deadline. write_fully loops over write() and
 * poll(), with remaining_ms giving the timeout, while a WriteSignalsKept on its stack holds the
 * signals a write can raise. write_failure_text then words the errno.
 */
#include "platform/files/safe_write.h"
#include "platform/files/system_reason.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

sigset_t pending_signals() {
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    return pending;
}

// Raised by a write itself, and taken back.
constexpr int kKeptSignals[] = {SIGPIPE, SIGXFSZ};
// Sent when the session ends; they wait, then act.
constexpr int kSessionEndSignals[] = {SIGHUP, SIGINT, SIGTERM};

}  // namespace

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
    // Rounded up so that 0.4 ms left gives 1, not 0, which write_fully would take for a stall.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

WriteSignalsKept::WriteSignalsKept(Also also) {
    sigemptyset(&kept_);
    for (int sig : kKeptSignals) sigaddset(&kept_, sig);
    if (also == Also::session_end)
        for (int sig : kSessionEndSignals) sigaddset(&kept_, sig);
    ::pthread_sigmask(SIG_BLOCK, &kept_, &before_);
    was_pending_ = pending_signals();
}

WriteSignalsKept::~WriteSignalsKept() {
    const sigset_t now = pending_signals();
    for (int sig : kKeptSignals) {
        if (sigismember(&was_pending_, sig) == 1 || sigismember(&now, sig) != 1) continue;
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        const timespec no_wait{0, 0};
        // A zero timeout takes the pending signal without waiting or running its handler, and
        // fails at once if it is gone. This has to come before the mask is restored, which would
        // deliver it.
        while (::sigtimedwait(&one, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

int open_for_writing(int folder, const std::string& name, bool follow, std::chrono::milliseconds reader_wait) {
    const auto deadline = Clock::now() + reader_wait;
    for (;;) {
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
        if (fd >= 0) return fd;
        const int err = errno;
        if (err == EINTR) continue;
        // ENXIO: a FIFO that no one reads yet (a device that is not there says the same: it is not waited for).
        struct stat st {};
        if (err != ENXIO || ::fstatat(folder, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISFIFO(st.st_mode) || Clock::now() >= deadline) {
            // fstatat may have changed errno, so the open's own is put back.
            errno = err;
            return -1;
        }
        // Tries again at least every 20 ms or so; with 5 ms left it sleeps 6, so the last try
        // comes just after the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, remaining_ms(deadline) + 1)));
    }
}

int write_fully(int fd, const void* data, std::size_t n, std::chrono::milliseconds stall) {
    const auto* p = static_cast<const char*>(data);
    WriteSignalsKept kept;
    auto deadline = Clock::now() + stall;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::write(fd, p + done, n - done);
        if (r > 0) {
            done += static_cast<std::size_t>(r);
            // Any progress starts the stall time anew, so a slow but steady reader may take longer
            // than `stall` in all.
            deadline = Clock::now() + stall;
            continue;
        }
        // Nothing taken and no errno set: trying again could loop without end.
        if (r == 0) return EIO;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        pollfd pfd{fd, POLLOUT, 0};
        // Neither a poll that timed out nor an interrupted one moves the deadline; the write is
        // tried once more before ETIMEDOUT is answered.
        const int wait = remaining_ms(deadline);
        if (wait == 0) return ETIMEDOUT;
        const int ready = ::poll(&pfd, 1, wait);
        if (ready < 0 && errno != EINTR) return errno;
        // Ready, hung up or in error: the next write tells which.
    }
    return 0;
}

std::string write_failure_text(int err) {
    switch (err) {
    case ENXIO: return "no one reads the pipe";
    case EPIPE: return "the reader of the pipe went away";
    case ETIMEDOUT: return "the reader took nothing for " + std::to_string(kWriteStall.count() / 1000) + " s";
    default: return system_reason(err);
    }
}

}  // namespace platform
