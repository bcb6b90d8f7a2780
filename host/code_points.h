#pragma once
// The code points of the exports' texts, read without a copy where they are plain ASCII (most cells).
#include <algorithm>
#include <string_view>
#include <vector>

#include "runtime/utf8.h"

namespace host::exporting {

// Calls each(code point, the next one or 0) over a text, decoded as pb::utf8_decode does.
template <class F>
void for_each_code_point(std::string_view s, F&& each) {
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (std::size_t i = 0; i < s.size(); ++i)
      each(static_cast<char32_t>(s[i]), i + 1 < s.size() ? static_cast<char32_t>(s[i + 1]) : U'\0');
    return;
  }
  const std::vector<char32_t> text = pb::utf8_decode(s);
  for (std::size_t i = 0; i < text.size(); ++i) each(text[i], i + 1 < text.size() ? text[i + 1] : U'\0');
}

}  // namespace host::exporting
