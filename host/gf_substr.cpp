/*
 * Walks through a text from one separator to the next and collects the pieces between them.
 */
#include "host/gf_substr.h"

namespace host {

int gf_substr(const std::string& text, const std::string& separator, std::vector<std::string>& parts, long& count) {
  parts.clear();
  count = 0;
  if (separator.empty()) return -1;
  if (text.empty()) return 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    // The last piece runs to the end: "a,b," cut at "," gives "a", "b" and "", so count is 3.
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + separator.size();
  }
  count = static_cast<long>(parts.size());
  return 0;
}

}  // namespace host
