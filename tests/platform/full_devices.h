// Devices that take no more bytes, standing in for a printer that is off line or holds its
// busy line: a FIFO whose reader never reads, and a pseudo-terminal whose far end never
// reads, each filled to the brim before the port under test writes to it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/pty.h"

namespace platform_test {

// Writes to a non-blocking descriptor until it takes no more, even after a pause: the kernel
// moves a pseudo-terminal's bytes on to its far end a little later, making room again.
inline void fill(int fd) {
    const std::string block(1024, 'z');
    for (bool took = true; took;) {
        took = false;
        while (::write(fd, block.data(), block.size()) > 0 || ::write(fd, block.data(), 1) > 0) took = true;
        EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
        ::usleep(50'000);
    }
}

class FullFifo {
public:
    explicit FullFifo(std::string path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
        reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int filler = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(filler, 0);
        ::fcntl(filler, F_SETPIPE_SZ, 4096);  // the smallest pipe: quick to fill
        fill(filler);
        ::close(filler);
    }
    ~FullFifo() {
        if (reader_ >= 0) ::close(reader_);
    }
    FullFifo(const FullFifo&) = delete;
    FullFifo& operator=(const FullFifo&) = delete;

    const std::string& path() const { return path_; }
    // Reads what is there, making room again.
    void read_some() {
        char buf[4096];
        while (::read(reader_, buf, sizeof buf) > 0) {
        }
    }

private:
    std::string path_;
    int reader_ = -1;
};

class FullPty {
public:
    FullPty() {
        auto opened = platform::PseudoTerminal::open();
        if (!opened) {
            ADD_FAILURE() << opened.status().message;
            return;
        }
        pty_.emplace(std::move(*opened));
        const int filler = ::open(path().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(filler, 0);
        termios t{};
        ::tcgetattr(filler, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(filler, TCSANOW, &t);
        fill(filler);
        ::close(filler);
    }
    const std::string& path() const { return pty_->slave_path(); }
    platform::PseudoTerminal& pty() { return *pty_; }

private:
    std::optional<platform::PseudoTerminal> pty_;
};

// How long `call` took, in whole seconds rounded up.
template <class F>
long long seconds_taken(F&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::ceil<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
}

// No wait on a device that takes nothing may pass its time-out by much; this is far past it.
inline constexpr long long kGenerousSeconds = 20;

}  // namespace platform_test
