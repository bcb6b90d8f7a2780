// A pseudo-terminal that this process holds the master side of: the far end of a
// serial port, for tests and examples. Point a port name at slave_path() (PRINTING_PORTS
// or a PortTable entry), open the port, and read here what the port side wrote; write
// here to answer it.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

class PseudoTerminal {
public:
    static Result<PseudoTerminal> open();

    PseudoTerminal(PseudoTerminal&& other) noexcept;
    PseudoTerminal& operator=(PseudoTerminal&& other) noexcept;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    const std::string& slave_path() const { return slave_path_; }

    // Waits up to timeout_ms (-1: no limit) for bytes and answers what is there, or an
    // empty text when the wait ran out. Errc::closed once the port side has closed and
    // every byte it wrote has been read.
    Result<std::string> read(int timeout_ms);

    // Bytes for the port side to read.
    Status write(std::string_view bytes);

private:
    PseudoTerminal(int fd, std::string path) : fd_(fd), slave_path_(std::move(path)) {}
    int fd_ = -1;
    std::string slave_path_;
};

}  // namespace platform
