// Port handles, the four port operations and the two port exports.
#include <cstring>
#include <map>
#include <memory>

#include "slipdrv/internal.h"

namespace slipdrv {

int g_bParallel = 0;

namespace {

// Handles are numbers the library hands out, never reused, so a stale or made-up
// handle finds nothing.
struct Handles {
    std::map<std::uintptr_t, std::unique_ptr<platform::Port>> open;
    std::uintptr_t next = 1;
};

Handles& handles() {
    static Handles h;
    return h;
}

std::uintptr_t key(HANDLE h) { return reinterpret_cast<std::uintptr_t>(h); }

constexpr std::uint32_t kQueueSize = 8096;
constexpr platform::Timeouts kTimeouts{10, 0, 2000, 20, 2000};

}  // namespace

platform::Port* port_of(HANDLE hPort) {
    auto& open = handles().open;
    const auto it = open.find(key(hPort));
    return it == open.end() ? nullptr : it->second.get();
}

int PortOpen(const char* name, HANDLE* phPort) {
    *phPort = INVALID_HANDLE_VALUE;
    auto opened = platform::system().open_port(name);
    // A port-name file that was there but not read: its names were missing from this open.
    if (const std::string unread = platform::system().unread_port_names(); !unread.empty())
        WriteLog(0, "%s\n", unread.c_str());
    if (!opened) return -1;
    std::unique_ptr<platform::Port> port = std::move(opened.value());

    // Set-up failures are not reported: the device is open.
    port->set_queue_sizes(kQueueSize, kQueueSize);
    if (std::strncmp(name, "COM", 3) == 0) {
        port->set_line({9600, 8, platform::Parity::none, platform::StopBits::one, platform::FlowControl::none});
        port->set_dtr(false);
        port->set_rts(false);
    }
    port->set_timeouts(kTimeouts);
    port->purge(platform::purge_all);

    Handles& h = handles();
    const std::uintptr_t id = h.next++;
    if (id == key(INVALID_HANDLE_VALUE)) return -1;  // 2^64 opens later
    h.open.emplace(id, std::move(port));
    *phPort = reinterpret_cast<HANDLE>(id);
    return 0;
}

int PortWrite(HANDLE hPort, const void* data, std::uint32_t n, std::uint32_t* written) {
    *written = 0;
    platform::Port* port = port_of(hPort);
    if (port == nullptr) return -1;
    port->purge(platform::purge_all);
    const platform::IoResult r = port->write(data, n);
    *written = static_cast<std::uint32_t>(r.count);
    return r.ok() ? 0 : -1;  // a write cut short is a failure
}

int PortRead(HANDLE hPort, void* buf, std::uint32_t n, std::uint32_t* count) {
    *count = 0;
    platform::Port* port = port_of(hPort);
    if (port == nullptr) return -1;
    const platform::IoResult r = port->read(buf, n);
    if (!r.ok()) return -1;
    port->purge(platform::purge_all);
    *count = static_cast<std::uint32_t>(r.count);
    static_cast<char*>(buf)[r.count] = '\0';
    return 0;
}

int PortClose(HANDLE hPort) {
    auto& open = handles().open;
    const auto it = open.find(key(hPort));
    if (it == open.end()) return 0;
    it->second->close();
    open.erase(it);
    return 0;
}

}  // namespace slipdrv

using namespace slipdrv;

extern "C" int OpenPort(const char* pcPortName, HANDLE* phPort) {
    return guarded([&] {
        if (phPort == nullptr) return -1;
        if (pcPortName == nullptr) {
            *phPort = INVALID_HANDLE_VALUE;
            return -1;
        }
        const int opened = PortOpen(pcPortName, phPort);
        // The flag follows the latest open, so a COM port opened after an LPT one gets the
        // serial status path.
        if (std::strstr(pcPortName, "LPT") != nullptr || std::strstr(pcPortName, "lpt") != nullptr) {
            WriteLog(2, msg::parallel_port, pcPortName);
            g_bParallel = 1;
        } else {
            g_bParallel = 0;
        }
        return opened == 0 ? 0 : -1;
    });
}

extern "C" int ClosePort(HANDLE hPort) { return guarded([&] { return PortClose(hPort); }); }
