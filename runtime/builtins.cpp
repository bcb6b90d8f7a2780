/*
 * Implements the script functions for text, numbers, dates, dialogs and printers. Text functions
 * turn character positions into byte offsets with char_starts and cut at those offsets, so a
 * multi-byte character is not split. Text-to-number conversions build on each other, from isnumber
 * through to_double_value and to_long_value to integer, and give 0 where a step fails. Dialog,
 * pointer, directory and printer functions hold no state and pass the call to the one Application.
 */
#include "runtime/builtins.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "runtime/number_text.h"
#include "runtime/utf8.h"

namespace pb {
namespace {

// Byte offset of each character start in a UTF-8 text; a malformed byte counts as one character.
std::vector<std::size_t> char_starts(std::string_view s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size();) {
    out.push_back(i);
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xC3 shifted right by 5 is 0x6, so two bytes. A
    // stray continuation byte matches no pattern and counts as one.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is taken byte by byte, which also keeps the loop
    // below inside the text.
    if (i + n > s.size()) n = 1;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        n = 1;
        break;
      }
    i += n;
  }
  return out;
}

// Here `from` counts characters from 0, unlike the script positions, which count from 1. A count
// reaching past the last character takes the rest of the text.
std::string slice(std::string_view s, const std::vector<std::size_t>& starts, std::size_t from, std::size_t count) {
  if (from >= starts.size() || count == 0) return {};
  std::size_t b = starts[from];
  std::size_t e = from + count >= starts.size() ? s.size() : starts[from + count];
  return std::string(s.substr(b, e - b));
}

bool is_blank(char c) { return c == ' '; }

}  // namespace

std::size_t len(std::string_view s) { return char_starts(s).size(); }

std::string left(std::string_view s, long n) {
  if (n <= 0) return {};
  auto st = char_starts(s);
  return slice(s, st, 0, static_cast<std::size_t>(n));
}

std::string right(std::string_view s, long n) {
  if (n <= 0) return {};
  auto st = char_starts(s);
  // Without this limit the unsigned subtraction below would wrap around when n exceeds the length.
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), st.size());
  return slice(s, st, st.size() - count, count);
}

std::string mid(std::string_view s, long start, long n) {
  if (start < 1) return {};
  auto st = char_starts(s);
  std::size_t from = static_cast<std::size_t>(start - 1);
  if (from >= st.size()) return {};
  std::size_t count = n < 0 ? st.size() - from : static_cast<std::size_t>(n);
  return slice(s, st, from, count);
}

long pos(std::string_view s, std::string_view what, long start) {
  if (start < 1) return 0;
  auto st = char_starts(s);
  if (static_cast<std::size_t>(start - 1) > st.size()) return 0;
  // A start just past the last character is allowed and has no entry in st, so it maps to the end
  // of the text.
  std::size_t from = static_cast<std::size_t>(start - 1) == st.size() ? s.size() : st[start - 1];
  std::size_t at = s.find(what, from);
  if (at == std::string_view::npos) return 0;
  // The search works in bytes, so the hit is translated back to a character number. In "aéb" the
  // starts are 0, 1 and 3; "b" is found at byte 3 and answers 3.
  for (std::size_t i = 0; i < st.size(); ++i)
    if (st[i] == at) return static_cast<long>(i + 1);
  return static_cast<long>(st.size() + 1);  // empty needle at the end
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string upper(std::string_view s) {
  std::string out(s);
  // Changes ASCII letters only; bytes of multi-byte characters lie outside a to z and stay as they
  // are.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lower(std::string_view s) { return lower_ascii(s); }

// A start past the end appends, and a negative n removes nothing, so `with` is inserted. A start
// below 1 leaves the text unchanged. With "abc", 2, 1 and "X", bytes 1 to 2 are replaced, giving
// "aXc".
std::string replace(std::string_view s, long start, long n, std::string_view with) {
  if (start < 1) return std::string(s);
  auto st = char_starts(s);
  std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(start - 1), st.size());
  std::size_t count = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), st.size() - from);
  std::size_t b = from == st.size() ? s.size() : st[from];
  std::size_t e = from + count == st.size() ? s.size() : st[from + count];
  return std::string(s.substr(0, b)) + std::string(with) + std::string(s.substr(e));
}

std::string char_(int code) {
  std::string out;
  utf8_append(out, static_cast<char32_t>(code));
  return out;
}

bool isnumber(std::string_view raw) {
  std::string s = trim(raw);
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." alone
  // fails.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  // Anything left over, as in "12abc", makes the text no number.
  return i == n;
}

double to_double_value(std::string_view s) {
  if (!isnumber(s)) return 0;
  return read_double(trim(s)).value_or(0);
}

std::int64_t to_long_value(std::string_view s) {
  double d = to_double_value(s);
  // The bounds stay just inside the 64-bit range so the cast is defined; the negated form also
  // catches NaN. The cast drops the fraction: "2.9" gives 2.
  if (!(d > -9.2e18 && d < 9.2e18)) return 0;
  return static_cast<std::int64_t>(d);
}

std::int16_t integer(std::string_view s) {
  std::int64_t v = to_long_value(s);
  // A value outside 16 bits gives 0 instead of wrapping: "40000" answers 0.
  if (v < -32768 || v > 32767) return 0;
  return static_cast<std::int16_t>(v);
}

