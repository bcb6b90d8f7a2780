// The library's own texts are written here in UTF-8 and sent and logged in GBK.
#pragma once

#include <string>
#include <string_view>

namespace tollbill {

// Converts UTF-8 text to GBK bytes with the platform's iconv converter; throws
// std::runtime_error when the text has no GBK form or the converter is missing.
std::string to_gbk(std::string_view utf8);

// GBK bytes back to UTF-8, for showing what a printer received; throws like to_gbk.
std::string from_gbk(std::string_view gbk);

}  // namespace tollbill
