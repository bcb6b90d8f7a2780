#pragma once
#include <string_view>

// True for a time stamp "YYYY-MM-DD HH:MM:SS".
inline bool is_time_text(std::string_view s) {
  const std::string_view shape = "dddd-dd-dd dd:dd:dd";
  if (s.size() != shape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (shape[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i]) return false;
  }
  return true;
}
