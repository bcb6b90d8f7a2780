// The five exports as the host calls them, against the recording fake: the bytes the
// printer receives, the port settings, and the records the logging library gets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fake.h"
#include "platform/gbk.h"
#include "platform/log_record.h"
#include "tests/platform/file_faults.h"
#include "tollbill/tollbill.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The length is given explicitly, so the string is exactly these 7 bytes. The printer gets them as
// a write of their own ahead of the bill, which is why a bill that goes through shows up as two
// entries in writes().
const std::string kPreamble("\x18\x1B\x7A\x01\x1B\x43\x15", 7);

// GBK texts
const std::string kXiangHe = "\xCF\xE3\xBA\xD3";                      // 香河
const std::string kShanHaiGuan = "\xC9\xBD\xBA\xA3\xB9\xD8";          // 山海关
const std::string kKeYiXing = "\xBF\xCD\xD2\xBB\xD0\xCD";             // 客一型
const std::string kSheBeiCeShi = "\xC9\xE8\xB1\xB8\xB2\xE2\xCA\xD4";  // 设备测试

// Records, GBK
const std::string kPortHeading = "**Printer : \xB4\xF2\xD3\xA1\xBB\xFA\xB6\xCB\xBF\xDA";  // 打印机端口
// A failed Init leaves three records: the port heading, an empty text where the port value would
// stand, and this one.
const std::string kIniError =
    "**Printer : \xB6\xC1 ini \xCE\xC4\xBC\xFE \xB3\xF6\xB4\xED!";  // 读 ini 文件 出错!
const std::string kPrinted = "**Printer : \xB7\xA2\xC6\xB1\xD2\xD1\xB4\xF2\xD3\xA1";  // 发票已打印
// Follows the open-failure record when the port does not open, and stands alone when the port
// opened but the bill's write failed or came up short.
const std::string kNotPrinted = "**Printer : \xB7\xA2\xC6\xB1\xB4\xF2\xD3\xA1\xCA\xA7\xB0\xDC";  // 发票打印失败
// The port goes in exactly as the INI file spells it, so tests pass the INI value here and not the
// device's name.
std::string cannot_open(const std::string& port) {  // 打印机故障:无法打开端口[port]
  return "**Printer : \xB4\xF2\xD3\xA1\xBB\xFA\xB9\xCA\xD5\xCF:\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xB6\xCB\xBF\xDA[" +
         port + "]";
}

// The test bill at the given time, byte for byte.
std::string test_bill(const std::string& time) {
  return std::string(6, '\n') +
         " " "   " + kXiangHe + "   " "  " + kShanHaiGuan + "  " "  " + kKeYiXing + "  " "  " "007" "   " "\n" +
         std::string(4, '\n') +
         " " "     " "100" "     " " " "  " + time + "   " "\n" +
         std::string(2, '\n') +
         std::string(19, ' ') + kSheBeiCeShi + std::string(12, ' ') + "\n" +
         std::string(6, '\n');
}

std::string line_of(const std::string& bill, int n) {  // n = 1..3
  const std::size_t starts[] = {6, 6 + 39 + 5, 6 + 39 + 5 + 39 + 3};
  return bill.substr(starts[n - 1], 39);
}

