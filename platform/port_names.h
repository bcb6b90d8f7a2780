// Port names to device paths.
//
// Built-in names: COM1 .. COM256 -> /dev/ttyS0 .. /dev/ttyS255,
//                 LPT1 .. LPT9   -> /dev/parport0 .. /dev/parport8,
//                 PRN            -> whatever LPT1 is.
// Names compare without regard to letter case, and a leading "\\.\" (the Windows
// device namespace) is ignored, so com1 and \\.\COM1 are COM1. Configured entries
// (PRINTING_PORTS_FILE, then PRINTING_PORTS: see platform/system.h) add names or
// replace built-in ones. A name starting with '/' is taken as a device path as it is.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

class PortTable {
public:
    // The built-in names only.
    PortTable() = default;

    // Built-in names, then the file named by PRINTING_PORTS_FILE (or /etc/printing/ports
    // when that variable is not set and the file exists), then PRINTING_PORTS. The file is
    // read only when it is a regular file of at most kMaxFileSize bytes: a FIFO would hold
    // the open, a device such as /dev/zero never ends. Otherwise its names are left out,
    // unread_file() says why, and only names that PRINTING_PORTS gives or device paths
    // resolve: a built-in name might not be the device the file gives it.
    static PortTable from_environment();

    static constexpr std::size_t kMaxFileSize = 1 << 20;

    // Why from_environment() left the port-name file out ("port names not read from
    // <path>: <why>"); empty when it was read, or when the default file is not there.
    const std::string& unread_file() const { return unread_file_; }

    // Adds "NAME=/path" entries separated by ';' or newlines; blanks around the parts
    // are dropped, '#' starts a comment to the end of the line, an entry without '=' or
    // with an empty side is skipped. Later entries win.
    void add_entries(std::string_view text);
    void set(std::string_view name, std::string path);

    // The device path for a port name, or Errc::not_found.
    Result<std::string> resolve(std::string_view name) const;

    // Upper case, device-namespace prefix removed: the key names are compared by.
    static std::string normalize(std::string_view name);

private:
    std::map<std::string, std::string> entries_;  // normalized name -> path
    std::string unread_file_;
};

}  // namespace platform
