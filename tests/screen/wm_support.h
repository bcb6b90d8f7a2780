#pragma once
// What the window-manager tests share: the display their program started (":N").
#include <string>

namespace pb::screen::testing {

const std::string& test_display();

}  // namespace pb::screen::testing
