// Prints the test bill and a reprint through libtollbill.so on a serial line whose far
// end this program holds (a pseudo-terminal), and shows what the printer received.
//
// The host's side is what a real installation does: PrinterInfo.ini in the current
// directory names the port (COM3), and the port-name setting PRINTING_PORTS maps COM3
// to a device, here the pseudo-terminal.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/fake.h"
#include "platform/gbk.h"
#include "examples/work_folder.h"
#include "platform/pty.h"
#include "tollbill/tollbill.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(std::string_view gbk) {
  auto r = platform::gbk_to_utf8(gbk);
  return r ? r.value() : "(not GBK: " + platform::hex(gbk) + ")";
}

// Everything the library wrote on the line until it closed the port.
std::string receive(platform::PseudoTerminal& printer) {
  std::string got;
  for (int idle = 0; idle < 8;) {
    auto r = printer.read(250);
    if (!r) break;
    if (r->empty()) {
      ++idle;
      continue;
    }
    got += *r;
  }
  return got;
}

void show(const char* title, const std::string& bytes) {
  std::cout << "\n" << title << ": " << bytes.size() << " bytes\n";
  if (bytes.size() < 7) {
    std::cout << "  " << platform::hex(bytes) << "\n";
    return;
  }
  std::cout << "  preamble  " << platform::hex(bytes.substr(0, 7)) << "   (CAN, ESC z 1, ESC C 21: a page of 21 lines)\n";
  const std::string bill = bytes.substr(7);
  int line = 1;
  std::size_t pos = 0;
  while (pos < bill.size()) {
    const std::size_t eol = bill.find('\n', pos);
    const std::string text = bill.substr(pos, eol - pos);
    std::printf("  %2d |%s%s\n", line, utf8(text).c_str(), text.empty() ? "" : "|");
    ++line;
    if (eol == std::string::npos) break;
    pos = eol + 1;
  }
}

}  // namespace

int main() {
  auto printer = platform::PseudoTerminal::open();
  if (!printer) {
    std::cerr << "no pseudo-terminal: " << printer.status().message << "\n";
    return 1;
  }

  const fs::path dir = example::new_work_folder("tollbill_example");
  const fs::path previous = fs::current_path();
  fs::current_path(dir);

  std::ofstream(dir / "PrinterInfo.ini", std::ios::binary) << "[Printer]\r\nPort=COM3\r\n";
  const std::string ports = "COM3=" + printer->slave_path();
  setenv("PRINTING_PORTS", ports.c_str(), 1);
  setenv("PRINTING_LOG_RECORD_FILE", (dir / "records.log").c_str(), 1);

  std::cout << "PrinterInfo.ini:  [Printer] Port=COM3\n"
            << "PRINTING_PORTS:   " << ports << "\n";

  const int init = Printer_Init();
  std::cout << "Printer_Init() = " << init << "\n";
  int rc = init == 0 ? 0 : 1;
  if (init == 0) {
    Printer_Test();
    const std::string first = receive(*printer);
    show("Printer_Test(): the printer received", first);

    sleep(1);  // so that the reprint carries a later time
    const int again = RePrint_Bill();
    const std::string second = receive(*printer);
    show(("RePrint_Bill() = " + std::to_string(again) + ": the printer received").c_str(), second);

    if (first.size() != 145 || second.size() != 145 || again != 0) rc = 1;
    Printer_Close();
  }

  std::ifstream in(dir / "records.log", std::ios::binary);
  const std::string records{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::cout << "\nrecords of the logging library (" << (dir / "records.log").string() << "):\n" << utf8(records);

  fs::current_path(previous);
  fs::remove_all(dir);
  std::cout << (rc == 0 ? "\nbill example: done\n" : "\nbill example: FAILED\n");
  return rc;
}
