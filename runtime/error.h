#pragma once
#include <stdexcept>
#include <string>

namespace pb {

// A failing run-time operation (an object that is not there, an index out of range, a missing function).
// The event dispatcher catches it at the event's boundary: the running script ends, its caller goes on.
class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pb
