// The window-manager tests: the test program starts an X display of its own with openbox on it, shows the
// windows there through Qt's xcb platform, and stops both as it ends. ctest runs each test in a process of
// its own, each with its own display.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "tests/screen/x_session.h"

namespace pb::screen::testing {
namespace {
std::string the_display;
XSession* the_session = nullptr;
}  // namespace
const std::string& test_display() { return the_display; }
XSession& test_session() { return *the_session; }
}  // namespace pb::screen::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests, as CMake's discovery does, needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  std::unique_ptr<pb::screen::testing::XSession> x;
  try {
    x = std::make_unique<pb::screen::testing::XSession>();
  } catch (const std::exception& e) {
    std::cerr << "no X display with a window manager: " << e.what() << "\n";
    return 1;
  }
  pb::screen::testing::the_display = x->display();
  pb::screen::testing::the_session = x.get();
  ::setenv("DISPLAY", x->display().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  int rc = 1;
  {
    QApplication qt(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    rc = RUN_ALL_TESTS();
  }
  return rc;
}
