#pragma once
// A long text written at the end of a std::string through a pointer: a writer asks for room for at most so
// many characters, writes into it and says where it stopped. Appending a large text item by item to a
// std::string costs more in the string's own checks than in the characters.
//
// The writing goes to a small buffer that stays in the processor's caches and is appended to the string a
// block at a time: the string is written once, never filled first nor copied whole. The writer calls
// flush() at the end.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace pb::dw {

class TextOut {
 public:
  explicit TextOut(std::string& out) : out_(out), data_(std::make_unique_for_overwrite<char[]>(capacity_)) {}
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Room for `n` more characters at the end; `advance` to the end of what was written into it.
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) make_room(n);
    return data_.get() + size_;
  }
  void advance(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  void put(char c) { *room(1) = c, ++size_; }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    size_ += s.size();
  }

  // Appends what is written so far to the string.
  void flush() {
    if (size_ == 0) return;
    out_.append(data_.get(), size_);
    size_ = 0;
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;

  void make_room(std::size_t n) {
    flush();
    if (n > capacity_) {
      capacity_ = std::max(capacity_ * 2, n);
      data_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
  }

  std::string& out_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kBlock;
  std::unique_ptr<char[]> data_;
};

}  // namespace pb::dw
