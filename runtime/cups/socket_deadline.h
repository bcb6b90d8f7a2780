#pragma once
// A deadline for everything done on one socket, met whatever the peer sends.
//
// libcups gives up a wait only when no byte comes for its whole time-out: a server that answers a byte at a
// time, or sends without end, would hold the caller as long as it liked. At the deadline the socket is shut
// down from a thread of its own, so that whatever read or write the caller is in returns at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pb::cups {

using Clock = std::chrono::steady_clock;

class SocketDeadline {
 public:
  // Watches the socket behind `fd` (through a descriptor of its own, so that it stays the same socket
  // whatever the caller does with `fd`) until `deadline`.
  SocketDeadline(int fd, Clock::time_point deadline);
  // Ends the watch at once; the socket is left as it is when the deadline has not come.
  ~SocketDeadline();
  SocketDeadline(const SocketDeadline&) = delete;
  SocketDeadline& operator=(const SocketDeadline&) = delete;

  // Whether the deadline came and the socket was shut down.
  bool passed() const { return passed_; }
  // Whether the socket is watched: a descriptor of the watch's own could be had. When not, error() is
  // why (EMFILE: the process has none left).
  bool watching() const { return fd_ >= 0; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> passed_{false};
  std::thread watch_;
};

}  // namespace pb::cups
