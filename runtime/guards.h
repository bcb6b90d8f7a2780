#pragma once
#include "runtime/builtins.h"

namespace pb {

// Shows the busy pointer for a scope and restores the pointer however the scope ends.
class PointerGuard {
 public:
  explicit PointerGuard(int pointer = kPointerHourGlass) : previous_(setpointer(pointer)) {}
  ~PointerGuard() { setpointer(restore_to_); }
  // The pointer to show when the scope ends (the scripts set the arrow explicitly).
  void restore_to(int pointer) { restore_to_ = pointer; }
  PointerGuard(const PointerGuard&) = delete;
  PointerGuard& operator=(const PointerGuard&) = delete;

 private:
  int previous_;
  int restore_to_ = kPointerArrow;
};

// Switches redraw off on an object for a scope and on again however the scope ends, unless the
// object has gone.
template <class T>
class RedrawOff {
 public:
  explicit RedrawOff(T& target) : target_(&target) { target.setredraw(false); }
  ~RedrawOff() {
    if (auto* t = target_.get()) t->setredraw(true);
  }
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;

 private:
  Ref<T> target_;
};

}  // namespace pb
