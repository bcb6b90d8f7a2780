#include "runtime/cups/socket_deadline.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace pb::cups {

SocketDeadline::SocketDeadline(int fd, Clock::time_point deadline)
    : fd_(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1), error_(fd_ >= 0 ? 0 : fd >= 0 ? errno : EBADF) {
  if (fd_ < 0) return;
  try {
    watch_ = std::thread([this, deadline] {
      std::unique_lock hold(lock_);
      if (wake_.wait_until(hold, deadline, [this] { return done_; })) return;
      passed_ = true;
      ::shutdown(fd_, SHUT_RDWR);
    });
  } catch (const std::system_error&) {
    // No thread to spare: the caller's own checks of the clock remain, which end every silent wait.
  }
}

SocketDeadline::~SocketDeadline() {
  if (watch_.joinable()) {
    {
      std::lock_guard hold(lock_);
      done_ = true;
    }
    wake_.notify_one();
    watch_.join();
  }
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pb::cups
