/*
 * Turns a bill into the exact bytes of its printed page. compose_bill starts from three blank
 * lines of kLineWidth bytes, has PutCentered overwrite each field's columns, and joins the lines
 * with line feeds. PutCentered relies on whole_characters to cut a wide text without splitting a
 * GBK character. All widths and positions count bytes, and no state is kept between calls.
 */
#include "tollbill/bill_layout.h"

#include <cstdio>
#include <string>

#include "tollbill/texts.h"

namespace tollbill {
namespace {

// Lead bytes of GBK's two-byte characters; everything else is a single byte.
bool is_gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Bytes a printer takes as commands rather than text.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool vehicle_class_in_table(int index) {
  return index >= 0 && index < static_cast<int>(texts::kVehicleClasses.size());
}

std::string_view vehicle_class_text(int index) {
  if (!vehicle_class_in_table(index)) return {};
  return texts::kVehicleClasses[static_cast<std::size_t>(index)];
}

std::size_t whole_characters(std::string_view text, std::size_t width) {
  std::size_t used = 0;
  while (used < text.size()) {
    // A lead byte at the very end has no partner and counts as one byte. With two two-byte
    // characters and a width of 3, the second would reach 4, so the answer is 2.
    const std::size_t step =
        (is_gbk_lead(static_cast<unsigned char>(text[used])) && used + 1 < text.size()) ? 2 : 1;
    if (used + step > width) break;
    used += step;
  }
  return used;
}

void PutCentered(std::string& line, std::string_view text, int start, int end) {
  // Columns that are empty or reach outside the line place nothing, so the line never grows.
  if (start < 0 || end <= start || static_cast<std::size_t>(end) > line.size()) return;
  const std::size_t width = static_cast<std::size_t>(end - start);
  const std::size_t length = whole_characters(text, width);
  // An amount of "100" in columns 1 to 14 has 13 bytes of room: (13 - 3) / 2 = 5, so it starts at
  // byte 6.
  const std::size_t position = static_cast<std::size_t>(start) + (width - length) / 2;
  // Byte for byte, so every width and position stays as counted.
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    line[position + i] = is_control(static_cast<unsigned char>(c)) ? ' ' : c;
  }
}

std::string NewLines(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), '\n') : std::string(); }

std::string compose_bill(const Bill& bill, std::string_view time_text) {
  std::string line1(kLineWidth, ' ');
  std::string line2(kLineWidth, ' ');
  std::string line3(kLineWidth, ' ');

  PutCentered(line1, bill.station1, 1, 11);
  PutCentered(line1, bill.station2, 11, 21);
  PutCentered(line1, vehicle_class_text(bill.vehicle_class), 23, 29);
  PutCentered(line1, bill.code, 31, 39);
  char amount[16];
  const int n = std::snprintf(amount, sizeof amount, "%d", bill.amount);
  PutCentered(line2, std::string_view(amount, n > 0 ? static_cast<std::size_t>(n) : 0), 1, 14);
  PutCentered(line2, time_text, 15, 39);
  PutCentered(line3, bill.remark, 8, 39);

  std::string text;
  text.reserve(kBillSize);
  // The feeds add up to 6 + 1 + 4 + 1 + 2 + 1 + 6 = 21, and with 3 * 39 text bytes make the 138 of
  // kBillSize.
  text += NewLines(6);
  text += line1;
  text += NewLines(1);
  text += NewLines(4);
  text += line2;
  text += NewLines(1);
  text += NewLines(2);
  text += line3;
  text += NewLines(1);
  text += NewLines(6);
  return text;
}

}  // namespace tollbill
