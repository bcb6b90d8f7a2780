// The one bill printer behind the library's exports: the port named in PrinterInfo.ini
// and the last bill handed to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tollbill/bill_layout.h"
#include "tollbill/ports.h"

namespace tollbill {

class BillPrinter {
 public:
  BillPrinter();
  virtual ~BillPrinter() = default;
  BillPrinter(const BillPrinter&) = delete;
  BillPrinter& operator=(const BillPrinter&) = delete;

  // Takes the port name; a name whose first three characters are "COM" in any letter
  // case selects the serial port, any other the parallel port. Always 1.
  int SetPort(std::string name);

  // Stores the bill, printed or not, then prints it. Null texts are stored empty.
  // Answers PrintBill's result.
  int SetBill(const char* station1, const char* station2, int vehicle_class, const char* code, int amount,
              const char* remark);

  // The fixed test bill. Always 0.
  int PrintTest();

  // Prints the stored bill with the current time: 1 when every byte of it went out, 0
  // when not. An amount below 1, or a vehicle class outside the table, prints and
  // records nothing.
  int PrintBill();

  void ClearBill();

  bool serial() const { return m_bSerial != 0; }
  const std::string& port_name() const { return m_strPortName; }
  const Bill& stored_bill() const { return m_bill; }

 private:
  int OpenDevice();
  void CloseDevice();
  PortBase& selected();

  SerialPort m_serialPort;
  ParallelPort m_parallelPort;
  int m_bSerial = 1;
  std::string m_strPortName;
  Bill m_bill;
};

// The current local time as the bill prints it, "%Y-%m-%d %H:%M:%S".
std::string bill_time();

// The library's log texts, GBK.
namespace records {
// Longest record handed to the logging library; a longer text (a port value of a
// megabyte) is cut, never inside a two-byte character.
inline constexpr std::size_t kMaxRecord = 10240;
// Hands one record to the logging library.
void write(std::string_view text);

std::string port_heading();                        // "**Printer : 打印机端口"
std::string ini_error();                           // "**Printer : 读 ini 文件 出错!"
std::string cannot_open(std::string_view port);    // "**Printer : 打印机故障:无法打开端口[" port "]"
std::string printed();                             // "**Printer : 发票已打印"
std::string not_printed();                         // "**Printer : 发票打印失败"
}  // namespace records

}  // namespace tollbill
