#pragma once
// An X display of a test program's own with a real window manager on it: Xvfb on a display number the
// server picks itself (so test programs running side by side, and anyone else's, never meet), and openbox
// on it with the tests' own configuration (tests/screen/openbox/rc.xml: the Clearlooks theme Debian's
// openbox uses, whatever the machine's configuration says). Both go with the test program however it
// ends: stopped when the session ends, and told to end by the kernel should the program die first.
#include <sys/types.h>

#include <string>

namespace pb::screen::testing {

class XSession {
 public:
  // Starts the server (1600 x 1000, 24 bits) and the window manager, and returns once the manager has
  // taken the screen. Throws std::runtime_error when either does not start.
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

  // Ends the window manager as a crash does (SIGKILL): what it set on the root window stays.
  void kill_manager();
  // Starts the window manager again, when it is not running, and returns once it has taken the screen.
  void start_manager();
  bool manager_running() const { return manager_ > 0; }

 private:
  void stop();

  std::string display_;
  pid_t server_ = -1;
  pid_t manager_ = -1;
};

}  // namespace pb::screen::testing
