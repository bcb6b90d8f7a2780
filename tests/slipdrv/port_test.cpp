// Opening and closing ports, handles, the parallel flag and the port operations.
#include <fstream>
#include <functional>
#include <new>

#include "tests/slipdrv/fixture.h"

namespace slipdrv_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the life of a port handle: which names open and with what settings, what a failed open
// leaves behind, and which handles the other calls accept. The tests read the fake system's trace,
// where each device operation and pause stands in order, along with results and the daily log.
// Whether status is read the parallel or the serial way is remembered from the latest open, not
// taken from the handle, so the order of opens matters throughout.
const std::string kLptRecord = "[2009-10-21 08:05:09] pcPortName:LPT1 \xb2\xa2\xbf\xda\r\n";

TEST_F(Receipt, OpenCom1SetsNineSixHundredEightNoneOneAndTheTimeOuts) {
    HANDLE h = INVALID_HANDLE_VALUE;
    ASSERT_EQ(OpenPort("COM1", &h), 0);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(h, nullptr);
    // The match is exact, so an added, missing or reordered set-up step fails. The purge comes
    // last, once the port is fully set up.
    EXPECT_THAT(fake.trace(), ElementsAre("open COM1", "COM1 queues 8096/8096", "COM1 line 9600 8N1 none", "COM1 dtr 0",
                                          "COM1 rts 0", "COM1 timeouts 10/0/2000/20/2000", "COM1 purge 0f"));
    EXPECT_EQ(ClosePort(h), 0);
    EXPECT_FALSE(com1->is_open());
}

// The lower-case and prefixed names reach the same COM1 device, but the line, DTR and RTS steps
// are left out. The trace shows the name as given for the open and the device's own name
// afterwards.
TEST_F(Receipt, OnlyAnUpperCaseComNameGetsTheSerialSettings) {
    for (const char* name : {"com1", "\\\\.\\COM1", "LPT1"}) {
        fake.clear_trace();
        HANDLE h = INVALID_HANDLE_VALUE;
        ASSERT_EQ(OpenPort(name, &h), 0) << name;
        const std::string dev = std::string(name) == "LPT1" ? "LPT1" : "COM1";
        EXPECT_THAT(fake.trace(), ElementsAre("open " + std::string(name), dev + " queues 8096/8096",
                                              dev + " timeouts 10/0/2000/20/2000", dev + " purge 0f"))
            << name;
        // Needed inside the loop: two of the names mean COM1, and a port that is still open cannot
        // be opened again.
        ClosePort(h);
    }
}

TEST_F(Receipt, ADeviceThatDoesNotOpenLeavesTheInvalidHandleAndIsNotSetUp) {
    com1->fail(platform::Op::open);
    // Starts as a value that is neither null nor the invalid handle, which proves that the failed
    // open overwrites it.
    HANDLE h = reinterpret_cast<HANDLE>(42);
    EXPECT_EQ(OpenPort("COM1", &h), -1);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    h = nullptr;
    // The fixture adds no COM7, so this covers a name without a device, next to a device that
    // refuses to open.
    EXPECT_EQ(OpenPort("COM7", &h), -1);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_THAT(fake.trace(), ElementsAre("open COM1 failed", "open COM7 failed"));
}

TEST_F(Receipt, ASecondOpenOfAnOpenPortFails) {
    // Left open on purpose; the fixture closes it when the test ends.
    open("COM1");
    HANDLE h = nullptr;
    EXPECT_EQ(OpenPort("COM1", &h), -1);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
}

TEST_F(Receipt, NullPointersAnswerMinusOne) {
    HANDLE h = nullptr;
    // A null name still sets the caller's handle to the invalid one. With no place to store a
    // handle, the port must not be opened at all, since nobody could close it.
    EXPECT_EQ(OpenPort(nullptr, &h), -1);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenPort("COM1", nullptr), -1);
    EXPECT_FALSE(com1->is_open());
    EXPECT_THAT(fake.trace(), IsEmpty());
}