// The exports take no handle: Init sets up one printer that later calls share. The fixture gives
// each test its own directory, fake system and record list, and closes the printer afterwards so
// that none is carried into the next test.
class TollBill : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string, and it holds
    // the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "tollbill_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_dir_ = fs::current_path();
    // Printer_Init looks for PrinterInfo.ini in the current directory, so the test has to move
    // into its own.
    fs::current_path(dir_);
    // Bills carry this clock's time. It stays put until a test sets it again, which is what makes
    // byte-for-byte comparison possible.
    fake_.set_time({2024, 3, 5, 8, 9, 10, 0});
    // The text arrives as a view, and records_ keeps a string of its own. The sink captures this
    // fixture, so it must be taken out before the fixture goes.
    platform::set_log_record_sink([this](std::string_view text) { records_.emplace_back(text); });
  }

  void TearDown() override {
    // Closing comes first, while the sink and the fake system are still in place. The working
    // directory is then restored before the temporary one is deleted, so the process is not left
    // in a directory that no longer exists.
    Printer_Close();
    platform::set_log_record_sink({});
    fs::current_path(previous_dir_);
    fs::remove_all(dir_);
  }

  void write_ini(const std::string& content, const fs::path& where = {}) {
    // Binary mode keeps the \r\n or \n of the content as written, and trunc replaces the file left
    // by an earlier call. An empty path means the file in the test's directory.
    std::ofstream(where.empty() ? dir_ / "PrinterInfo.ini" : where, std::ios::binary | std::ios::trunc) << content;
  }

  // Init on a port named `port`, with the records of Init dropped.
  void init_on(const std::string& port) {
    write_ini("[Printer]\r\nPort=" + port + "\r\n");
    // Init succeeds for a port that does not exist too, because it only reads the name. Tests of
    // open failures rely on that to get as far as printing.
    ASSERT_EQ(Printer_Init(), 0);
    records_.clear();
  }

  fs::path dir_;
  fs::path previous_dir_;
  platform::FakeSystem fake_;
  // Declared after fake_, which it refers to: members are destroyed in reverse order, so it goes
  // while the fake still exists.
  platform::ScopedSystem use_{fake_};
  std::vector<std::string> records_;
};

TEST_F(TollBill, TestBillOnASerialPort) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  write_ini("[Printer]\nPort=COM1\n");
  ASSERT_EQ(Printer_Init(), 0);
  // The heading and the port value are two separate records.
  EXPECT_THAT(records_, ElementsAre(kPortHeading, "COM1"));
  EXPECT_THAT(fake_.events(), IsEmpty()) << "Init opens nothing";

  Printer_Test();

  EXPECT_THAT(com1.writes(), ElementsAre(kPreamble, test_bill("2024-03-05 08:09:10")));
  // 7 bytes of preamble and 138 of bill.
  EXPECT_EQ(com1.written().size(), 7u + 138u);
  EXPECT_THAT(records_, ElementsAre(kPortHeading, "COM1", kPrinted));
  EXPECT_FALSE(com1.is_open());

  platform::LineSettings line;
  line.baud = 9600;
  line.data_bits = 8;
  line.parity = platform::Parity::none;
  line.stop_bits = platform::StopBits::one;
  line.flow = platform::FlowControl::none;
  EXPECT_EQ(com1.line, line);
  const platform::Timeouts timeouts{platform::Timeouts::no_interval, 0, 1000, 2, 0};
  EXPECT_EQ(com1.timeouts, timeouts);
  EXPECT_EQ(com1.calls(platform::Op::purge), 1);
  EXPECT_EQ(com1.calls(platform::Op::open), 1);
  EXPECT_EQ(com1.calls(platform::Op::close), 1);

  // RTS held off and DTR raised, both before anything is written.
  std::vector<std::string> modem;
  for (const platform::Event& e : fake_.events()) {
    if (e.op == platform::Op::set_rts || e.op == platform::Op::set_dtr) modem.push_back(e.text());
    // Stopping at the first write means a signal set later would be missing from the list, so the
    // check covers the order as well as the values.
    if (e.op == platform::Op::write) break;
  }
  EXPECT_THAT(modem, ElementsAre("COM1 rts 0", "COM1 dtr 1"));
}

// The library's own texts are bytes it carries: without a code-page converter it still starts, prints
// the test bill and writes every record, byte for byte as with one.
TEST_F(TollBill, EverythingWorksWhereTheConverterCannotBeOpened) {
  platform::GbkConverterMissing no_converter;
  // Makes sure the converter really is out of action; otherwise the rest of the test would prove
  // nothing.
  ASSERT_FALSE(platform::utf8_to_gbk("香河").ok());
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  write_ini("[Printer]\nPort=COM1\n");
  ASSERT_EQ(Printer_Init(), 0);
  Printer_Test();
  EXPECT_THAT(com1.writes(), ElementsAre(kPreamble, test_bill("2024-03-05 08:09:10")));
  ASSERT_EQ(Print_Bill(kXiangHe.c_str(), "", 15, "", 5, ""), 0);
  // The class name is 6 bytes centred in the 10 columns from 21, so it starts at 21 + (10 - 6) / 2
  // = 23.
  EXPECT_EQ(line_of(com1.writes().back(), 1).substr(23, 6), "\xBB\xF5\xCE\xE5\xD0\xCD");  // 货五型
  // This Init replaces the COM1 printer with one on a port the fake does not have, which brings
  // out the open-failure texts as well.
  write_ini("[Printer]\nPort=COM9\n");
  ASSERT_EQ(Printer_Init(), 0);
  EXPECT_EQ(Print_Bill("", "", 0, "", 1, ""), 1);
  fs::remove(dir_ / "PrinterInfo.ini");
  EXPECT_EQ(Printer_Init(), -1);
  EXPECT_THAT(records_, ElementsAre(kPortHeading, "COM1", kPrinted, kPrinted, kPortHeading, "COM9",
                                    cannot_open("COM9"), kNotPrinted, kPortHeading, "", kIniError));
}

