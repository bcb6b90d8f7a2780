#include "tollbill/ports.h"

#include <utility>

#include "platform/system.h"

namespace tollbill {

PortBase::~PortBase() { Close(); }

void PortBase::Close() {
  if (m_hPort) {
    m_hPort->close();
    m_hPort.reset();
  }
}

int PortBase::Write(const void* data, std::uint32_t length, std::uint32_t* written) {
  if (!m_hPort) return 0;
  if (written != nullptr) *written = 0;
  const platform::IoResult r = m_hPort->write(data, length);
  // A time-out is not a failed write: the bytes that went out are counted, and the
  // caller decides what a short count means.
  if (!r.ok() && r.status.code != platform::Errc::timeout) return 0;
  if (written != nullptr) *written = static_cast<std::uint32_t>(r.count);
  return 1;
}

int PortBase::WriteString(std::string_view text) {
  std::uint32_t written = 0;
  const auto length = static_cast<std::uint32_t>(text.size());
  if (Write(text.data(), length, &written) == 0) return 0;
  return written == length ? 1 : 0;
}

platform::LineSettings SerialPort::line_settings() {
  platform::LineSettings s;
  s.baud = 9600;
  s.data_bits = 8;
  s.parity = platform::Parity::none;
  s.stop_bits = platform::StopBits::one;
  s.flow = platform::FlowControl::none;  // XON/XOFF off
  // RTS/CTS flow control and the parity check stay as the port has them.
  s.others = platform::LineSettings::OtherFlags::keep;
  return s;
}

platform::Timeouts SerialPort::timeouts() {
  platform::Timeouts t;
  t.read_interval = platform::Timeouts::no_interval;
  t.read_total_multiplier = 0;
  t.read_total_constant = 1000;
  t.write_total_multiplier = 2;
  t.write_total_constant = 0;
  return t;
}

int SerialPort::Open(std::string name) {
  auto opened = platform::system().open_port(name);
  if (!opened) return 0;
  m_hPort = std::move(opened.value());
  m_strPort = std::move(name);

  // Once the device is open the bill goes ahead whatever these answer; a device that
  // is no serial line simply keeps its own settings.
  (void)m_hPort->set_queue_sizes(4096, 4096);
  (void)m_hPort->purge(platform::purge_all);
  (void)m_hPort->set_timeouts(timeouts());
  (void)m_hPort->set_line(line_settings());
  (void)m_hPort->set_rts(false);
  (void)m_hPort->set_dtr(true);
  return 1;
}

platform::Timeouts ParallelPort::timeouts() {
  platform::Timeouts t;
  t.read_interval = platform::Timeouts::no_interval;
  t.write_total_constant = 2000;
  return t;
}

int ParallelPort::Open(std::string name) {
  auto opened = platform::system().open_port(name);
  if (!opened) return 0;
  m_hPort = std::move(opened.value());
  m_strPort = std::move(name);
  if (!m_hPort->set_timeouts(timeouts())) {
    Close();
    return 0;
  }
  return 1;
}

}  // namespace tollbill
