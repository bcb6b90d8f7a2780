// The Linux backend on real devices: pseudo-terminals, FIFOs, and what is not a port.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux.h"
#include "platform/pty.h"
#include "tests/platform/full_devices.h"

namespace {

using platform::Errc;
using platform::LinuxSystem;
using platform::PortTable;
using platform::PseudoTerminal;

// Reads from the master side until `n` bytes are in or the port side closed.
std::string read_n(PseudoTerminal& pty, std::size_t n) {
    std::string got;
    while (got.size() < n) {
        auto r = pty.read(5000);
        if (!r.ok() || r->empty()) break;
        got += *r;
    }
    return got;
}

struct PtyPort : ::testing::Test {
    void SetUp() override {
        auto p = PseudoTerminal::open();
        ASSERT_TRUE(p.ok()) << p.status().message;
        pty.emplace(std::move(*p));
        PortTable table;
        table.set("COM1", pty->slave_path());
        sys.emplace(table);
    }
    std::optional<PseudoTerminal> pty;
    std::optional<LinuxSystem> sys;
};

TEST_F(PtyPort, OpensByConfiguredNameAndCarriesEveryByteUntranslated) {
    auto port = sys->open_port("com1");
    ASSERT_TRUE(port.ok()) << port.status().message;
    EXPECT_EQ((*port)->kind(), platform::PortKind::serial);
    EXPECT_EQ((*port)->path(), pty->slave_path());
    EXPECT_EQ((*port)->name(), "com1");

    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const auto w = (*port)->write(all);
    ASSERT_TRUE(w.ok()) << w.status.message;
    EXPECT_EQ(w.count, 256u);
    EXPECT_EQ(read_n(*pty, 256), all);

    ASSERT_TRUE(pty->write(all).ok());
    (*port)->set_timeouts({10, 0, 2000, 20, 2000});
    std::string back;
    char buf[300];
    while (back.size() < 256) {
        const auto r = (*port)->read(buf, 256 - back.size());
        ASSERT_TRUE(r.ok());
        ASSERT_GT(r.count, 0u);
        back.append(buf, r.count);
    }
    EXPECT_EQ(back, all);
}

TEST_F(PtyPort, SetLineIsReadBack) {
    auto port = sys->open_port("COM1");
    ASSERT_TRUE(port.ok());
    // A pseudo-terminal keeps speed and stop bits but forces 8 data bits, no parity.
    const platform::LineSettings s{19200, 8, platform::Parity::none, platform::StopBits::two};
    ASSERT_TRUE((*port)->set_line(s).ok());
    const auto back = (*port)->line();
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, s);
}

// A UART in front of the pseudo-terminal: written bytes wait in its output queue and go down
// the line a few at a time, as time passes (each look at the queue), or all at once when the
// writer drains; a flush of the output queue drops what is still waiting. It keeps the calls
// in their order.
class HeldBackUart : public platform::DeviceIo {
public:
    ssize_t write(int, const void* data, std::size_t n) override {
        queue_.append(static_cast<const char*>(data), n);
        calls.push_back("write " + std::to_string(n));
        return static_cast<ssize_t>(n);
    }
    int output_queue(int fd) override {
        send(fd, 2);
        calls.push_back("queue " + std::to_string(queue_.size()));
        return static_cast<int>(queue_.size());
    }
    int drain(int fd) override {
        send(fd, queue_.size());
        calls.push_back("drain");
        return 0;
    }
    int flush(int fd, int queue) override {
        if (queue != TCOFLUSH) return DeviceIo::flush(fd, queue);
        calls.push_back("flush dropping " + std::to_string(queue_.size()));
        queue_.clear();
        return 0;
    }
    void pause(int) override {}
    std::vector<std::string> calls;

private:
    void send(int fd, std::size_t n) {
        n = std::min(n, queue_.size());
        ASSERT_EQ(::write(fd, queue_.data(), n), static_cast<ssize_t>(n));
        queue_.erase(0, n);
    }
    std::string queue_;
};

