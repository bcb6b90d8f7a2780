#pragma once
// What the window-manager tests share: the display their program started (":N"), with its window manager.
#include <string>

namespace pb::screen::testing {

class XSession;

const std::string& test_display();
XSession& test_session();

}  // namespace pb::screen::testing
