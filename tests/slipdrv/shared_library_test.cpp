// libslipdrv.so as a host loads it: its exports, and a receipt printed through a
// pseudo-terminal standing in for the printer on COM1.
#include <dlfcn.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake.h"
#include "platform/pty.h"
#include "slipdrv/slipdrv.h"
#include "tests/platform/file_faults.h"
#include "tests/platform/full_devices.h"
#include "tests/slipdrv/bmp.h"

namespace {

using slipdrv_test::Bmp;

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

TEST(SharedLibrary, ExportsTheSeventeenFunctionsAndNothingOfItsInside) {
    void* lib = dlopen(SLIPDRV_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"PrtCODE", "PrtCricu", "PrtPrintBmp", "PrtSetFontSize", "PrtState", "ClosePort", "OpenPort",
                             "PrtCut", "PrtFeed", "PrtInitDevice", "PrtPrint", "PrtPrintFile", "PrtPrintLine",
                             "PrtSetBold", "PrtSetLeft", "PrtSetLineHeight", "PrtSetUnderLine"}) {
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    }
    for (const char* name : {"PortWrite", "WriteLog", "g_bParallel", "DllMain", "_ZN7slipdrv11g_bParallelE",
                             "_ZN8platform6systemEv"}) {
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    }
    dlclose(lib);
}

// The printer's side of the line: records every byte and answers each real-time status
// request (DLE EOT n) with the next of its answers.
class Printer {
public:
    Printer(platform::PseudoTerminal& pty, std::vector<char> answers)
        : pty_(pty), answers_(std::move(answers)), thread_([this] { run(); }) {}
    ~Printer() {
        if (thread_.joinable()) thread_.join();
    }
    // Waits until the port side has closed and everything it sent has been read.
    std::string received() {
        thread_.join();
        return got_;
    }

private:
    void run() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::size_t scanned = 0;
        while (std::chrono::steady_clock::now() < give_up) {
            auto r = pty_.read(100);
            if (!r.ok()) return;  // closed by the port side
            got_ += *r;
            for (; scanned + 3 <= got_.size(); ++scanned) {
                if (got_[scanned] == 0x10 && got_[scanned + 1] == 0x04 && got_[scanned + 2] >= 2 && got_[scanned + 2] <= 4 &&
                    next_ < answers_.size()) {
                    pty_.write(std::string(1, answers_[next_++]));
                }
            }
        }
    }

    platform::PseudoTerminal& pty_;
    std::vector<char> answers_;
    std::size_t next_ = 0;
    std::string got_;
    std::thread thread_;
};

