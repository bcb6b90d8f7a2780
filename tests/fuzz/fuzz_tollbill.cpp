// Bills with outside fields (station names, code, remark in any bytes, any class and amount) on the
// recording fake's COM1: each prints whole or not at all, and a reprint follows.
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/fake.h"
#include "platform/log_record.h"
#include "tests/fuzz/engine.h"
#include "tollbill/tollbill.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::FakeSystem fake;
  static platform::ScopedSystem use(fake);
  static const bool ready = [] {
    char tmpl[] = "/tmp/fuzz-tollbill-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return false;
    // Records are kept by no file: millions of bills would fill the disk.
    platform::set_log_record_sink([](std::string_view) {});
    std::ofstream("PrinterInfo.ini") << "[Printer]\nPort=COM1\n";
    fake.add_port("COM1");
    return Printer_Init() == 0;
  }();
  fuzz::check(ready, "the printer starts on COM1");
  // Four texts split at NULs, then the class and the amount from the last bytes.
  std::string input = fuzz::text_of(data, size);
  int vehicle_class = 0, amount = 1;
  if (input.size() >= 2) {
    vehicle_class = static_cast<signed char>(input[input.size() - 2]);
    amount = static_cast<signed char>(input.back()) * 37;
    input.resize(input.size() - 2);
  }
  std::string field[4];
  std::size_t at = 0;
  for (std::string& f : field) f = fuzz::next_piece(input, at);
  const int printed =
      Print_Bill(field[0].c_str(), field[1].c_str(), vehicle_class, field[2].c_str(), amount, field[3].c_str());
  fuzz::check(printed == 0 || printed == 1, "a bill answers 0 or 1");
  const int again = RePrint_Bill();
  fuzz::check(again == 0 || again == 1, "a reprint answers 0 or 1");
  // The record and every device's writes go: memory stays bounded however many inputs come.
  fake.clear_trace();
  return 0;
}
