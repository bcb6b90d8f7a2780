// The Linux backend of platform::System.
//
// Ports: the name goes through a PortTable (platform/port_names.h) to a device path;
// the device must be a character device or a FIFO. Every open takes flock(LOCK_EX |
// LOCK_NB) on the device, so a second open of the same device fails with Errc::busy as
// Windows' exclusive open did. Every device is opened non-blocking, so that no open or
// write waits longer than the port's write time-outs, whatever the device does: a write
// waits for room with poll(), or in short pauses on the parallel drivers, whose poll()
// tells nothing, and gives up at its time-out.
//  - A terminal device (a UART, a USB adapter, a pseudo-terminal) is a serial port:
//    termios in raw mode (no byte translated), modem lines through TIOCMBIS/TIOCMBIC,
//    write() drains (the kernel queue, then tcdrain) before it returns.
//  - /dev/parportN (ppdev) is a parallel port: claimed while open, written in
//    compatibility mode, its status register read with PPRSTATUS. /dev/lpN is a parallel
//    port too; its status register comes from LPGETSTATUS.
//  - A FIFO is opened for writing; the open fails (Errc::not_found) while no one reads it.
//  - Any other character device is opened for reading and writing.
#pragma once

#include <optional>

#include "platform/device_io.h"
#include "platform/port_names.h"
#include "platform/system.h"

namespace platform {

// The kinds of device the backend tells apart.
enum class DeviceKind { tty, ppdev, lp, fifo, other };

class LinuxSystem : public System {
public:
    // Port names from the environment, read again at every open.
    LinuxSystem() = default;
    // A fixed table, for tests.
    explicit LinuxSystem(PortTable table) : table_(std::move(table)) {}

    Result<std::unique_ptr<Port>> open_port(std::string_view name) override;
    std::string unread_port_names() override { return unread_port_names_; }
    void sleep_ms(std::uint32_t ms) override;
    LocalTime local_time() override;
    Status make_directory(const std::string& path) override;
    Status append_file(const std::string& path, std::string_view bytes) override;
    Result<std::string> current_directory() override;
    std::string log_root() override;

private:
    std::optional<PortTable> table_;
    std::string unread_port_names_;
};

// Opens a device path (already resolved) as a port named `name`; the device tells its kind.
Result<std::unique_ptr<Port>> open_device(std::string name, const std::string& path);

// The same, as a device of the given kind whose calls go through `io`: tests stand a FIFO
// or a pseudo-terminal in for a printer device that is not at hand.
Result<std::unique_ptr<Port>> open_device(std::string name, const std::string& path, DeviceKind kind,
                                          DeviceIo& io = kernel_io());

}  // namespace platform
