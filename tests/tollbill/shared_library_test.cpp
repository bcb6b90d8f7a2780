// libtollbill.so as the host loads it: the five exports, a real serial line (a
// pseudo-terminal named in PrinterInfo.ini through the port-name setting), the record
// file, and a configured port that turns out to be an ordinary file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <termios.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pty.h"
#include "tollbill/tollbill.h"
#include "tests/platform/file_faults.h"
#include "tests/platform/full_devices.h"
#include "tests/tollbill/time_text.h"

namespace {

namespace fs = std::filesystem;

const std::string kPreamble("\x18\x1B\x7A\x01\x1B\x43\x15", 7);
const std::string kPrinted = "**Printer : \xB7\xA2\xC6\xB1\xD2\xD1\xB4\xF2\xD3\xA1";              // 发票已打印
const std::string kNotPrinted = "**Printer : \xB7\xA2\xC6\xB1\xB4\xF2\xD3\xA1\xCA\xA7\xB0\xDC";  // 发票打印失败
const std::string kCannotOpen =  // 打印机故障:无法打开端口[
    "**Printer : \xB4\xF2\xD3\xA1\xBB\xFA\xB9\xCA\xD5\xCF:\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xB6\xCB\xBF\xDA[";

using file_faults::slurp;

// The record texts of the record file, without their time stamps.
std::vector<std::string> records_in(const fs::path& file) {
  std::vector<std::string> out;
  const std::string text = slurp(file);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t eol = text.find('\n', pos);
    const std::string line = text.substr(pos, eol - pos);
    out.push_back(line.size() >= 20 ? line.substr(20) : line);  // "YYYY-MM-DD HH:MM:SS "
    pos = eol == std::string::npos ? text.size() : eol + 1;
  }
  return out;
}

// Everything the port side wrote until it closed the line.
std::string drain(platform::PseudoTerminal& pty) {
  std::string got;
  for (int idle = 0; idle < 20;) {
    auto r = pty.read(250);
    if (!r) break;  // closed by the port side, every byte read
    if (r->empty()) {
      ++idle;
      continue;
    }
    got += *r;
  }
  return got;
}

class SharedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tollbill_so_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_dir_ = fs::current_path();
    fs::current_path(dir_);
    setenv("PRINTING_LOG_RECORD_FILE", (dir_ / "records.log").c_str(), 1);
  }
  void TearDown() override {
    Printer_Close();
    unsetenv("PRINTING_PORTS");
    unsetenv("PRINTING_PORTS_FILE");
    unsetenv("PRINTING_LOG_RECORD_FILE");
    fs::current_path(previous_dir_);
    fs::remove_all(dir_);
  }
  void write_ini(const std::string& port) {
    std::ofstream(dir_ / "PrinterInfo.ini", std::ios::binary) << "[Printer]\r\nPort=" << port << "\r\n";
  }
  fs::path dir_;
  fs::path previous_dir_;
};

