/*
 * Offers C callers one bill printer for the whole process, held in g_pBillPrinter. Printer_Init
 * reads the port name from PrinterInfo.ini in the current directory and puts a new printer in
 * place, the printing calls use it, and Printer_Close drops it. Without a printer the two bill
 * calls answer 1 and Printer_Test does nothing.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/ini.h"
#include "platform/system.h"
#include "tollbill/bill_printer.h"
#include "tollbill/tollbill.h"

namespace {

std::unique_ptr<tollbill::BillPrinter> g_pBillPrinter;

std::string read_port_name() {
  auto dir = platform::system().current_directory();
  // An unknown directory yields an empty name, which Printer_Init reports like a missing port
  // entry.
  if (!dir) return {};
  return platform::ini_read_string(std::filesystem::path(dir.value()) / "PrinterInfo.ini", "Printer", "Port");
}

}  // namespace

// Nothing may leave these functions as an exception: the caller is C.

extern "C" int Printer_Init(void) {
  std::string port;
  try {
    port = read_port_name();
    tollbill::records::write(tollbill::records::port_heading());
    tollbill::records::write(port);
    if (port.empty()) {
      tollbill::records::write(tollbill::records::ini_error());
      // Returns before the reset below, so an earlier printer stays in use.
      return -1;
    }
  } catch (...) {
    return -1;
  }
  // The earlier printer goes first: nothing refers to it once it is replaced.
  g_pBillPrinter.reset();
  try {
    g_pBillPrinter = std::make_unique<tollbill::BillPrinter>();
  } catch (...) {
    return -1;
  }
  g_pBillPrinter->SetPort(std::move(port));
  return 0;
}

extern "C" void Printer_Close(void) { g_pBillPrinter.reset(); }

extern "C" void Printer_Test(void) {
  if (!g_pBillPrinter) return;
  try {
    g_pBillPrinter->PrintTest();
  } catch (...) {
  }
}

extern "C" int Print_Bill(const char* pszStation1, const char* pszStation2, int nVehicleClass, const char* pszCode,
                          int nAmount, const char* pszRemark) {
  if (!g_pBillPrinter) return 1;
  try {
    // The printer answers 1 for success; C callers get 0 for success and 1 for failure.
    return g_pBillPrinter->SetBill(pszStation1, pszStation2, nVehicleClass, pszCode, nAmount, pszRemark) != 0 ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

extern "C" int RePrint_Bill(void) {
  if (!g_pBillPrinter) return 1;
  try {
    return g_pBillPrinter->PrintBill() != 0 ? 0 : 1;
  } catch (...) {
    return 1;
  }
}
