// The system's part of a failure reason, always in English.
//
// A reason ends up in a log or in last_error() beside the library's own English sentence; strerror()
// follows the user's locale and would give a reason in two languages ("…: 设备上没有空间").
#pragma once

#include <string>

namespace platform {

// The C locale's text for an errno value: "No space left on device".
std::string system_reason(int err);

}  // namespace platform