// PrinterInfo.ini that names no small regular file (a FIFO, which would hold the read for ever, a link to
// a device without end, a file of gigabytes) is not read: an INI error at once, and the printer set up
// before stays in use.
TEST_F(TollBill, AnIniThatIsNoSmallRegularFileIsAnIniErrorAtOnce) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  init_on("COM1");
  const fs::path ini = dir_ / "PrinterInfo.ini";
  for (const auto& c : file_faults::kNotASmallRegularFile) {
    SCOPED_TRACE(c.what);
    // The previous case's entry has to go before the next can be made under the same name.
    fs::remove(ini);
    c.make(ini);
    records_.clear();
    int rc = 0;
    // seconds_taken gives the time back, so the return code comes out through the captured rc.
    EXPECT_LT(file_faults::seconds_taken([&] { rc = Printer_Init(); }), file_faults::kComesBackWithin);
    EXPECT_EQ(rc, -1);
    EXPECT_THAT(records_, ElementsAre(kPortHeading, "", kIniError));
  }
  // The printer from before the loop is still on COM1 after the failed Inits, and the two writes
  // are its first bill.
  EXPECT_EQ(Print_Bill("", "", 1, "", 5, ""), 0);
  EXPECT_EQ(com1.writes().size(), 2u);
}

TEST_F(TollBill, ReprintIsTheStoredBillWithTheNewTime) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  init_on("COM1");
  Printer_Test();
  // A reprint takes the time at which it is printed, not the one of the first print. Everything
  // else comes from the stored bill.
  fake_.set_time({2024, 3, 5, 9, 30, 0, 0});
  EXPECT_EQ(RePrint_Bill(), 0);
  // Printing it again does not use up the stored bill, so a second reprint gives the same bytes.
  EXPECT_EQ(RePrint_Bill(), 0);

  EXPECT_THAT(com1.writes(), ElementsAre(kPreamble, test_bill("2024-03-05 08:09:10"), kPreamble,
                                         test_bill("2024-03-05 09:30:00"), kPreamble, test_bill("2024-03-05 09:30:00")));
  EXPECT_THAT(records_, ElementsAre(kPrinted, kPrinted, kPrinted));
  EXPECT_EQ(com1.calls(platform::Op::open), 3) << "the port is opened for every bill";
  EXPECT_FALSE(com1.is_open());
}

TEST_F(TollBill, PrintBillPlacesTheCallersFields) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  init_on("COM1");
  // Class 12 prints as 货二型. The texts are centred in their fields: ABC leaves 7 blanks of 10, 3
  // before and 4 after, so it starts at column 1 + 3 = 4.
  EXPECT_EQ(Print_Bill("ABC", "DEFG", 12, "X1", 25, "note"), 0);
  ASSERT_EQ(com1.writes().size(), 2u);
  const std::string& bill = com1.writes()[1];
  // ABC at 4-6, DEFG at 14-17, 货二型 at 23-28, X1 at 34-35
  EXPECT_EQ(line_of(bill, 1), "    ABC" + std::string(7, ' ') + "DEFG" + std::string(5, ' ') +
                                  "\xBB\xF5\xB6\xFE\xD0\xCD" + std::string(5, ' ') + "X1   ");
  // 25 at 6-7, the time at 17-35
  EXPECT_EQ(line_of(bill, 2), std::string(6, ' ') + "25" + std::string(9, ' ') + "2024-03-05 08:09:10   ");
  // The remark is centred around column 23: 4 bytes start at 21, while the test bill's 8 bytes
  // start at 19.
  EXPECT_EQ(line_of(bill, 3), std::string(21, ' ') + "note" + std::string(14, ' '));
  EXPECT_THAT(records_, ElementsAre(kPrinted));
}

