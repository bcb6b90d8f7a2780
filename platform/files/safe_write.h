// Writing to whatever a file name turns out to be, a pipe or a device included, without the process being
// held or killed by it.
//
// - A FIFO is opened without blocking: while no one reads it the open is tried again for a bounded time,
//   then given up (a plain open would wait for ever).
// - Writes wait for room with poll(), at most a bounded time without progress: a reader that stops reading
//   or a device that takes nothing fails the write instead of holding it.
// - SIGPIPE and SIGXFSZ never reach the host: they are blocked in the writing thread around the write and
//   one the write raised is taken back before the mask is restored; a reader that went away is EPIPE, a
//   file past the process's file-size limit (ulimit -f) EFBIG, both failures. No process-wide signal
//   disposition is touched.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// How long an open waits for a FIFO's reader, and how long a write may go without progress.
inline constexpr std::chrono::milliseconds kReaderWait{3000};
inline constexpr std::chrono::milliseconds kWriteStall{5000};

// Milliseconds left until `deadline`, rounded up, for poll(): 0 once it has passed.
int remaining_ms(std::chrono::steady_clock::time_point deadline);

// Opens the FIFO or device `name` of the folder open on `folder` for writing, non-blocking (it stays so:
// write it with write_fully). `follow` lets a link there be followed (only the process's own, in /proc).
// A FIFO without a reader is waited for up to `reader_wait`, then the answer is -1 with errno ENXIO; other
// failures are -1 with the open's errno.
int open_for_writing(int folder, const std::string& name, bool follow = false,
                     std::chrono::milliseconds reader_wait = kReaderWait);

// Writes all n bytes to fd (blocking or not, a file, a pipe, a socket or a device). Answers 0, or the errno
// of the failure: EPIPE when the reader has gone, EFBIG past the file-size limit, ETIMEDOUT after `stall`
// without progress.
int write_fully(int fd, const void* data, std::size_t n, std::chrono::milliseconds stall = kWriteStall);

// SIGPIPE and SIGXFSZ blocked in the calling thread for the object's life. Either raised meanwhile (by a
// write to a pipe whose reader has gone, or past the file-size limit) is taken back before the mask is
// restored, unless one was pending already (that one is the host's and stays). The kernel sends both to
// the thread that wrote, so they are taken back there.
// With Also::session_end the signals a session's end delivers (SIGHUP at logout, SIGTERM at shutdown,
// SIGINT from the terminal) are held too, and never taken back: one that came meanwhile acts as the mask
// is restored. A process-wide signal still ends a process whose other threads do not block it.
class WriteSignalsKept {
 public:
    enum class Also { nothing, session_end };
    explicit WriteSignalsKept(Also also = Also::nothing);
    ~WriteSignalsKept();
    WriteSignalsKept(const WriteSignalsKept&) = delete;
    WriteSignalsKept& operator=(const WriteSignalsKept&) = delete;

 private:
    sigset_t kept_{};
    sigset_t before_{};
    sigset_t was_pending_{};
};

// A failure's errno as a person reads it ("no one read the pipe" rather than "No such device or address").
std::string write_failure_text(int err);

}  // namespace platform