TEST(SharedLibrary, PrintsAReceiptThroughAPseudoTerminal) {
    auto opened = platform::PseudoTerminal::open();
    ASSERT_TRUE(opened.ok()) << opened.status().message;
    platform::PseudoTerminal pty = std::move(*opened);
    char tmpl[] = "/tmp/slipdrv-pty-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    setenv("PRINTING_PORTS", ("COM1=" + pty.slave_path()).c_str(), 1);
    setenv("PRINTING_LOG_DIR", (dir + "/logfile").c_str(), 1);

    // A logo: the left half black, a line along the top of the right half.
    Bmp logo = Bmp::white(32, 8);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y)
            if (x < 16 || y == 0) logo.dot(x, y);
    const std::string logo_path = dir + "/logo.bmp";
    logo.save(logo_path);

    HANDLE h = INVALID_HANDLE_VALUE;
    ASSERT_EQ(OpenPort("COM1", &h), 0);
    Printer printer(pty, {0x12, 0x12, 0x12, 0x16, 0x12});
    const std::string total = "\xba\xcf\xbc\xc6 12.00";  // 合计 12.00
    int ready = 0, cover = 0;
    EXPECT_EQ(PrtInitDevice(h), 0);
    EXPECT_EQ(PrtSetFontSize(h, 2, 2), 0);
    EXPECT_EQ(PrtPrint(h, "STORE 1"), 0);
    EXPECT_EQ(PrtSetFontSize(h, 1, 1), 0);
    EXPECT_EQ(PrtPrint(h, "Tea\t2\n"), 0);
    EXPECT_EQ(PrtSetBold(h, 1), 0);
    EXPECT_EQ(PrtPrint(h, total.c_str()), 0);
    EXPECT_EQ(PrtSetBold(h, 0), 0);
    EXPECT_EQ(PrtPrintBmp(h, logo_path.c_str(), 0), 0);
    EXPECT_EQ(PrtCODE(h, 2, 80, 2, 73, "{B12345", 7), 0);
    EXPECT_EQ(PrtState(h, &ready), 0);
    EXPECT_EQ(PrtFeed(h), 0);
    EXPECT_EQ(PrtCut(h), 0);
    EXPECT_EQ(PrtState(h, &cover), 0);
    EXPECT_EQ(ClosePort(h), 0);
    const std::string got = printer.received();

    EXPECT_EQ(ready, 3);
    EXPECT_EQ(cover, 11);
    const std::string image = bytes({0x1d, 0x2a, 0x04, 0x01}) + std::string(16, '\xff') + std::string(16, '\x80');
    const std::string expected = bytes({0x10, 0x05, 0x02, 0x1b, 0x40, 0x1d, 0x61, 0x08}) +  // init
                                 bytes({0x1d, 0x21, 0x11}) + "STORE 1\r\n" + bytes({0x1d, 0x21, 0x00}) +
                                 "Tea\t2\n\r\n" +                                    // raw: the LF stays a lone LF
                                 bytes({0x1b, 0x45, 0x01}) + total + "\r\n" + bytes({0x1b, 0x45, 0x00}) +
                                 bytes({0x1d, 0x23, 0x00}) + image + bytes({0x1d, 0x23, 0x00, 0x1d, 0x2f, 0x00}) +
                                 bytes({0x1d, 0x48, 0x02, 0x1d, 0x68, 0x50, 0x1d, 0x77, 0x02}) +
                                 bytes({0x1d, 0x6b, 0x49, 0x07}) + "{B12345" +
                                 bytes({0x10, 0x04, 0x02, 0x10, 0x04, 0x03, 0x10, 0x04, 0x04}) +  // status
                                 "\r\n" + bytes({0x1d, 0x56, 0x31}) +                              // feed, cut
                                 bytes({0x10, 0x04, 0x02, 0x10, 0x04, 0x03});                     // status
    EXPECT_EQ(platform::hex(got), platform::hex(expected));

    unsetenv("PRINTING_PORTS");
    unsetenv("PRINTING_LOG_DIR");
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(SharedLibrary, LptOpenWritesTheDailyLog) {
    char tmpl[] = "/tmp/slipdrv-log-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    setenv("PRINTING_LOG_DIR", (dir + "/logfile").c_str(), 1);
    setenv("PRINTING_PORTS", ("LPT1=" + dir + "/no-such-device").c_str(), 1);
    HANDLE h = nullptr;
    EXPECT_EQ(OpenPort("LPT1", &h), -1);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    unsetenv("PRINTING_PORTS");
    unsetenv("PRINTING_LOG_DIR");
    // One file, named for the day of its one record's stamp.
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/logfile")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string record = file_faults::slurp(files[0]);
    ASSERT_EQ(record.size(), 22u + 22u);
    const std::string stamp_date = record.substr(1, 4) + record.substr(6, 2) + record.substr(9, 2);
    EXPECT_EQ(files[0].filename().string(), "Receipt" + stamp_date + ".txt");
    EXPECT_EQ(record.substr(22), "pcPortName:LPT1 \xb2\xa2\xbf\xda\r\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A port-name file that is no small regular file (a FIFO would hold the open for ever, /dev/zero never ends)
// is not read: the open goes on at once without its names, and the daily log says which file and why.
TEST(SharedLibrary, APortNameFileThatIsNoSmallRegularFileIsLeftOutAndLogged) {
    auto opened = platform::PseudoTerminal::open();
    ASSERT_TRUE(opened.ok()) << opened.status().message;
    char tmpl[] = "/tmp/slipdrv-ports-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string ports = dir + "/ports";
    setenv("PRINTING_LOG_DIR", (dir + "/logfile").c_str(), 1);
    setenv("PRINTING_PORTS", ("COM1=" + opened->slave_path()).c_str(), 1);
    setenv("PRINTING_PORTS_FILE", ports.c_str(), 1);
    for (const auto& fault : file_faults::kNotASmallRegularFile) {
        SCOPED_TRACE(fault.what);
        std::filesystem::remove_all(dir + "/logfile");
        std::filesystem::remove(ports);
        fault.make(ports);
        HANDLE h = INVALID_HANDLE_VALUE;
        int result = -2;
        EXPECT_LT(file_faults::seconds_taken([&] { result = OpenPort("COM1", &h); }), file_faults::kComesBackWithin);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ClosePort(h), 0);
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/logfile")) files.push_back(e.path());
        ASSERT_EQ(files.size(), 1u);
        const std::string record = file_faults::slurp(files[0]);
        EXPECT_EQ(record.substr(22, std::string::npos).rfind("port names not read from " + ports + ": ", 0), 0u)
            << record;
        EXPECT_EQ(record.substr(record.size() - 2), "\r\n");
    }
    unsetenv("PRINTING_PORTS_FILE");
    unsetenv("PRINTING_PORTS");
    unsetenv("PRINTING_LOG_DIR");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A printer that takes nothing holds no call longer than the write time-out of 20 ms a byte
// and 2 s: on the parallel port (a FIFO whose reader never reads stands in for it) and on the
// serial line (a pseudo-terminal whose far end never reads).
TEST(SharedLibrary, AWriteToAPrinterThatTakesNothingFailsAtItsTimeOut) {
    char tmpl[] = "/tmp/slipdrv-full-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    setenv("PRINTING_LOG_DIR", (dir + "/logfile").c_str(), 1);
    platform_test::FullFifo fifo(dir + "/lp0");
    platform_test::FullPty pty;
    setenv("PRINTING_PORTS", ("LPT1=" + fifo.path() + ";COM1=" + pty.path()).c_str(), 1);
    for (const char* name : {"LPT1", "COM1"}) {
        SCOPED_TRACE(name);
        HANDLE h = INVALID_HANDLE_VALUE;
        ASSERT_EQ(OpenPort(name, &h), 0);
        int fed = 0;
        EXPECT_LE(platform_test::seconds_taken([&] { fed = PrtFeed(h); }), platform_test::kGenerousSeconds);
        EXPECT_EQ(fed, -1);
        EXPECT_EQ(ClosePort(h), 0);
    }
    unsetenv("PRINTING_PORTS");
    unsetenv("PRINTING_LOG_DIR");
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