TEST_F(TollBill, NullTextsPrintBlank) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  init_on("COM1");
  EXPECT_EQ(Print_Bill(nullptr, nullptr, 0, nullptr, 7, nullptr), 0);
  const std::string& bill = com1.writes().back();
  EXPECT_EQ(bill.size(), 138u);
  EXPECT_EQ(line_of(bill, 1), std::string(39, ' '));
  EXPECT_EQ(line_of(bill, 3), std::string(39, ' '));
}

// A line of the bill: 39 blanks with the given texts at their first columns.
std::string line_with(std::initializer_list<std::pair<int, std::string>> placed) {
  std::string line(39, ' ');
  // Replaces as many columns as the text has bytes, so the line stays 39 long as long as the text
  // ends within it. A GBK character takes two columns.
  for (const auto& [column, text] : placed) line.replace(static_cast<std::size_t>(column), text.size(), text);
  return line;
}

std::string bill_of(const std::string& line1, const std::string& line2, const std::string& line3) {
  // Each run of line feeds after a line includes that line's own end: 5 is one end and four empty
  // lines. The total is 6 + 39 + 5 + 39 + 3 + 39 + 7 = 138, as in test_bill.
  return std::string(6, '\n') + line1 + std::string(5, '\n') + line2 + std::string(3, '\n') + line3 +
         std::string(7, '\n');
}

