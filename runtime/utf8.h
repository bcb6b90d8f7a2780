#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// UTF-8 to code points; a malformed or overlong sequence, or a surrogate, becomes U+FFFD, so that what is
// written from it stays well-formed whatever the text held.
std::vector<char32_t> utf8_decode(std::string_view text);
// Whether the text is well-formed UTF-8 throughout (no overlong sequence, no surrogate).
bool utf8_valid(std::string_view text);
// Appends one code point as UTF-8.
void utf8_append(std::string& out, char32_t code_point);

}  // namespace pb
