// Reading a file the libraries are given by name (a receipt's text, a bitmap, an INI file).
//
// Only a regular file is read, and only up to a bound: a FIFO (which would wait for a writer), a device
// (/dev/zero never ends) or a file larger than the caller can use is refused before a byte is read, so a
// name never holds the caller or grows its memory without end. A link to a regular file is followed.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class ReadFailure { none, cannot_open, not_regular, too_large, read_error };

struct FileContents {
    std::string bytes;
    ReadFailure failure = ReadFailure::none;
    std::string reason;  // for a failure: what was wrong, with the path

    bool ok() const { return failure == ReadFailure::none; }
};

// The whole file, at most `max_bytes` of it; a larger one is refused whole (never cut).
FileContents read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace platform
