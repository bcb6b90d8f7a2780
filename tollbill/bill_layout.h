// The toll bill's fixed layout: three 39-byte lines placed within 21 line feeds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tollbill {

inline constexpr int kLineWidth = 39;
inline constexpr std::size_t kBillSize = 138;

// Bytes sent before every bill: CAN, ESC 'z' 1, ESC 'C' 21 (a page of 21 lines).
inline constexpr std::string_view kPreamble{"\x18\x1B\x7A\x01\x1B\x43\x15", 7};

// One bill as the caller handed it; texts are the caller's bytes.
struct Bill {
  std::string station1;
  std::string station2;
  int vehicle_class = 0;
  std::string code;
  int amount = 0;
  std::string remark;
};

// Whether a vehicle class is a row of the table (0 to 15); a bill of any other class is
// not printed.
bool vehicle_class_in_table(int index);

// The GBK text of a vehicle class; empty for the unused rows and for any index outside
// the table.
std::string_view vehicle_class_text(int index);

// The length of the longest start of `text` that fits `width` bytes and ends on a
// character boundary: a GBK lead byte (0x81 to 0xFE) and the byte after it are one.
std::size_t whole_characters(std::string_view text, std::size_t width);

// Places `text` centred in the byte columns [start, end) of `line`, an odd spare byte
// falling to the right. A text wider than the columns is cut to its whole characters
// that fit (whole_characters). A control byte of the text (0x00 to 0x1F, 0x7F) is placed
// as a blank, so that no field resets, cuts or feeds the printer; GBK's trail bytes
// (0x40 to 0xFE) are never among them, so two-byte characters pass as given.
void PutCentered(std::string& line, std::string_view text, int start, int end);

// n line feeds (0x0A), no carriage returns.
std::string NewLines(int n);

// The 138-byte bill text, `time_text` being the time of printing
// ("%Y-%m-%d %H:%M:%S").
std::string compose_bill(const Bill& bill, std::string_view time_text);

}  // namespace tollbill
