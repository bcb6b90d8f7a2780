#pragma once
// A long text written at its end through a pointer: a writer asks for room for at most so many characters,
// writes into it and says where it stopped. Appending a large text item by item to a std::string costs more
// in the string's own checks than in the characters; and the room is not filled before it is written.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace pb::dw {

class TextOut {
 public:
  explicit TextOut(std::size_t capacity = 256)
      : capacity_(std::max<std::size_t>(capacity, 1)), data_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

  // Room for `n` more characters at the end; `advance` to the end of what was written into it.
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_.get() + size_;
  }
  void advance(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  void put(char c) { *room(1) = c, ++size_; }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    size_ += s.size();
  }

  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void grow(std::size_t n) {
    capacity_ = std::max(capacity_ * 2, size_ + n);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity_);
    std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
  }

  std::size_t size_ = 0;
  std::size_t capacity_;
  std::unique_ptr<char[]> data_;
};

}  // namespace pb::dw
