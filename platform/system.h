// The operating system as the printer libraries see it: ports by name, sleep, the
// local clock, and the few file operations they need.
//
// Code calls platform::system(), which is the Linux backend (platform/linux.h) unless a
// test or an example has put another System in place with ScopedSystem, typically the
// recording fake of platform/fake.h. The libraries make one call at a time (they start
// no thread), so the current System is a plain process-wide pointer.
//
// Settings, read on every call so that a change takes effect at the next open/record:
//   PRINTING_PORTS       extra port names, "NAME=/dev/path" entries separated by ';' or
//                        newlines, e.g. "COM1=/dev/ttyUSB0;LPT1=/dev/lp0". Wins over the
//                        file below and the built-in defaults (see platform/port_names.h).
//   PRINTING_PORTS_FILE  a file of port names, one "NAME = /dev/path" per line, '#'
//                        starts a comment. Default /etc/printing/ports when it exists.
//                        Read only when it is a regular file of at most 1 MB.
//   PRINTING_LOG_DIR     the directory where a library's daily log files go (the place of
//                        "c:\logfile\" on Windows). Default $HOME/logfile, or
//                        /tmp/logfile when HOME is not set (made private to the user; one
//                        another user made is refused).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/port.h"
#include "platform/status.h"

namespace platform {

// Broken-down local time of one clock reading.
struct LocalTime {
    int year = 1970;   // e.g. 2009
    int month = 1;     // 1 .. 12
    int day = 1;       // 1 .. 31
    int hour = 0;      // 0 .. 23
    int minute = 0;    // 0 .. 59
    int second = 0;    // 0 .. 60
    int millisecond = 0;

    bool operator==(const LocalTime&) const = default;
};

class System {
public:
    virtual ~System() = default;

    // Opens a port by name (COMn, LPTn, PRN, a configured alias, or an absolute path to
    // a character device or FIFO) for exclusive use: a second open of the same device
    // answers Errc::busy until the first is closed. A regular file is Errc::refused. A
    // serial line is put in raw mode at open and keeps its other settings.
    virtual Result<std::unique_ptr<Port>> open_port(std::string_view name) = 0;

    // Why the latest open_port went without the names of the port-name file, which was
    // there but not read (PortTable::unread_file()); empty when it had them.
    virtual std::string unread_port_names() = 0;

    virtual void sleep_ms(std::uint32_t ms) = 0;

    // One reading of the local clock.
    virtual LocalTime local_time() = 0;

    // Creates one directory level, private to the user (a log's folder: records are the
    // user's own, and no one else may put a name into it); the parent must exist.
    // Errc::exists when it is there.
    virtual Status make_directory(const std::string& path) = 0;

    // Appends the bytes as they are (no line-end translation) to the file, creating it
    // when it is missing. The name is never followed as a link, and a folder others may
    // write into (or another user's) is refused (platform/files/append_record.h).
    virtual Status append_file(const std::string& path, std::string_view bytes) = 0;

    virtual Result<std::string> current_directory() = 0;

    // The daily-log directory (PRINTING_LOG_DIR above), without a trailing '/'.
    virtual std::string log_root() = 0;
};

// The System in use.
System& system();

// Puts a System in place for its lifetime and restores the previous one after.
class ScopedSystem {
public:
    explicit ScopedSystem(System& s);
    ~ScopedSystem();
    ScopedSystem(const ScopedSystem&) = delete;
    ScopedSystem& operator=(const ScopedSystem&) = delete;

private:
    System* previous_;
};

// The log-root setting as the Linux backend reads it from the environment.
std::string log_root_from_environment();

}  // namespace platform