TEST_F(SharedLibrary, ExportsTheFiveEntryPointsAndNothingOfItsInsides) {
  void* lib = dlopen(TOLLBILL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : {"Printer_Init", "Printer_Close", "Printer_Test", "Print_Bill", "RePrint_Bill"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  for (const char* name : {"_ZN8platform15LogRecord_WriteEPKc", "_ZN8platform6systemEv", "_ZN8tollbill12compose_billB5cxx11ERKNS_4BillESt17basic_string_viewIcSt11char_traitsIcEE"})
    EXPECT_EQ(dlsym(lib, name), nullptr) << name;
  dlclose(lib);
}

TEST_F(SharedLibrary, PrintsOnASerialLineNamedInTheIni) {
  auto pty = platform::PseudoTerminal::open();
  ASSERT_TRUE(pty) << pty.status().message;
  setenv("PRINTING_PORTS", ("COM5=" + pty->slave_path()).c_str(), 1);
  write_ini("COM5");

  ASSERT_EQ(Printer_Init(), 0);
  Printer_Test();
  const std::string first = drain(*pty);
  ASSERT_EQ(first.size(), 7u + 138u);
  EXPECT_EQ(first.substr(0, 7), kPreamble);
  const std::string bill = first.substr(7);
  EXPECT_EQ(std::count(bill.begin(), bill.end(), '\n'), 21);
  // line 1 and line 3 as laid out; line 2 with the time of printing
  EXPECT_EQ(bill.substr(6, 39), "    \xCF\xE3\xBA\xD3     \xC9\xBD\xBA\xA3\xB9\xD8    \xBF\xCD\xD2\xBB\xD0\xCD    007   ");
  EXPECT_EQ(bill.substr(50, 17), "      100        ");
  EXPECT_TRUE(is_time_text(bill.substr(67, 19))) << bill.substr(50, 39);
  EXPECT_EQ(bill.substr(86, 3), "   ");
  EXPECT_EQ(bill.substr(92, 39), std::string(19, ' ') + "\xC9\xE8\xB1\xB8\xB2\xE2\xCA\xD4" + std::string(12, ' '));

  // The line was left at 9600 8N1, raw, no flow control.
  const int fd = ::open(pty->slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  ::close(fd);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u) << "line feeds must leave as 0x0A alone";

  EXPECT_EQ(RePrint_Bill(), 0);
  const std::string second = drain(*pty);
  ASSERT_EQ(second.size(), 7u + 138u);
  EXPECT_EQ(second.substr(7, 6 + 39), bill.substr(0, 6 + 39));
  EXPECT_EQ(second.substr(7 + 89), bill.substr(89));

  EXPECT_THAT(records_in(dir_ / "records.log"),
              ::testing::ElementsAre(::testing::EndsWith("\xB6\xCB\xBF\xDA"), "COM5", kPrinted, kPrinted));
}

TEST_F(SharedLibrary, SerialLineKeepsItsRtsCtsFlowControlAndParityCheck) {
  auto pty = platform::PseudoTerminal::open();
  ASSERT_TRUE(pty) << pty.status().message;
  // The line as some earlier user left it: 19200 7E2 with XON/XOFF, RTS/CTS and the parity check.
  const int fd = ::open(pty->slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  cfsetospeed(&t, B19200);
  cfsetispeed(&t, B19200);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB | CRTSCTS;
  t.c_iflag |= INPCK | IXON | IXOFF;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
  ::close(fd);  // the line keeps its settings while the far end is open
  setenv("PRINTING_PORTS", ("COM5=" + pty->slave_path()).c_str(), 1);
  write_ini("COM5");

  ASSERT_EQ(Printer_Init(), 0);
  Printer_Test();
  EXPECT_EQ(drain(*pty).size(), 7u + 138u);
  const int again = ::open(pty->slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(again, 0);
  ASSERT_EQ(tcgetattr(again, &t), 0);
  ::close(again);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(t.c_iflag & INPCK, 0u);
}

// A printer that takes nothing holds no bill past the port's write time-out: 2 s on the
// parallel port (a FIFO whose reader never reads stands in for it), 2 ms a byte on the serial
// line (a pseudo-terminal whose far end never reads). The bill is not printed, and said so.
TEST_F(SharedLibrary, ABillToAPrinterThatTakesNothingFailsAtItsTimeOut) {
  platform_test::FullFifo fifo((dir_ / "lp0").string());
  platform_test::FullPty pty;
  setenv("PRINTING_PORTS", ("LPT1=" + fifo.path() + ";COM1=" + pty.path()).c_str(), 1);
  for (const char* port : {"LPT1", "COM1"}) {
    SCOPED_TRACE(port);
    fs::remove(dir_ / "records.log");
    write_ini(port);
    ASSERT_EQ(Printer_Init(), 0);
    int printed = 0;
    EXPECT_LE(platform_test::seconds_taken([&] { printed = Print_Bill("A", "B", 1, "C", 10, "D"); }),
              platform_test::kGenerousSeconds);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(records_in(dir_ / "records.log").back(), kNotPrinted);
  }
}

TEST_F(SharedLibrary, PortNamingAnOrdinaryFileIsRefusedAndLeftAlone) {
  const fs::path file = dir_ / "not-a-port.txt";
  std::ofstream(file) << "keep me\n";
  struct Case {
    const char* what;
    std::string ini_value;
    std::string ports_setting;
  };
  const Case cases[] = {
      {"path in the ini", file.string(), ""},
      {"alias in the port-name setting", "COM6", "COM6=" + file.string()},
      {"LPT alias in the port-name setting", "LPT2", "LPT2=" + file.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "records.log");
    if (c.ports_setting.empty())
      unsetenv("PRINTING_PORTS");
    else
      setenv("PRINTING_PORTS", c.ports_setting.c_str(), 1);
    write_ini(c.ini_value);
    ASSERT_EQ(Printer_Init(), 0);
    EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
    EXPECT_EQ(RePrint_Bill(), 1);
    EXPECT_EQ(slurp(file), "keep me\n");
    const std::vector<std::string> records = records_in(dir_ / "records.log");
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[2], kCannotOpen + c.ini_value + "]");
    EXPECT_EQ(records[3], kNotPrinted);
    EXPECT_EQ(records[4], kCannotOpen + c.ini_value + "]");
    EXPECT_EQ(records[5], kNotPrinted);
  }
}

// A port-name file that is no small regular file (a FIFO would hold the open for ever, /dev/zero never ends)
// is not read: the bill goes on without its names, at once, and the records say which file and why.
TEST_F(SharedLibrary, APortNameFileThatIsNoSmallRegularFileIsLeftOutAndSaidSo) {
  auto pty = platform::PseudoTerminal::open();
  ASSERT_TRUE(pty) << pty.status().message;
  setenv("PRINTING_PORTS", ("COM5=" + pty->slave_path()).c_str(), 1);
  const fs::path ports = dir_ / "ports";
  setenv("PRINTING_PORTS_FILE", ports.c_str(), 1);
  write_ini("COM5");
  for (const auto& c : file_faults::kNotASmallRegularFile) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "records.log");
    fs::remove(ports);
    c.make(ports);
    ASSERT_EQ(Printer_Init(), 0);
    int printed = -1;
    EXPECT_LT(file_faults::seconds_taken([&] { printed = Print_Bill("A", "B", 1, "C", 10, "D"); }),
              file_faults::kComesBackWithin);
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(drain(*pty).size(), 7u + 138u);
    const std::vector<std::string> records = records_in(dir_ / "records.log");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].rfind("port names not read from " + ports.string() + ": ", 0), 0u) << records[2];
    EXPECT_EQ(records[3], kPrinted);
  }
}