TEST_F(Receipt, LptNamesAreLoggedAndTakeTheParallelStatusPath) {
    lpt1->status = 0xD8;
    // Names all in upper or all in lower case count as parallel, with or without the prefix; the
    // mixed-case one does not. The two serial cases come after parallel ones, so they also show
    // that an open clears the flag.
    const struct {
        const char* name;
        bool parallel;
    } cases[] = {
        {"LPT1", true}, {"lpt1", true}, {"\\\\.\\LPT1", true}, {"Lpt1", false}, {"COM1", false},
    };
    for (const auto& c : cases) {
        std::remove(log_file().c_str());
        HANDLE h = INVALID_HANDLE_VALUE;
        OpenPort(c.name, &h);
        int status = 0;
        // Drops what the open did, so that the first event left is the status call's own. A pause
        // of 50 ms there marks the parallel path.
        fake.clear_trace();
        PrtState(h, &status);
        const auto t = fake.trace();
        ASSERT_FALSE(t.empty()) << c.name;
        EXPECT_EQ(t.front() == "sleep 50", c.parallel) << c.name;
        if (c.parallel) {
            EXPECT_EQ(log(), "[2009-10-21 08:05:09] pcPortName:" + std::string(c.name) + " \xb2\xa2\xbf\xda\r\n")
                << c.name;
        } else {
            EXPECT_EQ(log(), "") << c.name;
        }
        ClosePort(h);
    }
}

TEST_F(Receipt, AnLptNameThatDoesNotOpenIsStillLoggedAndFlagged) {
    lpt1->fail(platform::Op::open);
    HANDLE h = nullptr;
    EXPECT_EQ(OpenPort("LPT1", &h), -1);
    EXPECT_EQ(log(), kLptRecord);
    // The parallel path now runs, and fails for the handle that is not a port.
    int status = 0;
    fake.clear_trace();
    EXPECT_EQ(PrtState(h, &status), -1);
    EXPECT_EQ(status, 1);
    // The pause is the only event: without a valid port no status byte is read, and the caller
    // gets -1 with status 1.
    EXPECT_THAT(fake.trace(), ElementsAre("sleep 50"));
}

// A port-name file that was there but not read: every open goes on without its names, and the daily log
// says which file and why, whether the port then opens or not.
TEST_F(Receipt, APortNameFileThatWasNotReadIsLoggedAtEveryOpen) {
    fake.unread_port_names_reason = "port names not read from /etc/printing/ports: not a regular file";
    const std::string record =
        "[2009-10-21 08:05:09] port names not read from /etc/printing/ports: not a regular file\r\n";
    HANDLE h = nullptr;
    EXPECT_EQ(OpenPort("COM7", &h), -1);
    EXPECT_EQ(log(), record);
    open("LPT1");
    // The second open adds the same record again, ahead of the parallel port's own.
    EXPECT_EQ(log(), record + record + kLptRecord);
}

TEST_F(Receipt, TheParallelFlagFollowsTheLatestOpen) {
    HANDLE lpt = open("LPT1");
    ClosePort(lpt);
    // The serial path asks three questions and needs an answer to each. Had the flag stayed
    // parallel after LPT1, none of these queries would be written.
    com1->reply(bytes({0x10, 0x04, 0x02}), "\x12");
    com1->reply(bytes({0x10, 0x04, 0x03}), "\x12");
    com1->reply(bytes({0x10, 0x04, 0x04}), "\x12");
    HANDLE com = open("COM1");
    int status = 0;
    EXPECT_EQ(PrtState(com, &status), 0);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(com1->writes().size(), 3u);  // the serial queries went out
}