// Texts reach the preprinted form as text: a control byte becomes a blank where it stands, so no field
// resets, cuts or feeds the printer and every later line stays in its place; GBK passes as given, and a
// reprint is as clean.
TEST_F(TollBill, ControlBytesInTheFieldsReachThePrinterAsBlanks) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  init_on("COM1");
  std::string every_control;  // 0x01 to 0x1F: a C text cannot hold 0x00
  // Gives 31 bytes, more than the 10-column and 8-column fields hold, so this text tests the cut
  // together with the blanking.
  for (char c = 1; c < 0x20; ++c) every_control += c;
  struct Case {
    const char* what;
    std::string station1, station2, code, remark;
    std::string line1, line3;  // as the printer gets them (line 1 without the class)
  };
  // A control byte keeps its column, so it counts when the text is centred: A, ESC, @, B is 4
  // bytes and starts at column 4. Texts longer than the field are cut at its width: of ABCDEFGHIJ,
  // ESC, @ the first 10 bytes remain, and in ABCDEFGHI with a form feed the tenth column is a
  // blank.
  const Case cases[] = {
      {"ESC @ in a station name", "A\x1B@B", "", "", "", line_with({{4, "A @B"}}), line_with({})},
      {"GS V 1 in the code", "", "", "\x1DV\x01", "", line_with({{33, " V "}}), line_with({})},
      {"CR LF in the remark", "", "", "", "line one\r\nline two", line_with({}),
       line_with({{14, "line one  line two"}})},
      {"a remark that is one line feed", "", "", "", "\n", line_with({}), line_with({})},
      {"DEL and CAN in a station name", "", "X\x7F\x18Y", "", "", line_with({{14, "X  Y"}}), line_with({})},
      {"tab and unit separator", "", "", "a\tb\x1F", "", line_with({{33, "a b "}}), line_with({})},
      {"every control byte", every_control, every_control, every_control, every_control, line_with({}), line_with({})},
      {"GBK around an ESC", kXiangHe, "", "", "\xC9\xE8\x1B\xB1\xB8", line_with({{4, kXiangHe}}),
       line_with({{21, "\xC9\xE8 \xB1\xB8"}})},
      {"a line feed after a GBK lead byte", "", "\xB0\n", "", "", line_with({{15, "\xB0 "}}), line_with({})},
      {"ESC @ past the cut", "ABCDEFGHIJ\x1B@", "", "", "", line_with({{1, "ABCDEFGHIJ"}}), line_with({})},
      {"a form feed at the cut", "ABCDEFGHI\x0C", "", "", "", line_with({{1, "ABCDEFGHI "}}), line_with({})},
  };
  const std::string line2 = line_with({{6, "25"}, {17, "2024-03-05 08:09:10"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    records_.clear();
    ASSERT_EQ(Print_Bill(c.station1.c_str(), c.station2.c_str(), 1, c.code.c_str(), 25, c.remark.c_str()), 0);
    std::string line1 = c.line1;
    line1.replace(23, 6, kKeYiXing);
    const std::string expected = bill_of(line1, line2, c.line3);
    // Guards the end()[-2] below, which needs at least two writes.
    ASSERT_GE(com1.writes().size(), 2u);
    // The last two writes are this bill's preamble and body. Comparing in hex makes a control byte
    // visible when the check fails.
    EXPECT_EQ(platform::hex(com1.writes().end()[-2]), platform::hex(kPreamble));
    EXPECT_EQ(platform::hex(com1.writes().back()), platform::hex(expected));
    ASSERT_EQ(RePrint_Bill(), 0);
    EXPECT_EQ(platform::hex(com1.writes().back()), platform::hex(expected)) << "the reprint";
    EXPECT_THAT(records_, ElementsAre(kPrinted, kPrinted));
  }
}

TEST_F(TollBill, CallsWithoutAPrinterDoNothing) {
  // The port exists and could be opened, so the refusals below come from there being no printer
  // set up.
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_EQ(RePrint_Bill(), 1);
  Printer_Test();
  // Closing with no printer set up is allowed, and so is closing twice, as the end of the test
  // does.
  Printer_Close();

  init_on("COM1");
  Printer_Close();
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_EQ(RePrint_Bill(), 1);
  Printer_Test();
  Printer_Close();

  EXPECT_THAT(fake_.events(), IsEmpty());
  EXPECT_THAT(records_, IsEmpty());
  EXPECT_EQ(com1.calls(platform::Op::open), 0);
}

// An amount below 1 or a vehicle class outside the table (0 to 15): the bill is not printed (1), nothing is
// opened, sent or recorded, and the bill stays stored, so its reprint is refused too.
TEST_F(TollBill, RefusedBillsTouchNothingButAreStored) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  init_on("COM1");
  // With a printer but no bill yet, a reprint gives the same 1 as a refused bill.
  EXPECT_EQ(RePrint_Bill(), 1) << "nothing stored yet";
  const struct {
    int amount;
    int vehicle_class;
  } cases[] = {{0, 1}, {-5, 1}, {INT_MIN, 1}, {10, -1}, {10, 16}, {10, INT_MAX}, {10, INT_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE("amount " + std::to_string(c.amount) + ", class " + std::to_string(c.vehicle_class));
    EXPECT_EQ(Print_Bill("A", "B", c.vehicle_class, "C", c.amount, "D"), 1);
    // The reprint checks the stored values again, so a bill that was refused when given is refused
    // here for the same reason.
    EXPECT_EQ(RePrint_Bill(), 1);
  }
  EXPECT_THAT(fake_.events(), IsEmpty());
  EXPECT_THAT(records_, IsEmpty());
  EXPECT_EQ(Print_Bill("A", "B", 15, "C", 1, "D"), 0) << "the last row of the table and the least amount";
  EXPECT_EQ(com1.writes().size(), 2u);
}

TEST_F(TollBill, StoredBillIsReplacedEvenWhenNotPrinted) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  init_on("COM1");
  Printer_Test();
  // Amount 0 is refused, but the bill takes the place of the test bill before that. The reprint
  // therefore does not fall back to the last bill that was printed.
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 0, "D"), 1);
  EXPECT_EQ(RePrint_Bill(), 1) << "the stored bill is now the one with amount 0";
  EXPECT_EQ(com1.writes().size(), 2u);
}

