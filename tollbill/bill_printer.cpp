/*
 * Prints the stored bill on the port its name selects and records how that went. SetBill and
 * PrintTest store a bill and end in PrintBill, which composes the text, opens the port, sends
 * preamble and text, and closes it again, so the port is held for one bill at a time. The bill
 * stays stored afterwards, so calling PrintBill again reprints it with a new time. SetPort has to
 * come before printing, since the name decides both the port class and the device.
 */
#include "tollbill/bill_printer.h"

#include <cstdio>
#include <utility>

#include "platform/log_record.h"
#include "platform/system.h"
#include "tollbill/texts.h"

namespace tollbill {
namespace {

std::string text_or_empty(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

bool starts_with_com(std::string_view name) {
  if (name.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = name[i];
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != "COM"[i]) return false;
  }
  return true;
}

}  // namespace

namespace records {
void write(std::string_view text) {
  // The copy supplies the terminating zero that c_str() needs and a string_view does not promise.
  const std::string record(text.substr(0, whole_characters(text, kMaxRecord)));
  platform::LogRecord_Write(record.c_str());
}

std::string port_heading() { return std::string(texts::kPortHeading); }
std::string ini_error() { return std::string(texts::kIniError); }
std::string cannot_open(std::string_view port) { return std::string(texts::kCannotOpen) + std::string(port) + "]"; }
std::string printed() { return std::string(texts::kPrinted); }
std::string not_printed() { return std::string(texts::kNotPrinted); }
}  // namespace records

std::string bill_time() {
  const platform::LocalTime t = platform::system().local_time();
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                              t.minute, t.second);
  return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

BillPrinter::BillPrinter() { ClearBill(); }

int BillPrinter::SetPort(std::string name) {
  // The name is examined before it is moved away: "com5" gives 1, "LPT1" gives 0.
  m_bSerial = starts_with_com(name) ? 1 : 0;
  m_strPortName = std::move(name);
  return 1;
}

int BillPrinter::SetBill(const char* station1, const char* station2, int vehicle_class, const char* code,
                         int amount, const char* remark) {
  m_bill.station1 = text_or_empty(station1);
  m_bill.station2 = text_or_empty(station2);
  m_bill.vehicle_class = vehicle_class;
  m_bill.code = text_or_empty(code);
  m_bill.amount = amount;
  m_bill.remark = text_or_empty(remark);
  return PrintBill();
}

int BillPrinter::PrintTest() {
  // Class 1 and amount 100 pass PrintBill's checks. The test bill replaces the stored one, so a
  // reprint after it repeats the test.
  SetBill(std::string(texts::kTestStation1).c_str(), std::string(texts::kTestStation2).c_str(), 1, "007", 100,
          std::string(texts::kTestRemark).c_str());
  return 0;
}

void BillPrinter::ClearBill() { m_bill = Bill{}; }

int BillPrinter::PrintBill() {
  const std::string time_text = bill_time();
  // Refused before the port is opened, so such a bill leaves neither output nor record, only the
  // 0.
  if (m_bill.amount < 1 || !vehicle_class_in_table(m_bill.vehicle_class)) return 0;
  const std::string text = compose_bill(m_bill, time_text);

  if (OpenDevice() == 0) {
    records::write(records::not_printed());
    return 0;
  }
  // 1 only if the whole text went out; a short write counts as not printed.
  const int written = selected().WriteString(text);
  CloseDevice();
  records::write(written != 0 ? records::printed() : records::not_printed());
  return written;
}

PortBase& BillPrinter::selected() {
  if (m_bSerial != 0) return m_serialPort;
  return m_parallelPort;
}

int BillPrinter::OpenDevice() {
  const int opened = m_bSerial != 0 ? m_serialPort.Open(m_strPortName) : m_parallelPort.Open(m_strPortName);
  // A port-name file that was there but not read: its names were missing from this open.
  if (const std::string unread = platform::system().unread_port_names(); !unread.empty()) records::write(unread);
  if (opened == 0) {
    // A failed open leaves two records: this one with the port name, then PrintBill's not_printed.
    records::write(records::cannot_open(m_strPortName));
    return 0;
  }
  // The printer takes the bill whether or not it acknowledged the preamble.
  (void)selected().Write(kPreamble.data(), static_cast<std::uint32_t>(kPreamble.size()), nullptr);
  return 1;
}

// Closing both needs no look at m_bSerial, as Close does nothing on a port without a device.
void BillPrinter::CloseDevice() {
  m_parallelPort.Close();
  m_serialPort.Close();
}

}  // namespace tollbill
