#pragma once
// Processes a host may run in where Qt cannot have the platform the environment names, and processes with
// only a descriptor or two free: print() and the column font change go on in each (tests/print,
// tests/controls). A case is applied in a fresh process (child_process::run_fresh) before anything has made
// Qt's application, which lives as long as the process; the variables a case does not name are unset (no
// display).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace qt_environments {

struct Environment {
  const char* what;
  // The variables set; of DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE and QT_QPA_PLATFORM those not named
  // here are unset.
  std::vector<std::pair<const char*, const char*>> variables;
};

// Each names a platform that cannot be had: Qt then starts on the offscreen one.
inline const std::vector<Environment>& unreachable_displays() {
  static const std::vector<Environment> all = {
      {"DISPLAY naming a desktop that has closed", {{"DISPLAY", ":93"}}},
      {"an ssh session's stale DISPLAY", {{"DISPLAY", "localhost:93.0"}}},
      {"WAYLAND_DISPLAY without a compositor, in a Wayland session",
       {{"WAYLAND_DISPLAY", "wayland-93"}, {"XDG_SESSION_TYPE", "wayland"}}},
      {"QT_QPA_PLATFORM=xcb without a display", {{"QT_QPA_PLATFORM", "xcb"}}},
  };
  return all;
}

// With this few descriptors free nothing can be started: print() answers -1, the font change measures nothing.
inline constexpr int kFewDescriptors[] = {1, 2};


// Sets the case's variables in this process (before Qt's application is made).
inline void set_variables(const Environment& e) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"}) ::unsetenv(name);
  for (const auto& [name, value] : e.variables) ::setenv(name, value, 1);
}

}  // namespace qt_environments
