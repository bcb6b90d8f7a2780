#include "tests/screen/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pb::screen::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartBound = std::chrono::seconds(20);

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Starts `words` with `display` as DISPLAY (when given), its output gone, and with `keep` the one
// descriptor besides it may inherit. The program is told to end (SIGTERM) when the test program ends.
pid_t start(std::vector<std::string> words, const std::string& display, int keep = -1) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot start " + words.front() + ": fork failed");
  if (pid > 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(127);
  const int nothing = ::open("/dev/null", O_RDWR);
  if (nothing < 0) ::_exit(127);
  ::dup2(nothing, 0);
  ::dup2(nothing, 1);
  ::dup2(nothing, 2);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keep) ::close(fd);
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// The display number the server writes once it takes connections.
std::string read_display(int fd, pid_t server) {
  const Clock::time_point deadline = Clock::now() + kStartBound;
  std::string number;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, remaining_ms(deadline)) <= 0) throw std::runtime_error("Xvfb did not start in time");
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) throw std::runtime_error("Xvfb ended before it took connections (pid " + std::to_string(server) + ")");
    if (c == '\n') return ":" + number;
    number += c;
  }
}

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool has_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr),
      &std::free);
  return reply && reply->type != XCB_ATOM_NONE;
}

// Waits until the window manager has taken the screen: it names itself on the root window
// (_NET_SUPPORTING_WM_CHECK, with what it supports) and has worked out the screen's work area, the last of
// what it sets up before it manages windows.
void wait_for_manager(const std::string& display, pid_t manager) {
  const Clock::time_point deadline = Clock::now() + kStartBound;
  Connection c(xcb_connect(display.c_str(), nullptr));
  if (xcb_connection_has_error(c.get())) throw std::runtime_error("cannot reach the X server on " + display);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c.get(), root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t check = atom(c.get(), "_NET_SUPPORTING_WM_CHECK");
  const xcb_atom_t workarea = atom(c.get(), "_NET_WORKAREA");
  while (!has_property(c.get(), root, check) || !has_property(c.get(), root, workarea)) {
    int status = 0;
    if (::waitpid(manager, &status, WNOHANG) == manager) throw std::runtime_error("openbox ended as it started");
    if (remaining_ms(deadline) == 0) throw std::runtime_error("openbox did not take the screen in time");
    // Events read along with the replies wait in the connection's queue, where the descriptor does not
    // show them: the queue is emptied before the descriptor is waited on.
    bool queued = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c.get())) {
      std::free(e);
      queued = true;
    }
    if (queued) continue;
    // A property set on the root wakes this up; the bound keeps an ended manager from being waited on long.
    pollfd p{xcb_get_file_descriptor(c.get()), POLLIN, 0};
    ::poll(&p, 1, std::min(remaining_ms(deadline), 200));
  }
}

// Ends a process started above: politely, then for certain.
void end(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid = -1;
}

}  // namespace

XSession::XSession() {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("cannot make a pipe");
  try {
    server_ = start({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", "1600x1000x24", "-nolisten",
                     "tcp", "-noreset"},
                    "", pipe_fds[1]);
    ::close(pipe_fds[1]);
    pipe_fds[1] = -1;
    display_ = read_display(pipe_fds[0], server_);
    ::close(pipe_fds[0]);
    pipe_fds[0] = -1;
    start_manager();
  } catch (...) {
    for (int fd : pipe_fds)
      if (fd >= 0) ::close(fd);
    stop();
    throw;
  }
}

XSession::~XSession() { stop(); }

void XSession::kill_manager() {
  if (manager_ <= 0) return;
  ::kill(manager_, SIGKILL);
  int status = 0;
  ::waitpid(manager_, &status, 0);
  manager_ = -1;
}

void XSession::start_manager() {
  if (manager_ > 0) return;
  {
    // The properties a killed manager left would pass for the new one's before it has taken the screen.
    Connection c(xcb_connect(display_.c_str(), nullptr));
    if (xcb_connection_has_error(c.get())) throw std::runtime_error("cannot reach the X server on " + display_);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"}) xcb_delete_property(c.get(), root, atom(c.get(), name));
    xcb_flush(c.get());
    std::free(xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
  }
  manager_ = start({"openbox", "--sm-disable", "--config-file", PRINTING_SOURCE_DIR "/tests/screen/openbox/rc.xml"},
                   display_);
  wait_for_manager(display_, manager_);
}

void XSession::stop() {
  end(manager_);
  end(server_);
}

}  // namespace pb::screen::testing