std::string number_string(std::int64_t n) { return std::to_string(n); }

std::string number_string(double d) {
  if (std::isnan(d)) return "0";
  if (std::isinf(d)) return d > 0 ? "1.#INF" : "-1.#INF";
  std::string text = scientific_text(d, 14);  // 15 significant digits
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  std::size_t e = text.find('e');
  const auto exponent = static_cast<int>(read_int64(std::string_view(text).substr(e + 1)).value_or(0));
  // Joins the digit before the point with those after it; `exponent` keeps where the point
  // belongs.
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Returning before the sign is put back is what keeps "-0" from appearing.
  if (digits == "0") return "0";
  std::string out;
  int point = exponent + 1;  // digits before the decimal point
  // Three cases place the point. For 0.05 the digits are "5" and point is -1, so one zero is added
  // after "0."; for 1200 they are "12" and point is 4, so two zeros follow; for 1234.5 they are
  // "12345" and point 4 splits them.
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return negative ? "-" + out : out;
}

// Cuts toward zero, so -2.79 to one digit gives -2.7. Negative digits cut before the decimal
// point: 1234 to -2 gives 1200.
double truncate(double x, int digits) {
  double f = std::pow(10.0, digits);
  double scaled = x * f;
  if (!std::isfinite(scaled)) return x;  // more digits than a double holds: nothing to cut
  if (f == 0) return 0;                    // cut above every digit a double has
  return std::trunc(scaled) / f;
}

double round(double x, int digits) {
  // Round through the 15-digit decimal text so that 2.675 rounds as written, not as stored.
  double v = as_written(x, 15);
  double f = std::pow(10.0, digits);
  double scaled = v * f;
  if (!std::isfinite(scaled)) return v;  // more digits than a double holds: nothing to round
  if (f == 0) return 0;                  // rounded above every digit a double has
  // The multiplication can bring back a binary error: 1.005 * 100 is 100.49999999999999, which
  // would round down. Taken at 15 digits it is 100.5 and gives 1.01.
  scaled = as_written(scaled, 15);
  // Rounding the absolute value and restoring the sign sends halves away from zero on both sides;
  // floor alone would take -2.5 to -2.
  double r = std::floor(std::fabs(scaled) + 0.5);
  r = scaled < 0 ? -r : r;
  return r / f;
}

long rgb(int red, int green, int blue) {
  // Red sits in the lowest byte, and each part keeps only its low 8 bits. 255, 128, 0 gives 255 +
  // 128 * 256 = 33023.
  return static_cast<long>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

std::string date_string(const Date& d, std::string_view mask) {
  std::string out;
  std::size_t i = 0;
  auto run_of = [&](char c) {
    std::size_t n = 0;
    while (i + n < mask.size() && (mask[i + n] | 0x20) == c) ++n;
    return n;
  };
  auto two = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return std::string(b);
  };
  while (i < mask.size()) {
    char c = static_cast<char>(mask[i] | 0x20);
    std::size_t n = (c == 'y' || c == 'm' || c == 'd') ? run_of(c) : 0;
    if (c == 'y' && n > 0) {
      // Runs of one to three y give two digits: 2005 becomes "05".
      out += n >= 4 ? std::to_string(d.year) : two(d.year);
    } else if (c == 'm' && n > 0) {
      out += n >= 2 ? two(d.month) : std::to_string(d.month);
    } else if (c == 'd' && n > 0) {
      out += n >= 2 ? two(d.day) : std::to_string(d.day);
    } else {
      out += mask[i];
      n = 1;
    }
    i += n;
  }
  return out;
}

int messagebox(const std::string& title, const std::string& text) {
  return messagebox(title, text, Icon::Information, Buttons::Ok, 1);
}

int messagebox(const std::string& title, const std::string& text, Icon icon, Buttons buttons, int default_button) {
  return app().ui().message_box(MessageBoxRequest{title, text, icon, buttons, default_button});
}

std::string getcurrentdirectory() { return app().current_directory(); }
int changedirectory(const std::string& dir) { return app().change_directory(dir); }

int setpointer(int pointer) {
  Ui& ui = app().ui();
  int previous = ui.pointer();
  ui.set_pointer(pointer);
  return previous;
}

int getfilesavename(const std::string& title, std::string& pathname, std::string& filename,
                    const std::string& extension, const std::string& filter) {
  SaveFileRequest r{title, pathname, filename, extension, filter};
  int rc = app().ui().save_file_dialog(r);
  // The caller's variables are assigned only when a file was chosen; on other results this
  // function leaves them alone.
  if (rc == 1) {
    pathname = r.pathname;
    filename = r.filename;
  }
  return rc;
}

int choosecolor(long& color, std::vector<long>& custom) {
  ColorRequest r{color, custom};
  int rc = app().ui().color_dialog(r);
  // As with the save dialog, colour and custom list are taken over only on 1.
  if (rc == 1) {
    color = r.color;
    custom = r.custom;
  }
  return rc;
}

std::string printgetprinter() { return app().printers().default_printer(); }
std::string printgetprinters() { return app().printers().printer_list(); }

}  // namespace pb