TEST_F(TollBill, PortChoiceByName) {
  // The INI value alone decides the path: a name starting with COM in any case gets the serial
  // settings. The flag serial is the path expected, which differs from the device's kind for the
  // prefixed COM4.
  struct Case {
    const char* ini_value;
    const char* device;
    platform::PortKind kind;
    bool serial;
  };
  const Case cases[] = {
      {"COM1", "COM1", platform::PortKind::serial, true},
      {"com2", "COM2", platform::PortKind::serial, true},
      {"Com3", "COM3", platform::PortKind::serial, true},
      {"LPT1", "LPT1", platform::PortKind::parallel, false},
      {"PRN", "PRN", platform::PortKind::parallel, false},
      {"\\\\.\\COM4", "COM4", platform::PortKind::serial, false},  // prefix before COM: the parallel path
      {"CO", "CO", platform::PortKind::other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini_value);
    // Each case has a system of its own, which stands in for the fixture's while use is alive. The
    // printer is closed at the end of the loop body, before both are destroyed.
    platform::FakeSystem fake({2024, 3, 5, 8, 9, 10, 0});
    platform::FakeDevice& device = fake.add_port(c.device, c.kind);
    platform::ScopedSystem use(fake);
    init_on(c.ini_value);
    EXPECT_EQ(Print_Bill("A", "B", 1, "C", 1, "D"), 0);
    EXPECT_EQ(device.writes().size(), 2u);
    // On the parallel path no line settings, DTR or purge are tried at all; the timeouts are the
    // one setting checked there.
    EXPECT_EQ(device.calls(platform::Op::set_line), c.serial ? 1 : 0);
    EXPECT_EQ(device.calls(platform::Op::set_dtr), c.serial ? 1 : 0);
    EXPECT_EQ(device.calls(platform::Op::purge), c.serial ? 1 : 0);
    const platform::Timeouts serial_t{platform::Timeouts::no_interval, 0, 1000, 2, 0};
    const platform::Timeouts parallel_t{platform::Timeouts::no_interval, 0, 0, 0, 2000};
    EXPECT_EQ(device.timeouts, c.serial ? serial_t : parallel_t);
    EXPECT_FALSE(device.is_open());
    EXPECT_THAT(records_, ElementsAre(kPrinted));
    Printer_Close();
  }
}

TEST_F(TollBill, PortThatCannotBeOpened) {
  init_on("COM9");  // no such device
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_THAT(records_, ElementsAre(cannot_open("COM9"), kNotPrinted));
  EXPECT_EQ(RePrint_Bill(), 1);
  // The reprint has added the same two records again; clearing them leaves just those of
  // Printer_Test, which returns nothing and so shows its failure through the records alone.
  records_.clear();
  Printer_Test();
  EXPECT_THAT(records_, ElementsAre(cannot_open("COM9"), kNotPrinted));
}

TEST_F(TollBill, BusyPortCannotBeOpened) {
  fake_.add_port("LPT1", platform::PortKind::parallel);
  // The handle must live to the end of the test, since it is what keeps the port busy.
  auto held = fake_.open_port("LPT1");
  ASSERT_TRUE(held);
  init_on("LPT1");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_THAT(records_, ElementsAre(cannot_open("LPT1"), kNotPrinted));
}

TEST_F(TollBill, ParallelPortRefusingItsTimeoutIsClosedAgain) {
  platform::FakeDevice& lpt = fake_.add_port("LPT1", platform::PortKind::parallel);
  // On the parallel path a refused timeout counts as a port that could not be opened. It is
  // already open by then, so it has to be closed again and nothing may be written. On the serial
  // path the same refusal is ignored.
  lpt.fail(platform::Op::set_timeouts);
  init_on("LPT1");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_THAT(records_, ElementsAre(cannot_open("LPT1"), kNotPrinted));
  EXPECT_FALSE(lpt.is_open());
  EXPECT_EQ(lpt.calls(platform::Op::close), 1);
  EXPECT_THAT(lpt.writes(), IsEmpty());
}

TEST_F(TollBill, SerialSettingsRefusedStillPrint) {
  // Serial settings are best effort: whichever one is refused, the bill still goes out with both
  // its writes and the port is closed.
  for (platform::Op op : {platform::Op::set_line, platform::Op::set_timeouts, platform::Op::purge,
                          platform::Op::set_queues, platform::Op::set_dtr, platform::Op::set_rts}) {
    SCOPED_TRACE(static_cast<int>(op));
    platform::FakeSystem fake({2024, 3, 5, 8, 9, 10, 0});
    platform::FakeDevice& com1 = fake.add_port("COM1");
    com1.fail(op);
    platform::ScopedSystem use(fake);
    init_on("COM1");
    EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 0);
    EXPECT_EQ(com1.writes().size(), 2u);
    EXPECT_FALSE(com1.is_open());
    Printer_Close();
  }
}