// A port value of a megabyte: every record stays within 10240 bytes, and the record file grows by a bounded
// amount on every call.
TEST_F(SharedLibrary, AMegabytePortValueKeepsTheRecordsBounded) {
  const std::size_t kMostPerRecord = 20 + 10240 + 1;  // stamp, text, line end
  write_ini("LPT" + std::string(1'000'000, 'x'));
  const fs::path log = dir_ / "records.log";
  ASSERT_EQ(Printer_Init(), 0);
  EXPECT_LE(fs::file_size(log), 2 * kMostPerRecord);
  for (int bill = 0; bill < 3; ++bill) {
    const auto before = fs::file_size(log);
    EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
    EXPECT_LE(fs::file_size(log) - before, 2 * kMostPerRecord);
  }
  const std::vector<std::string> records = records_in(log);
  ASSERT_EQ(records.size(), 2u + 3u * 2u);
  EXPECT_EQ(records[1], "LPT" + std::string(10237, 'x'));
  for (const std::string& r : records) EXPECT_LE(r.size(), 10240u);
}

TEST_F(SharedLibrary, NoPrinterBeforeInit) {
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_EQ(RePrint_Bill(), 1);
  Printer_Test();
  Printer_Close();
  EXPECT_FALSE(fs::exists(dir_ / "records.log"));
}

}  // namespace
