#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/application.h"
#include "runtime/ui.h"

namespace pb {

// Text functions. The run time's strings are 16-bit Unicode: these count characters, not bytes
// (text is UTF-8 here). Positions count from 1.
std::size_t len(std::string_view s);
std::string left(std::string_view s, long n);
std::string right(std::string_view s, long n);
std::string mid(std::string_view s, long start, long n = -1);  // n < 0: to the end
long pos(std::string_view s, std::string_view what, long start = 1);  // 0 when not found
std::string trim(std::string_view s);  // leading and trailing blanks (spaces; TABs and line ends stay)
std::string upper(std::string_view s);
std::string lower(std::string_view s);
std::string replace(std::string_view s, long start, long n, std::string_view with);
std::string char_(int code);
// Null-aware forms where scripts rely on null.
inline bool isnull(const std::optional<std::string>& s) { return !s.has_value(); }

// Numbers.
// The run time's numeric-string test: optional blanks, sign, digits with one decimal point, optional
// exponent; an empty text fails.
bool isnumber(std::string_view s);
// Conversions of text: a text that is not a number gives 0.
std::int16_t integer(std::string_view s);
std::int64_t to_long_value(std::string_view s);
double to_double_value(std::string_view s);
// string(number): plain, locale-independent, at most 15 significant digits, no trailing zeros, no
// exponent, never "-0".
std::string number_string(double d);
std::string number_string(std::int64_t n);
inline std::string number_string(int n) { return number_string(static_cast<std::int64_t>(n)); }
inline std::string number_string(long long n) { return number_string(static_cast<std::int64_t>(n)); }
double truncate(double x, int digits);
// Rounds half away from zero to n places.
double round(double x, int digits);
long rgb(int red, int green, int blue);

// Dates.
inline Date today() { return app().today(); }
// Formats a date with a mask: "yyyy" four-digit year, "yy" two digits, "mm" month with a leading zero,
// "m" without, "dd"/"d" the day likewise; letters in either case; every other character as it stands.
std::string date_string(const Date& d, std::string_view mask);

// Message boxes: the number of the button pressed.
int messagebox(const std::string& title, const std::string& text);
int messagebox(const std::string& title, const std::string& text, Icon icon, Buttons buttons = Buttons::Ok,
               int default_button = 1);

// The run time's current directory.
std::string getcurrentdirectory();
int changedirectory(const std::string& dir);

// The mouse pointer: answers the previous pointer.
int setpointer(int pointer);

// Save-file dialog: 1 chosen, 0 cancelled, -1 error. path and file are in/out.
int getfilesavename(const std::string& title, std::string& pathname, std::string& filename,
                    const std::string& extension, const std::string& filter);
// Colour dialog: 1 chosen, 0 cancelled.
int choosecolor(long& color, std::vector<long>& custom);

// Printers: "name\tdriver\tport" of the default printer; the list, one printer per line.
std::string printgetprinter();
std::string printgetprinters();

}  // namespace pb