TEST_F(Receipt, HandlesAreOnlyThoseTheLibraryIssued) {
    HANDLE h = open("COM1");
    // The last value is one off a live handle, so a handle must match exactly and not merely lie
    // close to one.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(12345),
                       reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(h) + 1)}) {
        EXPECT_EQ(PrtFeed(bad), -1);
        EXPECT_EQ(PrtPrint(bad, "x"), -1);
        EXPECT_EQ(ClosePort(bad), 0);  // closes nothing
    }
    EXPECT_TRUE(com1->is_open());
    EXPECT_THAT(com1->writes(), IsEmpty());
    EXPECT_EQ(PrtFeed(h), 0);

    EXPECT_EQ(ClosePort(h), 0);
    EXPECT_EQ(ClosePort(h), 0);
    EXPECT_EQ(PrtFeed(h), -1);
    HANDLE again = open("COM1");
    EXPECT_NE(again, h);  // a closed handle is never issued again
    // The old handle stays dead even while the same port is open under a new one, so a caller
    // holding it cannot print on someone else's session.
    EXPECT_EQ(PrtFeed(h), -1);
    EXPECT_EQ(PrtFeed(again), 0);
}

TEST_F(Receipt, EveryWriteIsPrecededByAPurge) {
    HANDLE h = open("COM1");
    PrtInitDevice(h);
    PrtCut(h);
    // The purge stands directly before each write, after the pause and not before it, so input
    // arriving during the 100 ms is dropped too.
    EXPECT_THAT(fake.trace(),
                ElementsAre("COM1 purge 0f", "COM1 write 10 05 02", "sleep 100", "COM1 purge 0f", "COM1 write 1b 40",
                            "COM1 purge 0f", "COM1 write 1d 61 08", "COM1 purge 0f", "COM1 write 1d 56 31"));
}

TEST_F(Receipt, AWriteCutShortIsAFailure) {
    HANDLE h = open("COM1");
    // The first write takes only part of its bytes. The call after it succeeds, so the failure
    // does not stick to the port.
    com1->short_write(1, 2);
    EXPECT_EQ(PrtCut(h), -1);
    EXPECT_EQ(PrtCut(h), 0);
}

// Nothing leaves an export as an exception (its caller is C): where the work below it throws (here the
// port's own code, standing in for memory running out part way), the call fails with -1.
TEST_F(Receipt, AnExportWhoseWorkThrowsFailsInsteadOfUnwindingIntoItsCaller) {
    HANDLE h = open("COM1");
    const std::string text = dir + "/receipt.txt";
    // The file has to exist and hold a line, or PrtPrintFile would have nothing to send and would
    // not reach the port.
    std::ofstream(text) << "line\n";
    com1->on_write = [](platform::FakeDevice&, std::string_view) { throw std::bad_alloc(); };
    const struct {
        const char* what;
        std::function<int()> call;
    } cases[] = {
        {"PrtInitDevice", [&] { return PrtInitDevice(h); }},
        {"PrtSetLeft", [&] { return PrtSetLeft(h, 300); }},
        {"PrtPrint", [&] { return PrtPrint(h, "text"); }},
        {"PrtPrintLine", [&] { return PrtPrintLine(h, "text"); }},
        {"PrtSetBold", [&] { return PrtSetBold(h, 1); }},
        {"PrtSetUnderLine", [&] { return PrtSetUnderLine(h, 1); }},
        {"PrtCricu", [&] { return PrtCricu(h, 1); }},
        {"PrtSetLineHeight", [&] { return PrtSetLineHeight(h, 3.0f); }},
        {"PrtSetFontSize", [&] { return PrtSetFontSize(h, 2, 2); }},
        {"PrtFeed", [&] { return PrtFeed(h); }},
        {"PrtCut", [&] { return PrtCut(h); }},
        {"PrtPrintFile", [&] { return PrtPrintFile(h, text.c_str()); }},
        {"PrtPrintBmp", [&] { return PrtPrintBmp(h, text.c_str(), 0); }},
        {"PrtCODE", [&] { return PrtCODE(h, 2, 80, 3, 73, "123", 3); }},
        {"PrtState", [&] {
             // COM1 was the latest open, so this takes the serial path, which writes its queries
             // and so meets the exception.
             int status = 0;
             return PrtState(h, &status);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int rc = 0;
        EXPECT_NO_THROW(rc = c.call());
        EXPECT_EQ(rc, -1);
    }
    com1->on_write = nullptr;
    // With the exception gone the same handle works again, so the failed calls neither closed the
    // port nor left it blocked.
    EXPECT_EQ(PrtFeed(h), 0);
}

}  // namespace
}  // namespace slipdrv_test
