/*
 * Converts between UTF-8 bytes and code points. The decoder and the validity test both walk the
 * text through decode_one, so they agree on what is malformed: where one puts U+FFFD, the other
 * answers false. Writing goes the other way, one code point at a time, in one to four bytes.
 */
#include "runtime/utf8.h"

namespace pb {
namespace {

// The code point of the well-formed sequence at s[i] and its length; length 0 for a malformed or overlong
// sequence or a surrogate.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp) {
  // Smallest code point allowed for 0 to 3 continuation bytes. C0 80 decodes to 0 with one
  // continuation byte, which is below 0x80, so it is refused as overlong.
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t extra = 0;
  cp = c;
  if (c >= 0x80) {
    if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
    else return 0;  // no lead byte
  }
  // Checked before the loop reads s[i + k]: a sequence cut off by the end of the text is
  // malformed.
  if (i + extra >= s.size()) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return extra + 1;
}

}  // namespace

std::vector<char32_t> utf8_decode(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    std::size_t n = decode_one(s, i, cp);
    out.push_back(n ? cp : 0xFFFD);
    // After a malformed sequence only one byte is skipped, so E2 82 41 gives U+FFFD twice and then
    // 'A'.
    i += n ? n : 1;
  }
  return out;
}

bool utf8_valid(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    std::size_t n = decode_one(s, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace pb