TEST_F(TollBill, FailedPreambleDoesNotStopTheBill) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  // The number picks which write fails. The first is the preamble, so the bill itself goes
  // through.
  com1.fail(platform::Op::write, 1);
  init_on("COM1");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 0);
  // A failed write leaves no entry, so the one entry here is the bill of 138 bytes.
  ASSERT_EQ(com1.writes().size(), 1u);
  EXPECT_EQ(com1.writes()[0].size(), 138u);
  EXPECT_THAT(records_, ElementsAre(kPrinted));
}

TEST_F(TollBill, ShortPreambleDoesNotStopTheBill) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  // The first write takes 3 of the preamble's 7 bytes. The result of the preamble does not count
  // towards the bill's.
  com1.short_write(1, 3);
  init_on("COM1");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 0);
  EXPECT_THAT(records_, ElementsAre(kPrinted));
}

TEST_F(TollBill, FailedBillWriteIsAFailedBill) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  // The second write is the bill, whose result decides the return value. The port did open, so
  // there is no open-failure record.
  com1.fail(platform::Op::write, 2);
  init_on("COM1");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_THAT(records_, ElementsAre(kNotPrinted));
  EXPECT_FALSE(com1.is_open()) << "closed whatever the write gave";
}

TEST_F(TollBill, ShortBillWriteIsAFailedBill) {
  for (const char* port : {"COM1", "LPT1"}) {
    SCOPED_TRACE(port);
    platform::FakeSystem fake({2024, 3, 5, 8, 9, 10, 0});
    platform::FakeDevice& device =
        fake.add_port(port, port[0] == 'C' ? platform::PortKind::serial : platform::PortKind::parallel);
    // The bill's write stops after 100 of its 138 bytes. A partly written bill counts as not
    // printed, on the serial and the parallel path alike.
    device.short_write(2, 100);
    platform::ScopedSystem use(fake);
    init_on(port);
    EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
    EXPECT_EQ(device.written().size(), 7u + 100u);
    EXPECT_THAT(records_, ElementsAre(kNotPrinted));
    EXPECT_FALSE(device.is_open());
    records_.clear();
    // The bill was stored although it failed, so it can be reprinted. The fault applied to the
    // second write, and these are the third and fourth.
    EXPECT_EQ(RePrint_Bill(), 0) << "the next bill goes through whole";
    EXPECT_THAT(records_, ElementsAre(kPrinted));
    Printer_Close();
  }
}

TEST_F(TollBill, IniProblemsFailInit) {
  struct Case {
    const char* what;
    const char* content;  // nullptr: no file
  };
  const Case cases[] = {
      {"no file", nullptr},
      {"no section", "[Other]\nPort=COM1\n"},
      {"no key", "[Printer]\nBaud=9600\n"},
      {"empty value", "[Printer]\nPort=\n"},
      {"blank value", "[Printer]\nPort=  \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's file, so that a case without content really has none.
    fs::remove(dir_ / "PrinterInfo.ini");
    if (c.content != nullptr) write_ini(c.content);
    records_.clear();
    EXPECT_EQ(Printer_Init(), -1);
    // A missing file, section, key or value all read as an empty port, which Init records before
    // it reports the error.
    EXPECT_THAT(records_, ElementsAre(kPortHeading, "", kIniError));
    EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1) << "still no printer";
  }
}

TEST_F(TollBill, IniIsReadWithItsRules) {
  fake_.add_port("COM1");
  // Section and key match in any case, blanks around key and value are dropped and the comment
  // line is passed over. The value keeps its own case, so it is recorded as com1 and still opens
  // COM1.
  write_ini("; bill printer\r\n[PRINTER]\r\n  port =  com1  \r\n");
  EXPECT_EQ(Printer_Init(), 0);
  EXPECT_THAT(records_, ElementsAre(kPortHeading, "com1"));
  records_.clear();
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 0);
  EXPECT_THAT(records_, ElementsAre(kPrinted));
}

TEST_F(TollBill, FailedReInitKeepsTheEarlierPrinter) {
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  init_on("COM1");
  Printer_Test();
  fs::remove(dir_ / "PrinterInfo.ini");
  records_.clear();
  EXPECT_EQ(Printer_Init(), -1);
  EXPECT_THAT(records_, ElementsAre(kPortHeading, "", kIniError));
  EXPECT_EQ(RePrint_Bill(), 0) << "the earlier printer and its stored bill are still in use";
  // Two bills of two writes: the test bill before the failed Init and its reprint after.
  EXPECT_EQ(com1.writes().size(), 4u);
}