TEST_F(PtyPort, PurgeAfterAWriteDropsNothingThatWasWritten) {
    // On the pseudo-terminal itself, whose unread bytes a flush would throw away, and behind a UART
    // that holds written bytes back until the write has drained them.
    HeldBackUart uart;
    for (platform::DeviceIo* io : {&platform::kernel_io(), static_cast<platform::DeviceIo*>(&uart)}) {
        SCOPED_TRACE(io == &uart ? "uart" : "pseudo-terminal");
        auto port = platform::open_device("COM1", pty->slave_path(), platform::DeviceKind::tty, *io);
        ASSERT_TRUE(port.ok()) << port.status().message;
        ASSERT_TRUE((*port)->write("first").ok());
        EXPECT_TRUE((*port)->purge(platform::purge_all).ok());
        ASSERT_TRUE((*port)->write("second").ok());
        EXPECT_TRUE((*port)->purge(platform::purge_all).ok());
        EXPECT_EQ(read_n(*pty, 11), "firstsecond");
    }
    // Each write waited for its bytes to leave; each purge found nothing left to drop.
    EXPECT_EQ(uart.calls,
              (std::vector<std::string>{"write 5", "queue 3", "queue 1", "queue 0", "drain", "queue 0", "write 6",
                                        "queue 4", "queue 2", "queue 0", "drain", "queue 0"}));
}

TEST_F(PtyPort, PurgeDropsUnreadInput) {
    auto port = sys->open_port("COM1");
    ASSERT_TRUE(port.ok());
    (*port)->set_timeouts({10, 0, 2000, 0, 0});
    ASSERT_TRUE(pty->write("stale").ok());
    // Let the bytes reach the port side before the purge.
    char c;
    ASSERT_EQ((*port)->read(&c, 1).count, 1u);
    ASSERT_TRUE((*port)->purge(platform::purge_all).ok());
    ASSERT_TRUE(pty->write("Z").ok());
    const auto r = (*port)->read(&c, 1);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(c, 'Z');
}

TEST_F(PtyPort, ReadWaitsForBytesThatComeLater) {
    auto port = sys->open_port("COM1");
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE((*port)->set_timeouts({10, 0, 10000, 0, 0}).ok());
    std::thread answer([&] {
        platform::LinuxSystem().sleep_ms(50);
        pty->write("R");
    });
    char c = 0;
    const auto r = (*port)->read(&c, 1);
    answer.join();
    EXPECT_TRUE(r.ok());
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(c, 'R');
}

TEST_F(PtyPort, ReadThatTimesOutAnswersNoBytesWithoutError) {
    auto port = sys->open_port("COM1");
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE((*port)->set_timeouts({10, 0, 20, 0, 0}).ok());
    char buf[4];
    const auto r = (*port)->read(buf, 1);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.count, 0u);
}

TEST_F(PtyPort, SecondOpenOfTheSameDeviceIsBusyUntilTheFirstCloses) {
    auto first = sys->open_port("COM1");
    ASSERT_TRUE(first.ok());
    auto second = sys->open_port(pty->slave_path());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.status().code, Errc::busy);
    ASSERT_TRUE((*first)->close().ok());
    EXPECT_TRUE(sys->open_port("COM1").ok());
}

TEST_F(PtyPort, ClosedPortRefusesEveryOperation) {
    auto port = sys->open_port("COM1");
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE((*port)->close().ok());
    EXPECT_TRUE((*port)->close().ok());
    EXPECT_FALSE((*port)->is_open());
    EXPECT_EQ((*port)->write("x").status.code, Errc::closed);
    char c;
    EXPECT_EQ((*port)->read(&c, 1).status.code, Errc::closed);
    EXPECT_EQ((*port)->purge(platform::purge_all).code, Errc::closed);
}

