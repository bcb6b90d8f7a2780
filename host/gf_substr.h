#pragma once
#include <string>
#include <vector>

namespace host {

// Splits `text` at every `separator` into `parts`, in order (an empty text gives no part; a separator
// at either end gives an empty part there). `count` receives the number of parts. Answers 0, or -1
// for an empty separator.
int gf_substr(const std::string& text, const std::string& separator, std::vector<std::string>& parts, long& count);

}  // namespace host
