// The system calls a port of the Linux backend makes on its open device while it writes,
// drains and purges. The kernel answers them; a test puts in a device that behaves as no
// device at hand does (a UART that holds written bytes in its output queue until they
// have gone down the line), and sees the port's calls in their order.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform {

class DeviceIo {
public:
    virtual ~DeviceIo() = default;

    // write(2) on a non-blocking descriptor.
    virtual ssize_t write(int fd, const void* data, std::size_t n);
    // poll(2) for POLLOUT: > 0 ready, 0 when the time ran out, < 0 with errno on failure.
    virtual int wait_writable(int fd, int timeout_ms);
    // TIOCOUTQ: the bytes written but not yet sent; < 0 with errno on failure.
    virtual int output_queue(int fd);
    // tcdrain(3): waits for the transmitter; 0 or < 0 with errno.
    virtual int drain(int fd);
    // tcflush(3) of one queue (TCIFLUSH, TCOFLUSH); 0 or < 0 with errno.
    virtual int flush(int fd, int queue);
    // Sleeps for ms milliseconds.
    virtual void pause(int ms);
};

// The kernel's calls.
DeviceIo& kernel_io();

}  // namespace platform
