// UTF-8 to GBK, the 8-bit code page the printers and the log files take.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// Converts with glibc's iconv; Errc::invalid when the text has a character GBK lacks or
// is not valid UTF-8, Errc::unsupported when the converter is not installed.
Result<std::string> utf8_to_gbk(std::string_view utf8);
Result<std::string> gbk_to_utf8(std::string_view gbk);

// While one lives, the converter cannot be opened, as on a system without glibc's GBK
// module: tests see what still works there.
class GbkConverterMissing {
public:
    GbkConverterMissing();
    ~GbkConverterMissing();
    GbkConverterMissing(const GbkConverterMissing&) = delete;
    GbkConverterMissing& operator=(const GbkConverterMissing&) = delete;
};

}  // namespace platform