TEST_F(PtyPort, NoParallelStatusRegisterOnASerialLine) {
    auto port = sys->open_port("COM1");
    ASSERT_TRUE(port.ok());
    const auto s = (*port)->status_register();
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.status().code, Errc::unsupported);
}

struct TempDir {
    TempDir() {
        char tmpl[] = "/tmp/platform-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// A printer that takes nothing (off line, or holding its busy line) must not hold the caller
// past the port's write time-out, whatever kind of device it sits on. A FIFO stands in for the
// line-printer driver, whose poll() says nothing of when it can take more; the watchdog makes
// room on the device if a write waits on regardless, so that the test ends either way.
TEST(LinuxPorts, WriteToADeviceThatTakesNothingGivesUpAtItsTimeOut) {
    TempDir dir;
    platform_test::FullFifo fifo(dir.path + "/printer");
    platform_test::FullPty pty;
    const struct {
        const char* what;
        std::string path;
        platform::DeviceKind kind;
    } cases[] = {
        {"line printer", fifo.path(), platform::DeviceKind::lp},
        {"FIFO", fifo.path(), platform::DeviceKind::fifo},
        {"serial line", pty.path(), platform::DeviceKind::tty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto port = platform::open_device("LPT1", c.path, c.kind);
        ASSERT_TRUE(port.ok()) << port.status().message;
        ASSERT_TRUE((*port)->set_timeouts({0, 0, 0, 20, 300}).ok());
        auto write = std::async(std::launch::async, [&] { return (*port)->write("\x1b@receipt\r\n"); });
        if (write.wait_for(std::chrono::seconds(platform_test::kGenerousSeconds)) != std::future_status::ready) {
            ADD_FAILURE() << "the write waits on past its time-out";
            while (write.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
                fifo.read_some();
                pty.pty().read(0);
            }
        }
        const platform::IoResult r = write.get();
        EXPECT_EQ(r.status.code, Errc::timeout) << r.status.message;
        EXPECT_EQ(r.count, 0u);
    }
}

TEST(LinuxPorts, WhatIsNotAPortIsRefused) {
    TempDir dir;
    const std::string file = dir.path + "/regular";
    std::ofstream(file) << "not a port";
    PortTable table;
    table.set("COM7", file);
    LinuxSystem sys(table);
    const struct {
        std::string name;
        Errc code;
    } cases[] = {
        {"COM7", Errc::refused},        // a configured name pointing at a regular file
        {file, Errc::refused},          // the file's path itself
        {dir.path, Errc::refused},      // a directory
        {dir.path + "/missing", Errc::not_found},
        {"COM9x", Errc::not_found},
    };
    for (const auto& c : cases) {
        const auto r = sys.open_port(c.name);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.status().code, c.code) << c.name << ": " << r.status().message;
    }
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "not a port");
}

TEST(LinuxPorts, FifoIsAnOutputPortWhileSomeoneReadsIt) {
    TempDir dir;
    const std::string fifo = dir.path + "/printer";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LinuxSystem sys{PortTable{}};

    const auto no_reader = sys.open_port(fifo);
    EXPECT_EQ(no_reader.status().code, Errc::not_found);

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto port = sys.open_port(fifo);
    ASSERT_TRUE(port.ok()) << port.status().message;
    EXPECT_EQ((*port)->kind(), platform::PortKind::fifo);
    EXPECT_TRUE((*port)->purge(platform::purge_all).ok());
    ASSERT_TRUE((*port)->write(std::string("\x1b@\r\n", 4)).ok());
    char buf[16];
    EXPECT_EQ(::read(reader, buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, 4), std::string("\x1b@\r\n", 4));
    char c;
    EXPECT_EQ((*port)->read(&c, 1).status.code, Errc::unsupported);

    // The reader leaves: the write fails and the process lives on (no SIGPIPE).
    ::close(reader);
    const auto w = (*port)->write("lost");
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.count, 0u);
}

}  // namespace
