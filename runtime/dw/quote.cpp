/*
 * Turns raw text into its quoted form and back, byte by byte, so that unquote gives back what
 * quote was given.
 */
#include "runtime/dw/quote.h"

namespace pb::dw {

std::string quote(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '\'';
  for (char c : value) {
    switch (c) {
      // Left single, a value holding "~" and "t" as two characters would read back as a TAB.
      case kEscape: out += "~~"; break;
      case '\'': out += "~'"; break;
      case '"': out += "~\""; break;
      case '\t': out += "~t"; break;
      case '\n': out += "~n"; break;
      case '\r': out += "~r"; break;
      default: out += c;
    }
  }
  out += '\'';
  return out;
}

// pos moves only on success; every nullopt leaves it where it was.
std::optional<std::string> unquote(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  const char q = text[pos];
  if (q != '\'' && q != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = pos + 1; i < text.size(); ++i) {
    char c = text[i];
    // An escaped quote never reaches this test, as the escape branch steps over it; the other kind
    // of quote is plain text.
    if (c == q) {
      pos = i + 1;
      return out;
    }
    if (c == kEscape) {
      if (i + 1 >= text.size()) return std::nullopt;
      char e = text[++i];
      switch (e) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += e;  // ~~, ~', ~" and anything else stand for the character
      }
      continue;
    }
    out += c;
  }
  return std::nullopt;
}

}  // namespace pb::dw
