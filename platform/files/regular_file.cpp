#include "platform/files/regular_file.h"
#include "platform/files/system_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace platform {
namespace {

FileContents failed(ReadFailure f, const std::string& path, const std::string& why) {
    FileContents c;
    c.failure = f;
    c.reason = path + ": " + why;
    return c;
}

}  // namespace

FileContents read_regular_file(const std::string& path, std::size_t max_bytes) {
    // The kind is checked by name first so that a device is never opened (opening one can act on it).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failed(ReadFailure::cannot_open, path, system_reason(errno));
    if (!S_ISREG(st.st_mode)) return failed(ReadFailure::not_regular, path, "not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > max_bytes)
        return failed(ReadFailure::too_large, path, "larger than " + std::to_string(max_bytes) + " bytes");

    // Non-blocking, so that a FIFO put in its place since cannot hold the open; checked again once open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return failed(ReadFailure::cannot_open, path, system_reason(errno));
    FileContents c;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(ReadFailure::not_regular, path, "not a regular file");
    }
    // One byte more than the bound tells a file that grew past it.
    c.bytes.resize(static_cast<std::size_t>(st.st_size) < max_bytes ? static_cast<std::size_t>(st.st_size) + 1
                                                                     : max_bytes + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == c.bytes.size()) {
            if (got > max_bytes) break;
            c.bytes.resize(std::min(max_bytes + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, c.bytes.data() + got, c.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return failed(ReadFailure::read_error, path, system_reason(err));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > max_bytes)
        return failed(ReadFailure::too_large, path, "larger than " + std::to_string(max_bytes) + " bytes");
    c.bytes.resize(got);
    return c;
}

}  // namespace platform
