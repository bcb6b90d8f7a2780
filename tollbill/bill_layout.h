// The toll bill's fixed layout: three 39-byte lines placed within 21 line feeds.
#pragma once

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

// The GBK text of a vehicle class; empty for the unused rows and for any index outside
// the table.
std::string_view vehicle_class_text(int index);

// Places `text` centred in the byte columns [start, end) of `line`, an odd spare byte
// falling to the right. A text wider than the columns is cut to the longest run of
// whole GBK characters that fits, never inside a two-byte character.
void PutCentered(std::string& line, std::string_view text, int start, int end);

// n line feeds (0x0A), no carriage returns.
std::string NewLines(int n);

// The 138-byte bill text, `time_text` being the time of printing
// ("%Y-%m-%d %H:%M:%S").
std::string compose_bill(const Bill& bill, std::string_view time_text);

}  // namespace tollbill
