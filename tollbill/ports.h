// The bill printer's two ports: a serial line at 9600 8N1, and a parallel port (or any
// other device the configured name designates). Both are opened for one bill and
// closed after it; they report only through their results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/port.h"

namespace tollbill {

// What both ports share: the open device and the way bytes are written to it.
class PortBase {
 public:
  PortBase() = default;
  virtual ~PortBase();
  PortBase(const PortBase&) = delete;
  PortBase& operator=(const PortBase&) = delete;

  // Closes the device if it is open; harmless on a closed port.
  void Close();

  // Writes `length` bytes. Answers 1 when the device took them, 0 when nothing is open
  // or the write failed. A write whose time-out ran out part-way still answers 1, with
  // the bytes that did go out in `written`; `written` may be null.
  int Write(const void* data, std::uint32_t length, std::uint32_t* written);

  // Writes every byte of the text in one write. Answers 1 only when all of them went
  // out: a bill cut short by a time-out is a bill not printed.
  int WriteString(std::string_view text);

  bool IsOpen() const { return m_hPort != nullptr; }

  // Device name of the last open that reached the device.
  const std::string& PortName() const { return m_strPort; }

 protected:
  std::unique_ptr<platform::Port> m_hPort;
  std::string m_strPort;
};

class SerialPort : public PortBase {
 public:
  ~SerialPort() override = default;

  // Opens the named port and sets it to 9600 baud, 8 data bits, no parity, one stop
  // bit, no XON/XOFF, RTS off and DTR on, with 2 ms per byte for a write; RTS/CTS flow
  // control and the parity check stay as the port had them. Only the
  // open itself can fail: once the device is open, a setting it refuses does not stop
  // the bill. Answers 1 when open, 0 when not.
  int Open(std::string name);

  static platform::LineSettings line_settings();
  static platform::Timeouts timeouts();
};

class ParallelPort : public PortBase {
 public:
  ~ParallelPort() override = default;

  // Opens the named device with 2 s for a whole write. A device that refuses the
  // time-out is closed again. Answers 1 when open, 0 when not.
  int Open(std::string name);

  static platform::Timeouts timeouts();
};

}  // namespace tollbill
