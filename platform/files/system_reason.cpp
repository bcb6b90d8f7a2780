#include "platform/files/system_reason.h"

#include <locale.h>
#include <string.h>

namespace platform {

std::string system_reason(int err) {
    // Made once and never freed: strerror_l's text lives as long as the locale object.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c_locale == static_cast<locale_t>(nullptr)) return "error " + std::to_string(err);
    return ::strerror_l(err, c_locale);
}

}  // namespace platform
