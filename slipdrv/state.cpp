// PrtState: the printer's status from the parallel status register or, on a serial
// line, from the ESC/POS real-time status replies.
#include <cstring>

#include "slipdrv/internal.h"

namespace slipdrv {
namespace {

const unsigned char kQueryOffline[] = {0x10, 0x04, 0x02};  // DLE EOT 2: off-line status
const unsigned char kQueryError[] = {0x10, 0x04, 0x03};    // DLE EOT 3: error status
const unsigned char kQueryPaper[] = {0x10, 0x04, 0x04};    // DLE EOT 4: roll paper sensor

int parallel_state(HANDLE hPort, int* pStatus) {
    platform::system().sleep_ms(50);
    platform::Port* port = port_of(hPort);
    const auto reg = port != nullptr ? port->status_register()
                                     : platform::Result<std::uint8_t>(platform::Status::fail(
                                           platform::Errc::closed, "no such port"));
    if (!reg) {
        *pStatus = 1;  // nothing known about the printer
        return -1;
    }
    switch (*reg) {
    case 0xD8: *pStatus = 3; return 0;   // ready
    case 0x58: *pStatus = 1; return 0;   // busy
    case 0x78: *pStatus = 19; return -1;  // paper end
    case 0x80: *pStatus = 19; return -1;  // error, off-line
    default:
        WriteLog(2, msg::odd_status, static_cast<int>(*reg));
        *pStatus = 3;
        return 0;
    }
}

// Sends one query and reads its one-byte reply into a zero-filled buffer of its own.
// -1 when the query or the read failed.
int ask(HANDLE hPort, const unsigned char (&query)[3], unsigned char (&reply)[50], std::uint32_t* got) {
    std::memset(reply, 0, sizeof reply);
    std::memcpy(reply, query, sizeof query);
    std::uint32_t written = 0;
    if (PortWrite(hPort, reply, sizeof query, &written) != 0) return -1;
    std::memset(reply, 0, sizeof reply);
    return PortRead(hPort, reply, 1, got);
}

}  // namespace
}  // namespace slipdrv

using namespace slipdrv;

extern "C" int PrtState(HANDLE hPort, int* pStatus) {
    return guarded([&] {
        if (pStatus == nullptr) return -1;
        if (g_bParallel != 0) return parallel_state(hPort, pStatus);

        *pStatus = 1;
        unsigned char first[50];
        unsigned char second[50];
        unsigned char third[50];
        std::uint32_t got = 0;
        if (ask(hPort, kQueryOffline, first, &got) != 0 || got == 0) return -1;
        if (ask(hPort, kQueryError, second, &got) != 0 || got == 0) return -1;
        const unsigned a = first[0];
        const unsigned b = second[0];
        if ((a & 0x04) != 0) { *pStatus = 11; return 0; }  // cover open
        if ((b & 0x40) != 0) { *pStatus = 12; return 0; }  // automatically recoverable error
        if ((b & 0x08) != 0) { *pStatus = 13; return 0; }  // auto-cutter error
        if ((a & 0x40) != 0) { *pStatus = 19; return 0; }  // off-line by an error
        if ((b & 0x20) != 0) { *pStatus = 19; return 0; }  // unrecoverable error
        // No reply to the paper query leaves the zero of the buffer: paper present.
        if (ask(hPort, kQueryPaper, third, &got) != 0) return -1;
        *pStatus = (third[0] & 0x60) == 0x60 ? 1 : 3;  // roll paper end
        return 0;
    });
}
