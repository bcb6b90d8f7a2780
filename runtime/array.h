#pragma once
#include <string>
#include <vector>

#include "runtime/error.h"

namespace pb {

// The run time's unbounded array: elements from 1; writing past the end grows it (the elements between
// take their initial value), reading past the upper bound is a failing run-time operation.
template <class T>
class UnboundedArray {
 public:
  long upperbound() const { return static_cast<long>(v_.size()); }
  const T& operator[](long i) const {
    if (i < 1 || i > upperbound()) throw RuntimeError("Array boundary exceeded: " + std::to_string(i));
    return v_[static_cast<std::size_t>(i - 1)];
  }
  T& at(long i) {
    if (i < 1) throw RuntimeError("Array boundary exceeded: " + std::to_string(i));
    if (i > upperbound()) v_.resize(static_cast<std::size_t>(i));
    return v_[static_cast<std::size_t>(i - 1)];
  }
  void set(long i, T value) { at(i) = std::move(value); }
  const std::vector<T>& elements() const { return v_; }
  void assign(std::vector<T> values) { v_ = std::move(values); }

 private:
  std::vector<T> v_;
};

}  // namespace pb
