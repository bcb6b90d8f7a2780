#pragma once
#include <cstdint>
#include <type_traits>

namespace pb {

class PowerObject;

namespace detail {
// True while the object with this id lives (the run time's isvalid()).
bool object_alive(std::uint64_t id) noexcept;
std::uint64_t object_id(const PowerObject* o) noexcept;
[[noreturn]] void throw_null_reference();
}  // namespace detail

// A reference to a run-time object that knows when its object has gone: using it then is a failing
// run-time operation (RuntimeError), as with the run time's object variables. It never owns.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p), id_(p ? detail::object_id(p) : 0) {}
  Ref(T& p) : Ref(&p) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  bool valid() const noexcept { return p_ != nullptr && detail::object_alive(id_); }
  explicit operator bool() const noexcept { return valid(); }
  // nullptr when not valid.
  T* get() const noexcept { return valid() ? p_ : nullptr; }
  T* operator->() const { return &**this; }
  T& operator*() const {
    if (!valid()) detail::throw_null_reference();
    return *p_;
  }
  template <class U>
  Ref<U> cast() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }
  bool operator==(const Ref& o) const noexcept { return get() == o.get(); }
  bool same(const T* o) const noexcept { return get() == o; }

 private:
  T* p_ = nullptr;
  std::uint64_t id_ = 0;
};

}  // namespace pb