TEST_F(TollBill, SecondInitStartsAFreshPrinterOnTheNewPort) {
  // The replaced printer is freed; the sanitizer build's leak check catches it if not.
  platform::FakeDevice& com1 = fake_.add_port("COM1");
  platform::FakeDevice& lpt1 = fake_.add_port("LPT1", platform::PortKind::parallel);
  init_on("COM1");
  Printer_Test();
  init_on("LPT1");
  // The stored bill belongs to the printer and goes with it when a second Init succeeds, unlike
  // after a failed one.
  EXPECT_EQ(RePrint_Bill(), 1) << "the new printer has no stored bill";
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 0);
  EXPECT_EQ(com1.writes().size(), 2u);
  EXPECT_EQ(lpt1.writes().size(), 2u);
}

TEST_F(TollBill, IniPathFromALongCurrentDirectory) {
  fake_.add_port("COM1");
  fs::path deep = dir_;
  // Eight names of 60 characters with their separators add 488 to the path. The depth is split
  // over several names because a single one may not be that long on common file systems.
  for (int i = 0; i < 8; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  fs::create_directories(deep);
  fs::current_path(deep);
  ASSERT_GT(fs::current_path().string().size(), 480u);
  write_ini("[Printer]\nPort=COM1\n", deep / "PrinterInfo.ini");
  EXPECT_EQ(Printer_Init(), 0);
  EXPECT_THAT(records_, ElementsAre(kPortHeading, "COM1"));
}

// A port value of a megabyte is recorded cut to 10240 bytes, never inside a two-byte character: at init,
// and in the record of a port that does not open, on every bill.
TEST_F(TollBill, RecordsAreCutToTenThousandTwoHundredFortyBytes) {
  std::string gbk_run;
  // A million bytes, all of them two-byte characters.
  for (int i = 0; i < 500'000; ++i) gbk_run += "\xB0\xA1";  // 啊
  struct Case {
    const char* what;
    std::string port;
    std::size_t init_record;  // bytes of the port value kept
    std::size_t open_record;  // bytes of the open-failure record kept
  };
  // After the x, characters start at odd offsets, so one starts at 10239 and a cut at 10240 would
  // split it; 10239 bytes are kept. The open-failure text puts 36 bytes before the port, an even
  // number, so its characters fall the same way and the cut is again 10239.
  const Case cases[] = {
      {"single bytes", "LPT" + std::string(1'000'000, 'x'), 10240, 10240},
      {"two-byte characters a byte off the cut", "x" + gbk_run, 10239, 10239},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_ini("[Printer]\r\nPort=" + c.port + "\r\n");
    records_.clear();
    ASSERT_EQ(Printer_Init(), 0);
    EXPECT_THAT(records_, ElementsAre(kPortHeading, c.port.substr(0, c.init_record)));
    for (int bill = 0; bill < 2; ++bill) {
      records_.clear();
      EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
      // The text is put together first and then cut, so the closing bracket is lost as well.
      EXPECT_THAT(records_, ElementsAre(cannot_open(c.port).substr(0, c.open_record), kNotPrinted));
    }
  }
}

// A port-name file that was there but not read leaves its names out of the open, and every bill records why,
// before what became of it.
TEST_F(TollBill, APortNameFileThatWasNotReadIsRecordedWithTheBill) {
  const std::string why = "port names not read from /etc/printing/ports: not a regular file";
  // The unread file does not stop the open: COM1 still prints, and the reason comes first whether
  // the port opens or not.
  fake_.unread_port_names_reason = why;
  fake_.add_port("COM1");
  init_on("COM1");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 0);
  EXPECT_THAT(records_, ElementsAre(why, kPrinted));
  init_on("COM9");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_THAT(records_, ElementsAre(why, cannot_open("COM9"), kNotPrinted));
}

TEST_F(TollBill, PortNameWithFormatCharactersIsRecordedAsData) {
  // Such a name is accepted by Init and fails to open, so it ends up inside a record. The text
  // must come out unchanged: taken as a format string, its % sequences would be interpreted.
  init_on("%s%n%x");
  EXPECT_EQ(Print_Bill("A", "B", 1, "C", 10, "D"), 1);
  EXPECT_THAT(records_, ElementsAre(cannot_open("%s%n%x"), kNotPrinted));
}

}  // namespace
