#pragma once
// Numbers to text and back in the C form, whatever the process locale. A host's Qt application sets the
// locale from the environment, and with it the C library's conversions take a decimal comma (de_DE,
// ru_RU): every number the run time reads or writes goes through here instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

// The whole text as a number: an optional sign, digits with at most one point, an optional exponent; no
// blanks. Beyond the largest double it is ±infinity and below the smallest ±0, as strtod has it.
std::optional<double> read_double(std::string_view text);
// The whole text as decimal digits with an optional sign; none beyond 64 bits.
std::optional<std::int64_t> read_int64(std::string_view text);

// printf's "%.<places>e" and "%.<significant>g" (places and significant digits up to 17).
std::string scientific_text(double d, int places);
std::string general_text(double d, int significant);
// The number general_text writes, read back: `d` rounded to so many significant decimal digits (0 for an
// infinity or NaN, which read_double does not take).
double as_written(double d, int significant);

}  // namespace pb
