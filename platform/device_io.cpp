/*
 * Passes a port's device operations to the matching Linux calls and leaves errno for the caller to
 * read. kernel_io() hands out one shared object, which holds no state of its own.
 */
#include "platform/device_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

ssize_t DeviceIo::write(int fd, const void* data, std::size_t n) { return ::write(fd, data, n); }

int DeviceIo::wait_writable(int fd, int timeout_ms) {
    pollfd pfd{fd, POLLOUT, 0};
    return ::poll(&pfd, 1, timeout_ms);
}

int DeviceIo::output_queue(int fd) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return -1;
    return queued;
}

int DeviceIo::drain(int fd) { return ::tcdrain(fd); }

int DeviceIo::flush(int fd, int queue) { return ::tcflush(fd, queue); }

void DeviceIo::pause(int ms) {
    // 1500 ms becomes 1 s and 500,000,000 ns, as nanosleep refuses a nanosecond part of a full
    // second or more.
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    // A signal ends the sleep early and leaves the remaining time in left, so the loop sleeps just
    // the rest.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

DeviceIo& kernel_io() {
    static DeviceIo io;
    return io;
}

}  // namespace platform
